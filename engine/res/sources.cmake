list(APPEND VORLAK_SOURCES
  res/archive_format.cpp
)
list(APPEND VORLAK_TESTS
  res/archive_format_test.cpp
)
