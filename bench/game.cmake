# The game engine's script interpreter against a plain switch loop, and its
# name lookup against std::lower_bound.
add_executable(script_run_bench script_run_bench.cpp)
velmor_warnings(script_run_bench)
target_link_libraries(script_run_bench PRIVATE game_engine benchmark::benchmark)

add_executable(name_find_bench name_find_bench.cpp)
velmor_warnings(name_find_bench)
target_link_libraries(name_find_bench PRIVATE game_engine world_writer benchmark::benchmark)

# The card compression's expander against memcpy and zlib's inflate.
find_package(ZLIB REQUIRED)
add_executable(card_decode_bench card_decode_bench.cpp)
velmor_warnings(card_decode_bench)
target_link_libraries(card_decode_bench PRIVATE game_presentation world_writer benchmark::benchmark ZLIB::ZLIB)

# A card change in the program on the sample world, from click to presented
# frame. It runs in the program's folder, beside the world.
add_executable(card_change_bench card_change_bench.cpp)
velmor_warnings(card_change_bench)
target_link_libraries(card_change_bench PRIVATE game_controller platform_testing benchmark::benchmark)
set_target_properties(card_change_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELMOR_GAME_DIR})
add_dependencies(card_change_bench sample_world platform cincore cinreg)

# The program's start to its entry card on the sample world, against the
# engine managers' start alone. It runs in the program's folder.
add_executable(startup_bench startup_bench.cpp)
velmor_warnings(startup_bench)
target_link_libraries(startup_bench PRIVATE game_controller platform_testing benchmark::benchmark)
set_target_properties(startup_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELMOR_GAME_DIR})
add_dependencies(startup_bench sample_world platform cincore cinreg)

# The run loop's cost on a still card and the game's tick period, on the real
# clock, against the loop spinning. It runs in the program's folder.
add_executable(idle_cpu_bench idle_cpu_bench.cpp)
velmor_warnings(idle_cpu_bench)
target_link_libraries(idle_cpu_bench PRIVATE game_controller benchmark::benchmark)
set_target_properties(idle_cpu_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELMOR_GAME_DIR})
add_dependencies(idle_cpu_bench sample_world platform cincore cinreg)

# One frame of each transition family against memcpy of the view, and the
# stepped cross-fade's vector form against its plain one.
add_executable(effects_bench effects_bench.cpp)
velmor_warnings(effects_bench)
target_link_libraries(effects_bench PRIVATE game_presentation platform_testing benchmark::benchmark)

# A full transition on the frame window with the desktop presenting once per
# refresh: frames drawn against frames shown, against the display alone.
add_executable(transition_frames_bench transition_frames_bench.cpp)
velmor_warnings(transition_frames_bench)
target_link_libraries(transition_frames_bench PRIVATE game_presentation framework platform_testing benchmark::benchmark)

# The game sound thread's ramp pass with sixteen sounds playing, against a
# pass with nothing to ramp, on the null sound device.
add_executable(sound_ramp_bench sound_ramp_bench.cpp)
velmor_warnings(sound_ramp_bench)
target_link_libraries(sound_ramp_bench PRIVATE game_engine world_writer platform_testing benchmark::benchmark)
