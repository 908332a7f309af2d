velmor_fuzzer(device_info_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/device_info_fuzz.cpp
  LIBS vorlak
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/device_info)
