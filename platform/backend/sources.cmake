list(APPEND PLATFORM_SOURCES
  backend/audio_devices.cpp
  backend/audio_output.cpp
  backend/cursor.cpp
  backend/event_pump.cpp
  backend/input_state.cpp
  backend/key_table.cpp
  backend/keyboard_events.cpp
  backend/mouse_events.cpp
  backend/null_audio_output.cpp
  backend/present.cpp
  backend/sdl_audio_output.cpp
  backend/sdl_message_box.cpp
  backend/sdl_video.cpp
)
list(APPEND PLATFORM_TESTS
  backend/child_windows_present_test.cpp
  backend/cursor_test.cpp
  backend/keyboard_events_test.cpp
  backend/mouse_and_window_events_test.cpp
  backend/present_test.cpp
)
