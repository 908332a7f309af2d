# Configures the project beside this file once per case and checks that
# velmor_shared_object refuses, at configure time, every way of linking an
# engine library, and accepts a module that links none.
# Run with -DVELMOR_TARGETS=<VelmorTargets.cmake> -DWORK=<scratch folder>
# -DGENERATOR=<generator>.
cmake_minimum_required(VERSION 3.25)

set(cases clean engine manager through_helper linked_later)
foreach(case ${cases})
  set(build ${WORK}/${case})
  file(REMOVE_RECURSE ${build})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${build} -G ${GENERATOR}
            -DVELMOR_TARGETS=${VELMOR_TARGETS} -DCASE=${case}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(case STREQUAL "clean")
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "a module linking no engine library was refused:\n${out}${err}")
    endif()
  else()
    if(status EQUAL 0)
      message(FATAL_ERROR "case ${case}: a module linking an engine library was accepted")
    endif()
    # CMake wraps messages: compare with the line breaks taken out.
    string(REGEX REPLACE "[ \n]+" " " flat "${err}")
    if(NOT flat MATCHES "shared objects link the layer's shared object")
      message(FATAL_ERROR "case ${case}: refused for another reason:\n${err}")
    endif()
  endif()
  message(STATUS "${case}: as expected")
endforeach()
