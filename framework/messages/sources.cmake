list(APPEND FRAMEWORK_SOURCES
  messages/message_names.cpp
  messages/message_queue.cpp
)
list(APPEND FRAMEWORK_TESTS
  messages/message_queue_test.cpp
)
