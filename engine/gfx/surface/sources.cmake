list(APPEND VORLAK_SOURCES
  gfx/surface/surface_bits.cpp
  gfx/surface/surface_dib.cpp
  gfx/surface/surface_directdraw.cpp
  gfx/surface/surface_draw.cpp
  gfx/surface/surface_port.cpp
  gfx/surface/surface_port_bitmap.cpp
  gfx/surface/surface_port_copy.cpp
  gfx/surface/surface_port_pixels.cpp
  gfx/surface/surface_rows.cpp
)
list(APPEND VORLAK_TESTS
  gfx/surface/surface_directdraw_test.cpp
  gfx/surface/surface_port_test.cpp
  gfx/surface/surface_rows_test.cpp
)
