# The framework's message queue against std::priority_queue, and its timer
# against std::multimap.
foreach(bench message_queue_bench timer_bench)
  add_executable(${bench} ${bench}.cpp)
  velmor_warnings(${bench})
  target_link_libraries(${bench} PRIVATE framework benchmark::benchmark)
endforeach()
target_link_libraries(timer_bench PRIVATE platform_testing)
