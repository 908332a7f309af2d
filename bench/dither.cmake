# The dithering blitters to index screens against plain per-pixel loops of
# the same rules.
add_executable(dither_bench ${CMAKE_CURRENT_LIST_DIR}/dither_bench.cpp)
velmor_warnings(dither_bench)
target_link_libraries(dither_bench PRIVATE movielib_imaging benchmark::benchmark)
