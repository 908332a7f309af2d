list(APPEND VORLAK_SOURCES
  gfx/cursor/gfx_cursor.cpp
)
list(APPEND VORLAK_TESTS
  gfx/cursor/gfx_cursor_test.cpp
)
