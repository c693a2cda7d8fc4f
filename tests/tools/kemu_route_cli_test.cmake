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
