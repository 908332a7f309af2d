# Run by CTest (see velmor_tests in VelmorTargets.cmake) whenever a test
# executable is newer than its list: asks the executable for its tests and
# writes one CTest entry per test suite, running that suite's cases in one
# process.
#
# A process per suite instead of per case: under the sanitizers a test
# process costs about a fifth of a second to start and stop, which was most
# of the suite's time. A failing case still shows by name in its entry's
# output (GoogleTest's "[  FAILED  ]" lines), and a case that crashes fails
# its own suite's entry only; the "[ RUN      ]" line before the crash names
# it. `ctest -R Suite` runs one suite; one case runs with the executable's
# own --gtest_filter=Suite.Case.
#
# The suites named in CASES_APART have an entry per case instead, named
# Suite.Case: their cases are long, and as one entry they would run one
# after the other while the other entries have long ended.

# Appends to the caller's script an entry of that name running the cases the
# filter names.
macro(_velmor_add_entry name filter)
  string(APPEND script
    "add_test([==[${name}]==] [==[${ARG_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY "
    "[==[${ARG_WORKING_DIRECTORY}]==] LABELS [==[${ARG_TARGET}]==])\n")
endmacro()

function(velmor_write_suite_entries)
  cmake_parse_arguments(ARG "" "TARGET;EXECUTABLE;WORKING_DIRECTORY;OUTPUT" "CASES_APART" ${ARGN})
  execute_process(
    COMMAND "${ARG_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}"
    TIMEOUT 60
    RESULT_VARIABLE result
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE listing_errors)

  set(script "")
  if(NOT result EQUAL 0)
    # The listing itself failed (a crash while starting, say): one entry
    # that fails the same way, so the run shows it instead of losing the
    # executable's tests silently.
    string(APPEND script
      "add_test([==[${ARG_TARGET}_LIST_TESTS]==] [==[${ARG_EXECUTABLE}]==] --gtest_list_tests)\n"
      "set_tests_properties([==[${ARG_TARGET}_LIST_TESTS]==] PROPERTIES WORKING_DIRECTORY "
      "[==[${ARG_WORKING_DIRECTORY}]==])\n")
    file(WRITE "${ARG_OUTPUT}" "${script}")
    return()
  endif()

  # Suites are the unindented lines ("Suite." or "Prefix/Suite/0.  # TypeParam
  # = ..."); their cases follow indented ("  Case" or "  Case/0  # GetParam()
  # = ...").
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suite "")
  set(apart FALSE)
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      continue()
    endif()
    if(line MATCHES "^[ \t]")
      if(NOT apart)
        continue()
      endif()
      string(STRIP "${line}" case)
      string(REGEX REPLACE "[ \t].*$" "" case "${case}")
      if(case MATCHES "^DISABLED_")
        continue()
      endif()
      _velmor_add_entry("${suite}.${case}" "${suite}.${case}")
      continue()
    endif()
    string(REGEX REPLACE "\\.( .*)?$" "" suite "${line}")
    if(suite MATCHES "^DISABLED_" OR suite MATCHES "/DISABLED_")
      set(apart FALSE)
      continue()
    endif()
    # list(FIND): CTest reads this file without the project's policies.
    list(FIND ARG_CASES_APART "${suite}" index)
    if(NOT index EQUAL -1)
      set(apart TRUE)
    else()
      set(apart FALSE)
      _velmor_add_entry("${suite}" "${suite}.*")
    endif()
  endforeach()
  file(WRITE "${ARG_OUTPUT}" "${script}")
endfunction()
