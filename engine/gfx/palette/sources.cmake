list(APPEND VORLAK_SOURCES
  gfx/palette/gfx_palette.cpp
  gfx/palette/gfx_palette_use.cpp
  gfx/palette/gfx_realize.cpp
  gfx/palette/gfx_color.cpp
)
list(APPEND VORLAK_TESTS
  gfx/palette/gfx_palette_test.cpp
  gfx/palette/gfx_color_test.cpp
)
