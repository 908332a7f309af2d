# The framework's message queue against std::priority_queue, and its timer
# against std::multimap.
foreach(bench message_queue_bench timer_bench)
  add_executable(${bench} ${bench}.cpp)
  velmor_warnings(${bench})
  target_link_libraries(${bench} PRIVATE framework benchmark::benchmark)
endforeach()
target_link_libraries(timer_bench PRIVATE platform_testing)

# The frame window: an idle run-loop pass against an empty SDL_PollEvent, and
# a full page redraw against memcpy of the frame.
add_executable(frame_window_bench frame_window_bench.cpp)
velmor_warnings(frame_window_bench)
target_link_libraries(frame_window_bench PRIVATE framework platform_testing PkgConfig::SDL2 benchmark::benchmark)
