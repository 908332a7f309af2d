# The movie library: a call through the program's binding and the library's
# entry against a direct call, and its byte swapping against the compiler's.
add_executable(cincore_bench ${CMAKE_CURRENT_LIST_DIR}/cincore_bench.cpp)
velmor_warnings(cincore_bench)
target_link_libraries(cincore_bench PRIVATE vorlak cincore_math benchmark::benchmark)
add_dependencies(cincore_bench cincore cinreg)
