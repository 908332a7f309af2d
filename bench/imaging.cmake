# The movie library's blitters and stretcher against SDL's conversions and
# software stretch of the same pixels.
add_executable(imaging_bench ${CMAKE_CURRENT_LIST_DIR}/imaging_bench.cpp)
velmor_warnings(imaging_bench)
target_link_libraries(imaging_bench PRIVATE movielib_imaging benchmark::benchmark PkgConfig::SDL2)
