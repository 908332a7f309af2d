list(APPEND FRAMEWORK_SOURCES
  app/activation.cpp
  app/application.cpp
  app/close_on_signal.cpp
  app/engine_managers.cpp
  app/frame_window_procedure.cpp
  app/menu_bar_creation.cpp
  app/message_routing.cpp
  app/program_entry.cpp
  app/run_loop.cpp
)
list(APPEND FRAMEWORK_TESTS
  app/engine_managers_test.cpp
  app/frame_window_test.cpp
  app/program_entry_test.cpp
  app/program_resources_test.cpp
  app/run_loop_test.cpp
)
