list(APPEND VORLAK_SOURCES
  audio/mpeg/mpeg_crc.cpp
  audio/mpeg/mpeg_decoder.cpp
  audio/mpeg/mpeg_frame_decoder.cpp
  audio/mpeg/mpeg_header.cpp
  audio/mpeg/mpeg_layer1.cpp
  audio/mpeg/mpeg_layer2.cpp
  audio/mpeg/mpeg_pcm_output.cpp
  audio/mpeg/mpeg_synthesis.cpp
  audio/mpeg/mpeg_tables.cpp
)
list(APPEND VORLAK_TESTS
  audio/mpeg/mpeg_decoder_test.cpp
  audio/mpeg/mpeg_frame_decoder_test.cpp
  audio/mpeg/mpeg_header_test.cpp
  audio/mpeg/mpeg_pcm_output_test.cpp
  audio/mpeg/mpeg_reference_test.cpp
)
