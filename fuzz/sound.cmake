# Sound and music resources: the containers, and the PCM and ADPCM decoders
# over whole sounds in memory. Seeds are made by tools/sndw.
velmor_fuzzer(sound_container_fuzz
  SOURCES sound_container_fuzz.cpp
  LIBS vorlak
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/sound_container)

velmor_fuzzer(sound_decoder_fuzz
  SOURCES sound_decoder_fuzz.cpp
  LIBS vorlak
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/sound_decoder)

velmor_fuzzer(midi_sequence_fuzz
  SOURCES midi_sequence_fuzz.cpp
  LIBS vorlak
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/midi_sequence)
