list(APPEND PLATFORM_SOURCES
  common/lock_order.cpp
  common/trace.cpp
)
list(APPEND PLATFORM_TESTS
  common/lock_order_test.cpp
  common/test_program_folders_test.cpp
  common/trace_test.cpp
)
