list(APPEND VORLAK_SOURCES
  audio/decode/adpcm_decoder.cpp
  audio/decode/adpcm_table.cpp
  audio/decode/decoder_registry.cpp
  audio/decode/memory_sound.cpp
  audio/decode/pcm_decoder.cpp
)
list(APPEND VORLAK_TESTS
  audio/decode/adpcm_decoder_test.cpp
  audio/decode/decoder_registry_test.cpp
  audio/decode/pcm_decoder_test.cpp
)
