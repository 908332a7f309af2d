list(APPEND PLATFORM_SOURCES
  audio/audio_output.cpp
  audio/null_audio_output.cpp
)
