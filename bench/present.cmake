# Presenting windows: the layer's frame conversion and in-place scrolls
# against the per-pixel and copy-first ways. It reaches the layer's own
# internals, so it links the layer's objects rather than the shared layer
# (and none of the engine).
add_executable(present_bench ${CMAKE_CURRENT_LIST_DIR}/present_bench.cpp)
velmor_warnings(present_bench)
target_include_directories(present_bench PRIVATE ${PROJECT_SOURCE_DIR}/platform)
target_link_libraries(present_bench PRIVATE platform_objects platform_sdl PkgConfig::SDL2 PkgConfig::FREETYPE
  PkgConfig::FONTCONFIG PkgConfig::FLUIDSYNTH benchmark::benchmark)
set_target_properties(present_bench PROPERTIES VELMOR_OWN_LAYER TRUE)
