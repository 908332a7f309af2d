# Movie sound: IMA4 decoding against the engine's own ADPCM decoder, each
# conversion kernel against memcpy of the same bytes, and one 35 ms task of
# a playing sound medium against writing the same sound to waveOut bare.
add_executable(movie_sound_bench ${CMAKE_CURRENT_LIST_DIR}/movie_sound_bench.cpp)
velmor_warnings(movie_sound_bench)
target_link_libraries(movie_sound_bench PRIVATE cincore_objects movie_writer sound_writer vorlak platform_testing
                      benchmark::benchmark)
