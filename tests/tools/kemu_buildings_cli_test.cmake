# Runs kemu-buildings on the made-up footprints of tests/tools/data and checks
# the files it writes, what it prints and how it refuses what it cannot use.
#   cmake -DKEMU_BUILDINGS=path/to/kemu-buildings -DWORK_DIR=dir -DFIXTURES=tests/tools/data
#         -P kemu_buildings_cli_test.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
set(res "${WORK_DIR}/resources")
file(MAKE_DIRECTORY "${res}/KeMuRoutes/Edificios/kept.json")

# An authored file: the tool fills in its geometry and keeps the rest.
file(WRITE "${res}/KeMuRoutes/Edificios/rect.json" [=[{
  "buildingId": "rect",
  "displayName": "Edificio de prueba, planta rectangular",
  "tamanoModeloLocalFijo": [0, 12, 0],
  "hostScale": 28
}
]=])
file(WRITE "${WORK_DIR}/list.csv"
  "rect,way,10\n"
  "ring,relation,20\n"
  "open,way,11\n"
  "../escape,way,10\n"
  "kept,way,10\n"
  "rect,way,10\n")

function(run what)
  cmake_parse_arguments(RUN "" "RC;INPUT" "ARGS;SAYS" ${ARGN})
  execute_process(COMMAND "${KEMU_BUILDINGS}" ${RUN_ARGS} INPUT_FILE "${RUN_INPUT}" TIMEOUT 30
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc STREQUAL RUN_RC)
    message(FATAL_ERROR "${what}: exit status ${rc}, expected ${RUN_RC}\n${out}${err}")
  endif()
  foreach(needle IN LISTS RUN_SAYS)
    string(FIND "${out}${err}" "${needle}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${what}: the output lacks '${needle}':\n${out}${err}")
    endif()
  endforeach()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# The good lines are done; each bad one is named and the run ends in 1.
run("a list with bad lines" ARGS "${FIXTURES}/footprints.osm" "${FIXTURES}/streets.txt" "${res}"
    INPUT "${WORK_DIR}/list.csv" RC 1
    SAYS "open: way 11 is not a closed footprint (it runs from node 1 to node 3)"
         "line 4: \"../escape,way,10\" has the building id '../escape'"
         "cannot read building file: '${res}/KeMuRoutes/Edificios/kept.json' is a directory"
         "line 6: \"rect,way,10\" names a building already given"
         "rect (way 10): centre 45.0001000,9.0002500; facade 39.36 m, depth 22.26 m, facing 180.0 deg"
         "ring (relation 20): centre 45.0011500,9.0011500; facade 23.61 m, depth 33.40 m, facing 0.0 deg")
if(NOT out MATCHES "^rect,45\\.0000000,9\\.0002500\nring,45\\.0013000,9\\.0011500\n$")
  message(FATAL_ERROR "the doors printed are not the two written:\n${out}")
endif()
if(EXISTS "${WORK_DIR}/escape.json" OR EXISTS "${res}/KeMuRoutes/escape.json")
  message(FATAL_ERROR "a file was written outside the building folder")
endif()

file(READ "${res}/KeMuRoutes/Edificios/rect.json" rect)
foreach(needle "\"displayName\": \"Edificio de prueba, planta rectangular\",\n  \"tamanoModeloLocalFijo\": [39.36, 12, 22.26],\n  \"hostScale\": 28,"
               "\"latitudReal\": 45.0001000," "\"rumboFachadaGrados\": 180," "\"modelPrefab\": \"KeMuModels/rect\"")
  string(FIND "${rect}" "${needle}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "rect.json lacks ${needle}:\n${rect}")
  endif()
endforeach()
file(READ "${res}/KeMuModels/rect.json" model)
string(FIND "${model}" "\"name\": \"Entrada\",\n      \"tag\": \"Entrada\",\n      \"position\": [0, 0, 11.13]" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the template lacks its entrance at half the depth:\n${model}")
endif()

# The legs of a route join the doors of its buildings, over empty slots.
file(WRITE "${res}/KeMuRoutes/r1.json"
  "{\"routeId\": \"r1\", \"buildings\": [\"KeMuRoutes/Edificios/rect\", null, \"KeMuRoutes/Edificios/ring\"]}")
run("the legs of a route" ARGS --route-legs "${res}" KeMuRoutes/r1 INPUT "${WORK_DIR}/list.csv" RC 0)
if(NOT out MATCHES "^r1,rect,ring,45\\.0000000,9\\.0002500,45\\.0013000,9\\.0011500\n$")
  message(FATAL_ERROR "the route's leg is not door to door:\n${out}")
endif()
file(WRITE "${res}/KeMuRoutes/r2.json"
  "{\"buildings\": [\"KeMuRoutes/Edificios/rect\", \"KeMuRoutes/Edificios/open\", \"../../list\"]}")
run("a route naming buildings that are not there" ARGS --route-legs "${res}" KeMuRoutes/r2
    INPUT "${WORK_DIR}/list.csv" RC 1
    SAYS "building 'KeMuRoutes/Edificios/open' is not a building file under the resources"
         "building '../../list' is not a building file under the resources")

file(WRITE "${res}/KeMuRoutes/r3.json" "[\"KeMuRoutes/Edificios/rect\"]")
run("a route file that is no route" ARGS --route-legs "${res}" KeMuRoutes/r3 INPUT "${WORK_DIR}/list.csv" RC 2
    SAYS "'KeMuRoutes/r3.json' is not a route: a JSON object with a 'buildings' list")

# Inputs the tool cannot read stop it before it writes anything.
run("a missing OSM file" ARGS "${WORK_DIR}/missing.osm.pbf" "${FIXTURES}/streets.txt" "${res}"
    INPUT "${WORK_DIR}/list.csv" RC 2 SAYS "cannot read OSM file: cannot open '${WORK_DIR}/missing.osm.pbf'")
run("a missing street network" ARGS "${FIXTURES}/footprints.osm" "${WORK_DIR}/missing.txt" "${res}"
    INPUT "${WORK_DIR}/list.csv" RC 2 SAYS "cannot read street-network file: cannot open '${WORK_DIR}/missing.txt'")
run("a bad height" ARGS --height 0 "${FIXTURES}/footprints.osm" "${FIXTURES}/streets.txt" "${res}"
    INPUT "${WORK_DIR}/list.csv" RC 2 SAYS "--height needs metres, above 0 and at most 1000, not \"0\"")
run("a missing argument" ARGS "${FIXTURES}/footprints.osm" INPUT "${WORK_DIR}/list.csv" RC 2
    SAYS "expected 3 arguments, got 1" "usage: kemu-buildings")
