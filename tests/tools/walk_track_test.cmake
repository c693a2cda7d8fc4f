# The recorded walks in resources/tracks are what the track maker writes:
# each file is made again from the command in its header, and must come out
# byte for byte the same.
#   cmake -DMAKER=... -DSTREETS=... -DWORK_DIR=... -DTRACKS="a.csv;b.csv" -P walk_track_test.cmake
file(MAKE_DIRECTORY "${WORK_DIR}")
foreach(track IN LISTS TRACKS)
  file(STRINGS "${track}" header REGEX "^# Regenerate: kemu_make_walk_track ")
  if(NOT header)
    message(FATAL_ERROR "${track}: no '# Regenerate:' line")
  endif()
  string(REGEX REPLACE "^# Regenerate: kemu_make_walk_track [^ ]+ OUT.csv " "" args "${header}")
  separate_arguments(args UNIX_COMMAND "${args}")
  get_filename_component(name "${track}" NAME)
  execute_process(COMMAND "${MAKER}" "${STREETS}" "${WORK_DIR}/${name}" ${args}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: the track maker failed: ${err}")
  endif()
  file(READ "${track}" expected)
  file(READ "${WORK_DIR}/${name}" made)
  if(NOT expected STREQUAL made)
    message(FATAL_ERROR "${name}: the track maker no longer writes the committed file")
  endif()
endforeach()
