list(APPEND VORLAK_SOURCES
  audio/container/adpcm_seek_table.cpp
  audio/container/container_header.cpp
  audio/container/midi_container.cpp
  audio/container/resource_sound_source.cpp
  audio/container/wave_container.cpp
)
list(APPEND VORLAK_TESTS
  audio/container/adpcm_seek_table_test.cpp
  audio/container/midi_container_test.cpp
  audio/container/resource_sound_source_test.cpp
  audio/container/wave_container_test.cpp
)
