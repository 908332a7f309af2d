list(APPEND PLATFORM_SOURCES
  audio/audio_driver.cpp
  audio/audio_output.cpp
  audio/midi_synth.cpp
  audio/null_audio_output.cpp
  audio/wav_recording.cpp
)
list(APPEND PLATFORM_TESTS
  audio/audio_driver_test.cpp
  audio/wav_recording_test.cpp
)
