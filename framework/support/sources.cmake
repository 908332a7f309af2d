list(APPEND FRAMEWORK_SOURCES
  support/controller_action_log.cpp
  support/debug_dumps.cpp
  support/debug_log.cpp
  support/palette_utils.cpp
  support/rect_utils.cpp
  support/region_utils.cpp
  support/report_error.cpp
  support/text_utils.cpp
  support/user_prompts.cpp
)
list(APPEND FRAMEWORK_TESTS
  support/debug_log_test.cpp
  support/palette_utils_test.cpp
  support/user_prompts_test.cpp
  support/utils_test.cpp
)
