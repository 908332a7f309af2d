list(APPEND VORLAK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/os_strings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tstring.cpp
)
list(APPEND VORLAK_TESTS
  ${CMAKE_CURRENT_LIST_DIR}/os_strings_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tstring_test.cpp
)
