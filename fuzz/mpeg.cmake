velmor_fuzzer(mpeg_audio_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mpeg_audio_fuzz.cpp
  LIBS vorlak
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/mpeg_audio)

# The MPEG decoder component's stream intake (demultiplexing, libmpeg2 and
# libmpg123). The seeds are small streams encoded by ffmpeg and put together
# by the movie writer, one of them cut.
velmor_fuzzer(mpeg_decoder_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mpeg_decoder_fuzz.cpp
  LIBS mpeg_decoding
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/mpeg_decoder)
