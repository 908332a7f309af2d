list(APPEND VORLAK_SOURCES
  gfx/gfx_startup.cpp
  gfx/rect.cpp
)
list(APPEND VORLAK_TESTS
  gfx/gfx_startup_test.cpp
  gfx/rect_test.cpp
)
