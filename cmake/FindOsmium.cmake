# libosmium, header-only, with what its file readers need: protozero (headers)
# and zlib for .osm.pbf, expat for .osm XML, bzip2 for the compressed forms its
# reader headers pull in, and threads for its decoding pool.
#
# Defines Osmium_FOUND, Osmium_VERSION and the interface target Osmium::io.
find_path(Osmium_INCLUDE_DIR osmium/version.hpp)
find_path(Osmium_PROTOZERO_INCLUDE_DIR protozero/version.hpp)
find_package(ZLIB QUIET)
find_package(BZip2 QUIET)
find_package(EXPAT QUIET)
find_package(Threads QUIET)

if(Osmium_INCLUDE_DIR)
  file(STRINGS "${Osmium_INCLUDE_DIR}/osmium/version.hpp" version_line
       REGEX "^#define LIBOSMIUM_VERSION_STRING \"[^\"]+\"")
  string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" Osmium_VERSION "${version_line}")
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Osmium
  REQUIRED_VARS Osmium_INCLUDE_DIR Osmium_PROTOZERO_INCLUDE_DIR ZLIB_FOUND BZIP2_FOUND EXPAT_FOUND Threads_FOUND
  VERSION_VAR Osmium_VERSION)

if(Osmium_FOUND AND NOT TARGET Osmium::io)
  add_library(Osmium::io INTERFACE IMPORTED)
  set_target_properties(Osmium::io PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${Osmium_INCLUDE_DIR};${Osmium_PROTOZERO_INCLUDE_DIR}")
  target_link_libraries(Osmium::io INTERFACE ZLIB::ZLIB BZip2::BZip2 EXPAT::EXPAT Threads::Threads)
endif()
mark_as_advanced(Osmium_INCLUDE_DIR Osmium_PROTOZERO_INCLUDE_DIR)
