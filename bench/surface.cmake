# Surface ports: copies between offscreen ports against memcpy.
add_executable(surface_port_bench ${CMAKE_CURRENT_LIST_DIR}/surface_port_bench.cpp)
velmor_warnings(surface_port_bench)
target_link_libraries(surface_port_bench PRIVATE vorlak platform_testing benchmark::benchmark)
