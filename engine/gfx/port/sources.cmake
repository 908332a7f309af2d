list(APPEND VORLAK_SOURCES
  gfx/port/port.cpp
  gfx/port/port_brush.cpp
  gfx/port/port_clip.cpp
  gfx/port/port_color.cpp
  gfx/port/port_copy.cpp
  gfx/port/port_fill.cpp
  gfx/port/port_geometry.cpp
  gfx/port/port_masked.cpp
  gfx/port/port_pixel.cpp
  gfx/port/port_shapes.cpp
  gfx/port/draw_calls.cpp
  gfx/port/window_port.cpp
)
list(APPEND VORLAK_TESTS
  gfx/port/port_brush_test.cpp
  gfx/port/port_color_test.cpp
  gfx/port/port_fill_test.cpp
  gfx/port/port_masked_test.cpp
  gfx/port/port_pixel_test.cpp
  gfx/port/port_shapes_test.cpp
  gfx/port/port_test.cpp
  gfx/port/draw_calls_test.cpp
  gfx/port/window_port_test.cpp
  gfx/port/window_port_directdraw_test.cpp
)
