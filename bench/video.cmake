# Raw frames decoded and drawn through the blit paths against memcpy and
# SDL's conversion of the same pixels.
add_executable(video_decode_bench ${CMAKE_CURRENT_LIST_DIR}/video_decode_bench.cpp)
velmor_warnings(video_decode_bench)
target_link_libraries(video_decode_bench PRIVATE movielib_imaging raw_frames benchmark::benchmark PkgConfig::SDL2)
