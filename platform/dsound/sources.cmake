list(APPEND PLATFORM_SOURCES
  dsound/direct_sound.cpp
  dsound/dsound_exports.cpp
  dsound/file_version.cpp
  dsound/primary_buffer.cpp
  dsound/sound_buffer.cpp
)
list(APPEND PLATFORM_TESTS
  dsound/dsound_test.cpp
)
