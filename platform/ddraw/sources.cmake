list(APPEND PLATFORM_SOURCES
  ddraw/blt_request.cpp
  ddraw/clipper.cpp
  ddraw/ddraw_exports.cpp
  ddraw/direct_draw.cpp
  ddraw/driver.cpp
  ddraw/pixel_format.cpp
  ddraw/pixel_ops.cpp
  ddraw/screen_windows.cpp
  ddraw/surface.cpp
  ddraw/surface_backing.cpp
  ddraw/surface_factory.cpp
  ddraw/vertical_blank.cpp
)
list(APPEND PLATFORM_TESTS
  ddraw/blt_test.cpp
  ddraw/direct_draw_test.cpp
  ddraw/surface_test.cpp
)
