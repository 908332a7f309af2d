list(APPEND VORLAK_SOURCES
  gfx/region/region_block.cpp
  gfx/region/region_calls.cpp
  gfx/region/region_gdi.cpp
  gfx/region/region_sweep.cpp
)
list(APPEND VORLAK_TESTS
  gfx/region/region_algebra_test.cpp
  gfx/region/region_calls_test.cpp
  gfx/region/region_gdi_test.cpp
)
