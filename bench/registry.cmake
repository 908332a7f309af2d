# A call through the component registry's entry against a direct call of the
# component's entry.
add_executable(registry_bench ${CMAKE_CURRENT_LIST_DIR}/registry_bench.cpp)
velmor_warnings(registry_bench)
target_link_libraries(registry_bench PRIVATE cinreg_objects benchmark::benchmark)
