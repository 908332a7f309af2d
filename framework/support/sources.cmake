list(APPEND FRAMEWORK_SOURCES
  support/palette_utils.cpp
  support/rect_utils.cpp
  support/report_error.cpp
)
list(APPEND FRAMEWORK_TESTS
  support/utils_test.cpp
)
