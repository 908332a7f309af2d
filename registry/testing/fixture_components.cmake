# The builder of fixture component files for the registry's tests.
#
# registry_fixture_component(<file name> [IDENTIFY <how>] COMPONENTS "<line>" ...)
#   <file name>  the file made in bin/registry_fixtures, "Alpha.CVC"
#   <how>        how it answers identification: NORMAL (default), WRONG_ANSWER,
#                NO_EXPORT, COUNT_BEYOND, VERSION_NEWER, OLD_NAME,
#                IDENTIFY_THROWS, SHRINKS (declares half as many once the
#                tests set VELMOR_FIXTURE_SHRUNK), FOREIGN_RECORD (a record
#                outside any global block)
#   <line>       "type subtype manufacturer flags version behaviour", where
#                behaviour is kOpens, kFailsOpen or kThrows
# Each file is a real component: a shared object linking only the layer,
# with its exports checked like every other shared object's.
set(REGISTRY_FIXTURE_DIR ${CMAKE_BINARY_DIR}/bin/registry_fixtures)
set(REGISTRY_FIXTURE_TARGETS)

function(registry_fixture_component file)
  cmake_parse_arguments(ARG "" "IDENTIFY" "COMPONENTS" ${ARGN})
  if(NOT ARG_IDENTIFY)
    set(ARG_IDENTIFY NORMAL)
  endif()
  string(REGEX REPLACE "\\.[^.]*$" "" base ${file})
  string(REGEX MATCH "\\.[^.]*$" suffix ${file})
  set(target registry_fixture_${base})
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/fixtures/${base})

  set(table "")
  foreach(line ${ARG_COMPONENTS})
    separate_arguments(fields UNIX_COMMAND "${line}")
    list(GET fields 0 type)
    list(GET fields 1 subtype)
    list(GET fields 2 maker)
    list(GET fields 3 flags)
    list(GET fields 4 version)
    list(GET fields 5 behaviour)
    string(APPEND table "{{\"${type}\", \"${subtype}\", \"${maker}\"}, ${flags}u, ${version}, ${behaviour}},\n")
  endforeach()
  # Written only when it changes, so configuring again rebuilds nothing.
  file(CONFIGURE OUTPUT ${generated}/fixture_table.inc CONTENT "${table}" @ONLY)

  set(exports "FixtureEventCounts\n")
  if(ARG_IDENTIFY STREQUAL "OLD_NAME")
    string(APPEND exports "THNGIDENTIFY\n")
  elseif(NOT ARG_IDENTIFY STREQUAL "NO_EXPORT")
    string(APPEND exports "THNGIDENTIFY2\n")
  endif()
  file(CONFIGURE OUTPUT ${generated}/exports.list CONTENT "${exports}" @ONLY)

  velmor_shared_object(${target}
    SOURCES ${PROJECT_SOURCE_DIR}/registry/testing/fixture_component.cpp
    EXPORTS ${generated}/exports.list
    OUTPUT_NAME ${base}
    SUFFIX ${suffix})
  set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${REGISTRY_FIXTURE_DIR})
  # The table is found on the include path, not by a path in a macro: the
  # compiler cache makes include folders relative to the project, but not a
  # macro's text, and a clone in another folder would miss the cache.
  target_include_directories(${target} PRIVATE
    ${PROJECT_SOURCE_DIR}/registry/include ${PROJECT_SOURCE_DIR}/registry/testing ${generated})
  target_compile_definitions(${target} PRIVATE FIXTURE_IDENTIFY=FIXTURE_${ARG_IDENTIFY})
  set(REGISTRY_FIXTURE_TARGETS ${REGISTRY_FIXTURE_TARGETS} ${target} PARENT_SCOPE)
endfunction()
