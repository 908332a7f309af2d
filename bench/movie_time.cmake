# The movie library's sample search against std::upper_bound over the
# same times, and the scheduler's arming of its timer against the bare
# multimedia-timer calls.
add_executable(movie_time_bench ${CMAKE_CURRENT_LIST_DIR}/movie_time_bench.cpp)
velmor_warnings(movie_time_bench)
target_link_libraries(movie_time_bench PRIVATE cincore_objects benchmark::benchmark)
