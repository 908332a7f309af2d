velmor_fuzzer(mpeg_audio_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mpeg_audio_fuzz.cpp
  LIBS vorlak
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/mpeg_audio)
