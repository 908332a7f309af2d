list(APPEND PLATFORM_SOURCES
  common/lock_order.cpp
)
list(APPEND PLATFORM_TESTS
  common/lock_order_test.cpp
)
