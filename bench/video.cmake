# Raw frames decoded and drawn through the blit paths against memcpy and
# SDL's conversion of the same pixels.
add_executable(video_decode_bench ${CMAKE_CURRENT_LIST_DIR}/video_decode_bench.cpp)
velmor_warnings(video_decode_bench)
target_link_libraries(video_decode_bench PRIVATE movielib_imaging raw_frames benchmark::benchmark PkgConfig::SDL2)

# A 30 s movie played through CINCORE loaded by name, in the program's folder
# beside the component files, against presenting the same frames directly.
add_executable(movie_playback_bench ${CMAKE_CURRENT_LIST_DIR}/movie_playback_bench.cpp)
velmor_warnings(movie_playback_bench)
target_link_libraries(movie_playback_bench PRIVATE vorlak movie_writer cincore_interface benchmark::benchmark)
set_target_properties(movie_playback_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELMOR_GAME_DIR})
add_dependencies(movie_playback_bench platform cincore cinreg cinfile rawdcmp)
