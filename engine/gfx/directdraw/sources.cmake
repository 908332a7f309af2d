list(APPEND VORLAK_SOURCES
  gfx/directdraw/directdraw_binding.cpp
  gfx/directdraw/directdraw_handlers.cpp
  gfx/directdraw/directdraw_port.cpp
)
list(APPEND VORLAK_TESTS
)
