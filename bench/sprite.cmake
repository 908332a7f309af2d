# The sprite world: one frame of 20 moving sprites over a 608 x 392
# background against memcpy of the frame, and its layer sort of 1,000
# sprites against std::stable_sort. The image decompressors are the imaging
# tests' stand-ins and the block handles a table of the benchmark's own, so
# only the world's own work is timed.
add_executable(sprite_bench ${CMAKE_CURRENT_LIST_DIR}/sprite_bench.cpp)
velmor_warnings(sprite_bench)
target_link_libraries(sprite_bench PRIVATE cincore_objects benchmark::benchmark)
