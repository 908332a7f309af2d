# The MPEG decoder component: decoding and drawing a 352 x 240 MPEG-1
# stream as MPEGSYST.CVC does against libmpeg2 decoding the same pictures
# alone, and the pictures presented per second at 608 x 392 with the
# presentation held to the stream's rate. The streams are the build-time
# test movies (tools/moview/mpeg_test_movies.cmake).
add_executable(mpeg_decoder_bench ${CMAKE_CURRENT_LIST_DIR}/mpeg_decoder_bench.cpp
  ${PROJECT_SOURCE_DIR}/movielib/core/mpeg/decoder_component/screen_pixels.cpp
  ${PROJECT_SOURCE_DIR}/movielib/core/mpeg/decoder_component/stream_player.cpp)
velmor_warnings(mpeg_decoder_bench)
target_link_libraries(mpeg_decoder_bench PRIVATE mpeg_decoding cincore_interface platform platform_testing
                      benchmark::benchmark)
# Only the benchmark's own source gets the path (it differs per build folder;
# the decoder's sources stay the same for the compiler cache).
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/mpeg_decoder_bench.cpp PROPERTIES
  COMPILE_DEFINITIONS MPEG_TEST_MOVIE_DIR="${CMAKE_BINARY_DIR}/test_movies/mpeg")
add_dependencies(mpeg_decoder_bench mpeg_test_movies)
