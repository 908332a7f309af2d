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

function(velmor_write_suite_entries)
  cmake_parse_arguments(ARG "" "TARGET;EXECUTABLE;WORKING_DIRECTORY;OUTPUT" "" ${ARGN})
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
  # = ..."); their cases follow indented.
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    if(line STREQUAL "" OR line MATCHES "^[ \t]")
      continue()
    endif()
    string(REGEX REPLACE "\\.( .*)?$" "" suite "${line}")
    if(suite MATCHES "^DISABLED_" OR suite MATCHES "/DISABLED_")
      continue()
    endif()
    string(APPEND script
      "add_test([==[${suite}]==] [==[${ARG_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY "
      "[==[${ARG_WORKING_DIRECTORY}]==] LABELS [==[${ARG_TARGET}]==])\n")
  endforeach()
  file(WRITE "${ARG_OUTPUT}" "${script}")
endfunction()
