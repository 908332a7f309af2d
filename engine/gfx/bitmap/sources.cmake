list(APPEND VORLAK_SOURCES
  gfx/bitmap/bitmap_calls.cpp
  gfx/bitmap/bitmap_codec_call.cpp
  gfx/bitmap/bitmap_decode.cpp
  gfx/bitmap/bitmap_draw.cpp
  gfx/bitmap/bitmap_lz.cpp
  gfx/bitmap/gfx_codecs.cpp
)
list(APPEND VORLAK_TESTS
  gfx/bitmap/bitmap_codec_test.cpp
  gfx/bitmap/bitmap_decode_test.cpp
  gfx/bitmap/bitmap_draw_test.cpp
  gfx/bitmap/bitmap_lz_test.cpp
  gfx/bitmap/bitmap_round_trip_test.cpp
  gfx/bitmap/card_round_trip_test.cpp
)
