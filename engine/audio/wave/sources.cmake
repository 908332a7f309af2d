list(APPEND VORLAK_SOURCES
  audio/wave/wave_buffer.cpp
  audio/wave/wave_channel.cpp
  audio/wave/wave_load.cpp
  audio/wave/wave_object.cpp
  audio/wave/wave_refill.cpp
  audio/wave/wave_timing.cpp
)
list(APPEND VORLAK_TESTS
  audio/wave/wave_object_test.cpp
)
