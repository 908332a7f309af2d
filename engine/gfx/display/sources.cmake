list(APPEND VORLAK_SOURCES
  gfx/display/gfx_display_mode.cpp
)
list(APPEND VORLAK_TESTS
  gfx/display/gfx_display_mode_test.cpp
)
