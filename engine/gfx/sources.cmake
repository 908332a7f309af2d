list(APPEND VORLAK_SOURCES
  gfx/gfx_codecs.cpp
  gfx/gfx_color.cpp
  gfx/gfx_cursor.cpp
  gfx/gfx_display_mode.cpp
  gfx/gfx_palette.cpp
  gfx/gfx_palette_use.cpp
  gfx/gfx_realize.cpp
  gfx/gfx_startup.cpp
  gfx/rect.cpp
  gfx/region_block.cpp
  gfx/region_calls.cpp
  gfx/region_gdi.cpp
  gfx/region_sweep.cpp
)
list(APPEND VORLAK_TESTS
  gfx/gfx_color_test.cpp
  gfx/gfx_cursor_test.cpp
  gfx/gfx_display_mode_test.cpp
  gfx/gfx_palette_test.cpp
  gfx/gfx_startup_test.cpp
  gfx/rect_test.cpp
  gfx/region_algebra_test.cpp
  gfx/region_calls_test.cpp
  gfx/region_gdi_test.cpp
)
