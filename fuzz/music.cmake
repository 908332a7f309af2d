# Music tracks: the event words of samples and description headers, walked
# and played on the channels. Seeds are made by the movie writer (tools/moview).
velmor_fuzzer(music_sample_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/music_sample_fuzz.cpp
  LIBS cincore_music_kernels
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/music_sample)
