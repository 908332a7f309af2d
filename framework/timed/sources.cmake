list(APPEND FRAMEWORK_SOURCES
  timed/timer.cpp
)
list(APPEND FRAMEWORK_TESTS
  timed/timer_test.cpp
)
