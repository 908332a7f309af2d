list(APPEND FRAMEWORK_SOURCES
  controllers/main_controller.cpp
  controllers/main_controller_pages.cpp
  controllers/page_controller.cpp
  controllers/page_controller_transitions.cpp
)
list(APPEND FRAMEWORK_TESTS
  controllers/controllers_test.cpp
)
