# The game engine's script interpreter against a plain switch loop, and its
# name lookup against std::lower_bound.
add_executable(script_run_bench script_run_bench.cpp)
velmor_warnings(script_run_bench)
target_link_libraries(script_run_bench PRIVATE game_engine benchmark::benchmark)

add_executable(name_find_bench name_find_bench.cpp)
velmor_warnings(name_find_bench)
target_link_libraries(name_find_bench PRIVATE game_engine world_writer benchmark::benchmark)

# The card compression's expander against memcpy and zlib's inflate.
find_package(ZLIB REQUIRED)
add_executable(card_decode_bench card_decode_bench.cpp)
velmor_warnings(card_decode_bench)
target_link_libraries(card_decode_bench PRIVATE game_presentation world_writer benchmark::benchmark ZLIB::ZLIB)
