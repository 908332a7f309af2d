# The software mixer against SDL's mixing of the same number of channels.
add_executable(mixer_bench mixer_bench.cpp)
velmor_warnings(mixer_bench)
target_link_libraries(mixer_bench PRIVATE vorlak benchmark::benchmark PkgConfig::SDL2)
