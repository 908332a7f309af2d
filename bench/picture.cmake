# The picture interpreter: a 608 x 392 PackBits picture parsed and unpacked
# against memcpy of its unpacked bytes.
add_executable(picture_bench ${CMAKE_CURRENT_LIST_DIR}/picture_bench.cpp)
velmor_warnings(picture_bench)
target_link_libraries(picture_bench PRIVATE movielib_imaging picture_writer benchmark::benchmark)
