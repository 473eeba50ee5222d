# The program's layers, each a library that sees only what it depends on.
#
# No library puts the source root on its include path. Each gets a folder of its own under
# build/include/<library>/ holding links to the headers of its own source folder only; linking a
# library brings that library's folder along. So `#include "app/program_state.h"` in sim/ is not
# found, and the build fails where a layer reaches one it does not depend on.

# Exposes the headers of `folder` (relative to the source root, e.g. "hosts/script") as
# "<folder>/<name>.h" to the target and to everything that links it.
function(morbi_expose_headers target folder)
  set(include_dir ${CMAKE_BINARY_DIR}/include/${target})
  set(link_dir ${include_dir}/${folder})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  file(REMOVE_RECURSE ${link_dir})
  file(MAKE_DIRECTORY ${link_dir})
  foreach(header ${headers})
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${link_dir}/${name} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${include_dir})
endfunction()

# A layer's library from the .cpp files of its folder, linked with the layers it depends on.
#   morbi_layer(target folder [EXCLUDE regex] [DEPENDS library...])
function(morbi_layer target folder)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  add_library(${target} STATIC ${sources})
  morbi_expose_headers(${target} ${folder})
  if(ARG_DEPENDS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
  endif()
endfunction()
