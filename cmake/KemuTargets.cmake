# One helper per kind of target, so every target gets the same warnings and
# each sanitizer build is a single switch (KEMU_SANITIZE: address and
# undefined behaviour; KEMU_TSAN: threads).

function(kemu_apply_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(KEMU_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(KEMU_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(KEMU_TSAN)
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
endfunction()

# kemu_add_library(name DIR dir [DEPS ...] [INCLUDE_ROOT path] [PRIVATE_ROOT path])
# Collects every .cpp below dir. INCLUDE_ROOT is what the target's own sources
# and its users see as the include root; PRIVATE_ROOT one its own sources alone see.
function(kemu_add_library name)
  cmake_parse_arguments(ARG "" "DIR;INCLUDE_ROOT;PRIVATE_ROOT" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
  add_library(${name} STATIC ${sources})
  if(ARG_INCLUDE_ROOT)
    target_include_directories(${name} PUBLIC ${ARG_INCLUDE_ROOT})
  endif()
  if(ARG_PRIVATE_ROOT)
    target_include_directories(${name} PRIVATE ${ARG_PRIVATE_ROOT})
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  kemu_apply_flags(${name})
  if(KEMU_SANITIZE)
    target_link_options(${name} INTERFACE -fsanitize=address,undefined)
  endif()
  if(KEMU_TSAN)
    target_link_options(${name} INTERFACE -fsanitize=thread)
  endif()
endfunction()

# kemu_add_executable(name SOURCES ... [DEPS ...])
function(kemu_add_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  kemu_apply_flags(${name})
endfunction()

# kemu_add_test(name DIR dir [DEPS ...]): one GoogleTest binary from every
# *_test.cpp below dir; each test case becomes its own ctest entry.
function(kemu_add_test name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/*_test.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  kemu_apply_flags(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120)
endfunction()
