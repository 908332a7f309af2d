list(APPEND VORLAK_SOURCES
  audio/midi/midi_map.cpp
  audio/midi/midi_object.cpp
  audio/midi/midi_sequencer.cpp
  audio/midi/midi_targets.cpp
)
list(APPEND VORLAK_TESTS
  audio/midi/midi_map_test.cpp
  audio/midi/midi_object_test.cpp
  audio/midi/midi_sequencer_test.cpp
  audio/midi/midi_synth_playback_test.cpp
)
