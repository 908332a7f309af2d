# The SDL driver: the only sources that include SDL (they alone have its
# headers on their include path).
list(APPEND PLATFORM_SDL_SOURCES
  sdl/sdl_audio_devices.cpp
  sdl/sdl_audio_driver.cpp
  sdl/sdl_audio_output.cpp
  sdl/sdl_cursors.cpp
  sdl/sdl_desktop_driver.cpp
  sdl/sdl_display_wait.cpp
  sdl/sdl_key_table.cpp
  sdl/sdl_lost_display.cpp
  sdl/sdl_message_box.cpp
  sdl/sdl_palette_output.cpp
  sdl/sdl_screen.cpp
)
list(APPEND PLATFORM_TESTS
  sdl/sdl_desktop_driver_test.cpp
  sdl/sdl_display_wait_test.cpp
  sdl/sdl_key_table_test.cpp
  sdl/sdl_lost_display_test.cpp
)
