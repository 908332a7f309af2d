# The movie library core's readers of movie data: user-data lists.
velmor_fuzzer(user_data_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/user_data_fuzz.cpp
  LIBS cincore_math
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/user_data)
