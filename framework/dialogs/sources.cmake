list(APPEND FRAMEWORK_SOURCES
  dialogs/message_dialog.cpp
)
list(APPEND FRAMEWORK_TESTS
  dialogs/message_dialog_test.cpp
)
