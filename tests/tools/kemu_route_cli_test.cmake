# Runs kemu-route on a tiny street network and checks what it prints.
#   cmake -DKEMU_ROUTE=path/to/kemu-route -DWORK_DIR=dir -P kemu_route_cli_test.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# An L-shaped street, about 111 m north then 80 m east, and a separate one.
file(WRITE "${WORK_DIR}/net.txt"
  "v1 43.7290 7.4170 43.7335 7.4290\n"
  "43.7300000,7.4200000 43.7310000,7.4200000 43.7310000,7.4210000\n"
  "43.7300000,7.4260000 43.7302000,7.4260000\n")
file(WRITE "${WORK_DIR}/routes.csv"
  "43.7300,7.4200,43.7310,7.4210\n"
  "not,a,route\n"
  "43.7300,7.4200,43.7301,7.4260\n"
  "43.7300, 7.4200 ,43.7310,7.4200\r\n")

function(expect_equal what actual expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${what}:\n--- got ---\n${actual}\n--- expected ---\n${expected}")
  endif()
endfunction()

execute_process(COMMAND "${KEMU_ROUTE}" "${WORK_DIR}/net.txt"
                INPUT_FILE "${WORK_DIR}/routes.csv"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
# 111.32 m north, then 0.001 degrees of longitude in the frame at the box centre (80.44 m);
# the third line joins two streets that do not meet.
expect_equal("routes" "${out}" "191.76,3\n,\n,\n111.32,2\n")
expect_equal("exit status with a bad line" "${rc}" "1")
if(NOT err MATCHES "line 2: \"not,a,route\"")
  message(FATAL_ERROR "the bad line is not named on stderr:\n${err}")
endif()

execute_process(COMMAND "${KEMU_ROUTE}" "${WORK_DIR}/missing.txt"
                INPUT_FILE "${WORK_DIR}/routes.csv"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
expect_equal("output for a missing file" "${out}" "")
expect_equal("exit status for a missing file" "${rc}" "2")
if(NOT err MATCHES "cannot read street-network file")
  message(FATAL_ERROR "no clear error for a missing file:\n${err}")
endif()

file(WRITE "${WORK_DIR}/bad-header.txt" "v1 43.7290  7.4170 43.7335 7.4290\n43.73,7.42 43.731,7.42\n")
execute_process(COMMAND "${KEMU_ROUTE}" "${WORK_DIR}/bad-header.txt"
                INPUT_FILE "${WORK_DIR}/routes.csv"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
expect_equal("exit status for a bad header" "${rc}" "2")
if(NOT err MATCHES "header value west")
  message(FATAL_ERROR "the header problem is not named:\n${err}")
endif()

file(WRITE "${WORK_DIR}/legs.csv" "r,a,b,43.7300,7.4200,43.7310,7.4210\n")
execute_process(COMMAND "${KEMU_ROUTE}" --legs --baked-utc 2024-01-01T00:00:00Z "${WORK_DIR}/net.txt"
                INPUT_FILE "${WORK_DIR}/legs.csv"
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
expect_equal("exit status for legs" "${rc}" "0")
foreach(needle "\"fromBuildingId\": \"a\"" "\"bakedUtc\": \"2024-01-01T00:00:00Z\"" "\"lat\": 43.731,")
  string(FIND "${out}" "${needle}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "legs JSON lacks ${needle}:\n${out}")
  endif()
endforeach()

# Hostile or broken input: one line on stderr naming the problem, the input cut
# short and escaped, a non-zero exit, and never an abort (134) or a hang.
function(run_route what)
  cmake_parse_arguments(RUN "" "INPUT;RC;SAYS" "ARGS" ${ARGN})
  if(NOT RUN_INPUT)
    set(RUN_INPUT "${WORK_DIR}/legs.csv")
  endif()
  execute_process(COMMAND "${KEMU_ROUTE}" ${RUN_ARGS}
                  INPUT_FILE "${RUN_INPUT}" TIMEOUT 20
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  expect_equal("exit status for ${what}" "${rc}" "${RUN_RC}")
  string(FIND "${err}" "${RUN_SAYS}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: stderr lacks '${RUN_SAYS}':\n${err}")
  endif()
  string(LENGTH "${err}" length)
  if(length GREATER 1000)
    message(FATAL_ERROR "${what}: ${length} bytes on stderr")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

# A route id that is not UTF-8 once aborted the JSON output.
run_route("a route id that is not UTF-8" ARGS --legs "${TEST_DATA_DIR}/streets/monaco-ville-StreetNetwork.txt"
          INPUT "${TEST_DATA_DIR}/fuzz-cases/kemu-route-legs-non-utf8-1.txt" RC 1
          SAYS "line 1: \"\\xfb,,,43.73,7.42,43.73,7.42\" has a routeId that is not UTF-8 text")
expect_equal("legs output after a bad id" "${out}" "")

execute_process(COMMAND sh -c "exec \"$0\" --legs --baked-utc \"$(printf 'x\\373')\" \"$1\" < \"$2\""
                        "${KEMU_ROUTE}" "${WORK_DIR}/net.txt" "${WORK_DIR}/legs.csv"
                TIMEOUT 20 OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
expect_equal("exit status for a --baked-utc that is not UTF-8" "${rc}" "2")
if(NOT err MATCHES "--baked-utc is not UTF-8 text: \"x\\\\xfb\"")
  message(FATAL_ERROR "the --baked-utc problem is not named:\n${err}")
endif()

run_route("--snap 0" ARGS --snap 0 "${WORK_DIR}/net.txt" RC 2
          SAYS "--snap needs a distance in metres, above 0 and at most 1000000, not \"0\"")
run_route("--snap without a value" ARGS "${WORK_DIR}/net.txt" --snap RC 2 SAYS "--snap needs a value")
run_route("a second file" ARGS "${WORK_DIR}/net.txt" "${WORK_DIR}/net.txt" RC 2
          SAYS "unexpected argument after the street-network file")

# Only a regular file is read as the network: a folder, a FIFO without a
# writer (a plain open would wait forever) and /dev/zero (endless) are refused.
file(MAKE_DIRECTORY "${WORK_DIR}/folder")
execute_process(COMMAND mkfifo "${WORK_DIR}/fifo" RESULT_VARIABLE rc)
expect_equal("mkfifo" "${rc}" "0")
run_route("a folder as the network" ARGS "${WORK_DIR}/folder" RC 2
          SAYS "cannot read street-network file: '${WORK_DIR}/folder' is a directory")
run_route("a FIFO as the network" ARGS "${WORK_DIR}/fifo" RC 2 SAYS "' is not a regular file (fifo)")
run_route("/dev/zero as the network" ARGS /dev/zero RC 2
          SAYS "'/dev/zero' is not a regular file (character device)")

# Standard input is read a capped line at a time: /dev/zero is one endless line.
run_route("/dev/zero as input" ARGS "${WORK_DIR}/net.txt" INPUT /dev/zero RC 1
          SAYS "line 1: \"\\x00\\x00")
if(NOT err MATCHES "is longer than 4096 bytes; stopped reading")
  message(FATAL_ERROR "the endless line is not named:\n${err}")
endif()

# A bad line is quoted cut short, control bytes escaped.
string(REPEAT "x" 3000 long)
string(ASCII 27 escape)
file(WRITE "${WORK_DIR}/long.csv" "${long}\n43.73,7.42,${escape}[2J,7.42\n")
run_route("a long bad line" ARGS "${WORK_DIR}/net.txt" INPUT "${WORK_DIR}/long.csv" RC 1
          SAYS "line 1: \"xxxxxxxxxx")
foreach(needle "xxx...\" is not fromLat" "line 2: \"43.73,7.42,\\x1b[2J,7.42\" is not")
  string(FIND "${err}" "${needle}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "stderr lacks ${needle}:\n${err}")
  endif()
endforeach()
