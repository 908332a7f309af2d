list(APPEND VORLAK_SOURCES
  gfx/text/gfx_font.cpp
  gfx/text/gfx_font_files.cpp
  gfx/text/port_font.cpp
  gfx/text/text_calls.cpp
)
list(APPEND VORLAK_TESTS
  gfx/text/gfx_font_files_test.cpp
  gfx/text/gfx_font_test.cpp
  gfx/text/text_calls_test.cpp
)
