# vorlak_manager(name [USES manager...] [PUBLIC header...] SOURCE_LISTS file...)
#
# Makes the manager's library vorlak_<name> from the sources its lists add to
# VORLAK_SOURCES (their tests, added to VORLAK_TESTS, go to the engine's test
# program), linked to the managers it USES.
#
# Includes are written from the engine folder ("gfx/gfx.h"), but no target
# gets the engine folder itself on its include path. Two folders in the build
# tree stand in for it:
#   engine/include/<name>:  the PUBLIC headers only, each a link to its source;
#                           what users of vorlak_<name> see.
#   engine/private/<name>:  one link, <name>, to the manager's whole folder;
#                           what the manager's own sources see, and
#                           vorlak_<name>_internals hands to tests.
# A header left out of PUBLIC is therefore not found from another manager.
function(vorlak_manager name)
  cmake_parse_arguments(ARG "" "" "USES;PUBLIC;SOURCE_LISTS" ${ARGN})
  set(VORLAK_SOURCES)
  set(VORLAK_TESTS)
  foreach(list ${ARG_SOURCE_LISTS})
    include(${list})
  endforeach()

  set(public_root ${PROJECT_BINARY_DIR}/engine/include/${name})
  set(private_root ${PROJECT_BINARY_DIR}/engine/private/${name})
  file(REMOVE_RECURSE ${public_root} ${private_root})
  foreach(header ${ARG_PUBLIC})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${header})
      message(FATAL_ERROR "vorlak_manager(${name}): public header ${header} does not exist")
    endif()
    get_filename_component(folder ${public_root}/${header} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${public_root}/${header} SYMBOLIC)
  endforeach()
  file(MAKE_DIRECTORY ${private_root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${name} ${private_root}/${name} SYMBOLIC)

  set(uses)
  foreach(used ${ARG_USES})
    list(APPEND uses vorlak_${used})
  endforeach()

  if(VORLAK_SOURCES)
    velmor_library(vorlak_${name} STATIC
      SOURCES ${VORLAK_SOURCES}
      INCLUDE ${public_root}
      LIBS ${uses} platform)
    target_include_directories(vorlak_${name} BEFORE PRIVATE ${private_root})
  else()
    add_library(vorlak_${name} INTERFACE)
    target_include_directories(vorlak_${name} INTERFACE ${public_root})
    target_link_libraries(vorlak_${name} INTERFACE ${uses} platform)
  endif()

  add_library(vorlak_${name}_internals INTERFACE)
  target_include_directories(vorlak_${name}_internals BEFORE INTERFACE ${private_root})
  target_link_libraries(vorlak_${name}_internals INTERFACE vorlak_${name})

  set_property(GLOBAL APPEND PROPERTY VORLAK_TESTS ${VORLAK_TESTS})
endfunction()
