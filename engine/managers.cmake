# vorlak_manager(name [USES manager...] SOURCE_LISTS file...)
#
# Makes the manager's library vorlak_<name> from the sources its lists add to
# VORLAK_SOURCES (their tests, added to VORLAK_TESTS, go to the engine's test
# program), linked to the managers it USES.
#
# Includes are written from the engine folder ("gfx/gfx.h"), but no target
# gets the engine folder itself on its include path. A manager's public
# headers live in its own include/ folder (engine/gfx/include/gfx/gfx.h),
# which is what users of vorlak_<name> see. Its own sources, and
# vorlak_<name>_internals for tests, also see one folder in the build tree:
#   engine/private/<name>:  one link, <name>, to the manager's whole folder.
# A header outside include/ is therefore not found from another manager.
function(vorlak_manager name)
  cmake_parse_arguments(ARG "" "" "USES;SOURCE_LISTS" ${ARGN})
  set(VORLAK_SOURCES)
  set(VORLAK_TESTS)
  foreach(list ${ARG_SOURCE_LISTS})
    include(${list})
  endforeach()

  set(public_root ${CMAKE_CURRENT_SOURCE_DIR}/${name}/include)
  set(private_root ${PROJECT_BINARY_DIR}/engine/private/${name})
  if(NOT IS_DIRECTORY ${public_root}/${name})
    message(FATAL_ERROR "vorlak_manager(${name}): no public headers in ${name}/include/${name}")
  endif()
  file(REMOVE_RECURSE ${private_root})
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
