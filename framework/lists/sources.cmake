list(APPEND FRAMEWORK_SOURCES
  lists/list.cpp
  lists/sorted_list.cpp
)
list(APPEND FRAMEWORK_TESTS
  lists/list_test.cpp
  lists/sorted_list_test.cpp
)
