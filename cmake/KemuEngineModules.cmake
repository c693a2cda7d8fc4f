# The engine is one static library per module (a folder of engine/), declared
# bottom up. A module compiles against an include root of its own, holding a
# link to its folder and to the folder of every module it uses, directly or
# through another, and nothing else: an include of a module above it, or of one
# beside it that it does not use, fails to compile. Headers without a source
# file of their own are each compiled once in their module, so the rule holds
# for them too.

set(KEMU_ENGINE_MODULE_ROOTS "${CMAKE_BINARY_DIR}/engine_module_roots")

# Makes `folder` hold exactly a link `name` -> `source`/`name` for each of
# `names`; what an earlier configuration left there goes.
function(kemu_engine_links folder source names)
  file(MAKE_DIRECTORY "${folder}")
  file(GLOB present LIST_DIRECTORIES true RELATIVE "${folder}" "${folder}/*")
  foreach(entry IN LISTS present)
    if(NOT entry IN_LIST names)
      file(REMOVE "${folder}/${entry}")  # removes the link, never what it points to
    endif()
  endforeach()
  foreach(name IN LISTS names)
    set(link "${folder}/${name}")
    if(IS_SYMLINK "${link}")
      file(READ_SYMLINK "${link}" target)
      if(target STREQUAL "${source}/${name}")
        continue()
      endif()
      file(REMOVE "${link}")
    endif()
    file(CREATE_LINK "${source}/${name}" "${link}" SYMBOLIC)
  endforeach()
endfunction()

# kemu_engine_module(name [USES module...] [DEPS target...])
# The library kemu_engine_<name> from engine/<name>/. USES names the modules
# it includes (each declared before it); DEPS the outside libraries it links.
function(kemu_engine_module name)
  cmake_parse_arguments(ARG "" "" "USES;DEPS" ${ARGN})
  set(sees ${name})
  set(used_targets)
  foreach(used IN LISTS ARG_USES)
    get_property(below GLOBAL PROPERTY KEMU_ENGINE_SEES_${used})
    if(NOT below)
      message(FATAL_ERROR "Engine module '${name}' uses '${used}', which is not declared before it.")
    endif()
    list(APPEND sees ${below})
    list(APPEND used_targets kemu_engine_${used})
  endforeach()
  list(REMOVE_DUPLICATES sees)
  set_property(GLOBAL PROPERTY KEMU_ENGINE_SEES_${name} "${sees}")
  set_property(GLOBAL APPEND PROPERTY KEMU_ENGINE_MODULES ${name})

  set(dir "${CMAKE_CURRENT_SOURCE_DIR}/${name}")
  if(NOT IS_DIRECTORY "${dir}")
    message(FATAL_ERROR "Engine module '${name}' has no folder ${dir}.")
  endif()
  set(root "${KEMU_ENGINE_MODULE_ROOTS}/${name}")
  kemu_engine_links("${root}/engine" "${CMAKE_CURRENT_SOURCE_DIR}" "${sees}")
  kemu_add_library(kemu_engine_${name} DIR "${dir}" PRIVATE_ROOT "${root}" DEPS ${used_targets} ${ARG_DEPS})

  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE "${dir}" "${dir}/*.h")
  foreach(header IN LISTS headers)
    string(REGEX REPLACE "\\.h$" ".cpp" own_source "${header}")
    if(EXISTS "${dir}/${own_source}")
      continue()  # compiled there: each source includes its own header
    endif()
    string(MAKE_C_IDENTIFIER "${header}" stem)
    set(check "${CMAKE_CURRENT_BINARY_DIR}/header_checks/${name}/${stem}.cpp")
    file(CONFIGURE OUTPUT "${check}" CONTENT "#include \"engine/${name}/${header}\"\n")
    target_sources(kemu_engine_${name} PRIVATE "${check}")
  endforeach()
endfunction()

# Fails when a folder of engine/ is not a declared module: its sources would
# belong to no library.
function(kemu_engine_check_folders source)
  get_property(declared GLOBAL PROPERTY KEMU_ENGINE_MODULES)
  file(GLOB entries LIST_DIRECTORIES true RELATIVE "${source}" "${source}/*")
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${source}/${entry}" AND NOT entry IN_LIST declared)
      message(FATAL_ERROR "engine/${entry} is not an engine module: declare it in engine/CMakeLists.txt.")
    endif()
  endforeach()
endfunction()
