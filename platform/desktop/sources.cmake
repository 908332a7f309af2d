list(APPEND PLATFORM_SOURCES
  desktop/cursor.cpp
  desktop/desktop.cpp
  desktop/display_loss.cpp
  desktop/frame_composer.cpp
  desktop/frame_record.cpp
  desktop/input_state.cpp
  desktop/keyboard_events.cpp
  desktop/mouse_events.cpp
  desktop/null_driver.cpp
  desktop/present.cpp
  desktop/screen_fit.cpp
  desktop/session_end.cpp
  desktop/window_events.cpp
)
list(APPEND PLATFORM_TESTS
  desktop/child_windows_present_test.cpp
  desktop/cursor_test.cpp
  desktop/desktop_driver_test.cpp
  desktop/desktop_identity_test.cpp
  desktop/keyboard_events_test.cpp
  desktop/mouse_and_window_events_test.cpp
  desktop/pointer_and_session_test.cpp
  desktop/present_test.cpp
  desktop/screen_fit_test.cpp
  desktop/xvfb_server_test.cpp
)
