# A call through the component registry's entry against a direct call of the
# component's entry.
add_executable(registry_bench ${CMAKE_CURRENT_LIST_DIR}/registry_bench.cpp)
velmor_warnings(registry_bench)
target_link_libraries(registry_bench PRIVATE cinreg_objects benchmark::benchmark)

# An instance lookup under the instance table's lock against one without it.
add_executable(instance_lookup_bench ${CMAKE_CURRENT_LIST_DIR}/instance_lookup_bench.cpp)
velmor_warnings(instance_lookup_bench)
target_link_libraries(instance_lookup_bench PRIVATE cinreg_objects benchmark::benchmark)
