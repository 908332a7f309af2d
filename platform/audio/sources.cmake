list(APPEND PLATFORM_SOURCES
  audio/audio_output.cpp
  audio/midi_synth.cpp
  audio/null_audio_output.cpp
)
