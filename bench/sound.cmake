# Sound decoding against memcpy of its output.
add_executable(adpcm_bench adpcm_bench.cpp)
velmor_warnings(adpcm_bench)
target_link_libraries(adpcm_bench PRIVATE vorlak sound_writer benchmark::benchmark)
