# The text medium's highlight of a 640 x 480 frame against memcpy of the
# frame, and its search through 10,000 samples against memmem.
add_executable(text_media_bench ${CMAKE_CURRENT_LIST_DIR}/text_media_bench.cpp)
velmor_warnings(text_media_bench)
target_link_libraries(text_media_bench PRIVATE cincore_objects benchmark::benchmark)
