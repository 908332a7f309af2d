# The managers' boundaries, checked by building small sources against them:
# each check builds one object library of its own (never part of the build)
# and passes when the compiler stops at the header the boundary keeps out.
# A control source that stays inside the boundaries must build, so that the
# refusals come from the boundaries and not from a broken set-up.
if(NOT VELMOR_TESTS)
  return()
endif()

# engine_boundary_check(name SOURCE file LIBS target... [REFUSED header])
function(engine_boundary_check name)
  cmake_parse_arguments(ARG "" "SOURCE;REFUSED" "LIBS" ${ARGN})
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/${ARG_SOURCE})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR} --target ${name})
  # Builds in the shared build tree run one at a time.
  set_tests_properties(${name} PROPERTIES RESOURCE_LOCK velmor_build_tree)
  if(ARG_REFUSED)
    string(REPLACE "." "\\." refused "${ARG_REFUSED}")
    set_tests_properties(${name} PROPERTIES
      PASS_REGULAR_EXPRESSION "${refused}'?:? (No such file or directory|file not found)")
  endif()
endfunction()

# A manager's source sees its own internals and the public headers of the
# managers it uses.
engine_boundary_check(engine_boundary_own_internals
  SOURCE own_internals.cpp LIBS vorlak_gfx_internals)
# ... but not another manager's internals,
engine_boundary_check(engine_boundary_other_internals
  SOURCE other_internals.cpp LIBS vorlak_gfx_internals REFUSED file/file_state.h)
# ... nor the public headers of a manager it does not name (the timer
# manager does not use graphics).
engine_boundary_check(engine_boundary_undeclared_manager
  SOURCE undeclared_manager.cpp LIBS vorlak_timer_internals REFUSED gfx/gfx.h)
# The engine's users (framework, game, tools) see public headers only.
engine_boundary_check(engine_boundary_user_internals
  SOURCE user_internals.cpp LIBS vorlak REFUSED gfx/port/port_record.h)
