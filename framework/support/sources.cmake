list(APPEND FRAMEWORK_SOURCES
  support/report_error.cpp
)
