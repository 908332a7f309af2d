list(APPEND PLATFORM_SOURCES
  winmm/midi_devices.cpp
  winmm/registry.cpp
  winmm/wave_devices.cpp
  winmm/wave_out_calls.cpp
  winmm/wave_out_devices.cpp
  winmm/wave_out_notices.cpp
  winmm/wave_out_stream.cpp
)
list(APPEND PLATFORM_TESTS
  winmm/device_caps_test.cpp
  winmm/midi_out_test.cpp
  winmm/wave_out_test.cpp
)
