# MPEG audio decoding against libmpg123 on the same streams: a Layer II
# fixture made by twolame at build time and a Layer I stream from our writer.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MPG123 IMPORTED_TARGET libmpg123)
if(MPG123_FOUND)
  add_executable(mpeg_audio_bench mpeg_audio_bench.cpp)
  velmor_warnings(mpeg_audio_bench)
  target_link_libraries(mpeg_audio_bench PRIVATE vorlak mpeg_audio_writer PkgConfig::MPG123 benchmark::benchmark)
  target_compile_definitions(mpeg_audio_bench PRIVATE
    MPEG_AUDIO_FIXTURE_DIR="${CMAKE_BINARY_DIR}/tools/mpa/fixtures")
  add_dependencies(mpeg_audio_bench mpeg_audio_fixtures)
endif()
