list(APPEND VORLAK_SOURCES
  audio/audio_calls.cpp
  audio/audio_create.cpp
  audio/audio_manager.cpp
  audio/audio_object.cpp
  audio/audio_state.cpp
  audio/device_choice.cpp
  audio/device_key.cpp
  audio/sound_devices.cpp
)
list(APPEND VORLAK_TESTS
  audio/activation_test.cpp
  audio/audio_calls_test.cpp
  audio/audio_create_test.cpp
  audio/audio_manager_test.cpp
  audio/audio_smoke_test.cpp
  audio/device_choice_test.cpp
)
