list(APPEND VORLAK_SOURCES
  config/config_text.cpp
  config/config_cache.cpp
  config/config_get.cpp
  config/config_listeners.cpp
  config/config_load.cpp
  config/config_manager.cpp
  config/config_set.cpp
  config/config_write.cpp
)
list(APPEND VORLAK_TESTS
  config/config_get_test.cpp
  config/config_load_test.cpp
  config/config_set_test.cpp
  config/config_text_test.cpp
)
