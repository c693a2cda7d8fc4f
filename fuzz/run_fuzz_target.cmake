# Runs one fuzz target over its seeds and then a fixed number of generated
# inputs. libFuzzer's fixed -seed makes those inputs the same on every run, so
# a failure in the test command repeats on any machine.
#
#   cmake -DFUZZER=exe -DNAME=name -DSEEDS="dir;file;glob" [-DEXCLUDE="file name;..."]
#         -DRUNS=n [-DOPTIONS="libFuzzer flags"] -DWORK_DIR=dir -P run_fuzz_target.cmake
#
# With KEMU_FUZZ_SECONDS and KEMU_FUZZ_OUT set in the environment it fuzzes for
# that many seconds instead, growing its corpus in KEMU_FUZZ_OUT/<name>/corpus
# and writing crashing inputs to KEMU_FUZZ_OUT/<name>/crashes (tools/fuzz_long.sh).

cmake_minimum_required(VERSION 3.25)

# Seed directories and globs become one folder of seed files; the seeds are
# never the corpus libFuzzer writes to.
set(seed_dir "${WORK_DIR}/seeds")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${seed_dir}")
set(count 0)
foreach(entry IN LISTS SEEDS)
  if(IS_DIRECTORY "${entry}")
    file(GLOB files LIST_DIRECTORIES false "${entry}/*")
  else()
    file(GLOB files LIST_DIRECTORIES false "${entry}")
  endif()
  if(NOT files)
    message(FATAL_ERROR "${NAME}: no seed at ${entry}")
  endif()
  foreach(file IN LISTS files)
    get_filename_component(file_name "${file}" NAME)
    if(file_name IN_LIST EXCLUDE)
      continue()
    endif()
    math(EXPR count "${count} + 1")
    file(COPY_FILE "${file}" "${seed_dir}/${count}-${file_name}")
  endforeach()
endforeach()

set(options -timeout=10 -rss_limit_mb=2048 ${OPTIONS})
if(DEFINED ENV{KEMU_FUZZ_SECONDS})
  set(out "$ENV{KEMU_FUZZ_OUT}/${NAME}")
  set(corpus "${out}/corpus")
  file(MAKE_DIRECTORY "${corpus}" "${out}/crashes")
  list(APPEND options -max_total_time=$ENV{KEMU_FUZZ_SECONDS} -artifact_prefix=${out}/crashes/)
else()
  set(out "${WORK_DIR}")
  set(corpus "${WORK_DIR}/corpus")
  file(MAKE_DIRECTORY "${corpus}")
  # Comparison hints carry heap addresses, which move from run to run, and a
  # corpus reload depends on the clock: both off, so the inputs never change.
  list(APPEND options -seed=1 -runs=${RUNS} -use_cmp=0 -reload=0 -artifact_prefix=${WORK_DIR}/)
endif()

message(STATUS "${NAME}: ${count} seeds, ${options}")
execute_process(COMMAND "${FUZZER}" ${options} "${corpus}" "${seed_dir}"
                RESULT_VARIABLE status OUTPUT_FILE "${out}/fuzz.log" ERROR_FILE "${out}/fuzz.log")
file(READ "${out}/fuzz.log" log)
if(NOT status EQUAL 0)
  # The report without libFuzzer's progress lines: what broke, where, and the input.
  string(REGEX REPLACE "(^|\n)#[0-9]+[^\n]*" "" report "${log}")
  message(FATAL_ERROR "${NAME} failed (${status}); the whole log is ${out}/fuzz.log\n${report}")
endif()
string(REGEX MATCH "Done [0-9]+ runs in [0-9]+ second\\(s\\)" done "${log}")
message(STATUS "${NAME}: ${done}")
