# Bitmap decoders: LZ expansion against zlib's inflate and memcpy,
# run-length rows against memcpy, transparent bitmap drawing against
# opaque. zlib is a baseline only; the engine does not use it.
find_package(ZLIB REQUIRED)
add_executable(bitmap_decode_bench ${CMAKE_CURRENT_LIST_DIR}/bitmap_decode_bench.cpp)
velmor_warnings(bitmap_decode_bench)
target_link_libraries(bitmap_decode_bench PRIVATE vorlak platform_testing bitmap_writer benchmark::benchmark ZLIB::ZLIB)
