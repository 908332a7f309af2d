list(APPEND VORLAK_SOURCES
  config/config_text.cpp
)
list(APPEND VORLAK_TESTS
  config/config_text_test.cpp
)
