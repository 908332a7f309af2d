list(APPEND PLATFORM_SOURCES
  gdi/text/added_fonts.cpp
  gdi/text/face_names.cpp
  gdi/text/face_resolver.cpp
  gdi/text/font_measure_calls.cpp
  gdi/text/font_objects.cpp
  gdi/text/font_resource_calls.cpp
  gdi/text/freetype_library.cpp
  gdi/text/realized_font.cpp
  gdi/text/text_layout.cpp
  gdi/text/text_out.cpp
  gdi/text/text_state_calls.cpp
)
list(APPEND PLATFORM_TESTS
  gdi/text/font_test.cpp
  gdi/text/text_out_test.cpp
)
