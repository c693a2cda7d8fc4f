# Runs the kemu program on inputs it must refuse and checks the exit status and
# what it says.
#   cmake -DKEMU=path/to/kemu -DWORK_DIR=dir -P kemu_cli_test.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/data" "${WORK_DIR}/folder")

# Every run has a time limit: a refusal that waits (a FIFO opened plainly
# waits for a writer and ignores SIGTERM meanwhile) fails instead of hanging.
function(run_kemu what)
  cmake_parse_arguments(RUN "" "RC;SAYS" "ARGS" ${ARGN})
  execute_process(COMMAND "${KEMU}" ${RUN_ARGS} TIMEOUT 30
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc STREQUAL RUN_RC)
    message(FATAL_ERROR "${what}: exit status ${rc}, expected ${RUN_RC}\n${out}${err}")
  endif()
  string(FIND "${out}${err}" "${RUN_SAYS}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: the output lacks '${RUN_SAYS}':\n${out}${err}")
  endif()
  set(err "${err}" PARENT_SCOPE)
endfunction()

run_kemu("a short offline run" ARGS --frames 2 --offline --data-dir "${WORK_DIR}/data" RC 0
         SAYS "[KemuForensics]")

execute_process(COMMAND mkfifo "${WORK_DIR}/walk.fifo" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "mkfifo failed: ${rc}")
endif()
run_kemu("a FIFO as the track" ARGS --frames 1 --offline --data-dir "${WORK_DIR}/data" --track "${WORK_DIR}/walk.fifo"
         RC 2 SAYS "'${WORK_DIR}/walk.fifo' is not a regular file (fifo)")
run_kemu("a folder as the track" ARGS --frames 1 --offline --data-dir "${WORK_DIR}/data" --track "${WORK_DIR}/folder"
         RC 2 SAYS "'${WORK_DIR}/folder' is a directory")

file(WRITE "${WORK_DIR}/plain" "a file, not a folder")
run_kemu("a file as the data folder" ARGS --frames 1 --offline --data-dir "${WORK_DIR}/plain"
         RC 2 SAYS "The data folder cannot be used")

string(REPEAT "7" 5000 long)
run_kemu("a long bad option value" ARGS --frames "${long}x" RC 2
         SAYS "(got '77777777777777777777777777777777777777777777777777777777777777777777777777777777...').")
string(LENGTH "${err}" length)
if(length GREATER 1500)
  message(FATAL_ERROR "a long bad option value: ${length} bytes on stderr")
endif()

# The password of --login comes from the environment only.
unset(ENV{KEMU_PASSWORD})
run_kemu("--login without a password" ARGS --frames 1 --offline --data-dir "${WORK_DIR}/data" --login a@b.test
         RC 2 SAYS "--login needs the password in the environment variable KEMU_PASSWORD")
run_kemu("a backend over plain http" ARGS --frames 1 --offline --data-dir "${WORK_DIR}/data"
         --backend http://127.0.0.1:1 RC 2 SAYS "https")
