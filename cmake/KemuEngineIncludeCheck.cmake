# Run by CTest (cmake -DENGINE_DIR=... -P): every quoted include in engine/
# is a plain path from the include root ("engine/<module>/..."). A relative
# path ("../ui/x.h", "engine/scene/../ui/x.h") is looked up beside the file
# that includes it, past the per-module include roots that keep the order.
file(GLOB_RECURSE files "${ENGINE_DIR}/*.h" "${ENGINE_DIR}/*.cpp")
set(bad)
foreach(file IN LISTS files)
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    if(NOT line MATCHES "#[ \t]*include[ \t]*\"engine/[^\"]*\"" OR line MATCHES "\\.\\./|/\\./")
      file(RELATIVE_PATH shown "${ENGINE_DIR}/.." "${file}")
      list(APPEND bad "  ${shown}: ${line}")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n" listed)
  message(FATAL_ERROR "Engine includes must name \"engine/<module>/<file>\" without relative steps:\n${listed}")
endif()
