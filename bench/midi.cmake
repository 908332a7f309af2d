# MIDI and music: the sequencer walking a dense track against a plain loop
# over the same messages, and the music event ring under load (pending
# words moved into the ring and sent from it) against copying the words.
add_executable(midi_bench ${CMAKE_CURRENT_LIST_DIR}/midi_bench.cpp)
velmor_warnings(midi_bench)
target_link_libraries(midi_bench PRIVATE vorlak sound_writer benchmark::benchmark)

add_executable(music_ring_bench ${CMAKE_CURRENT_LIST_DIR}/music_ring_bench.cpp)
velmor_warnings(music_ring_bench)
target_link_libraries(music_ring_bench PRIVATE cincore_objects platform_testing benchmark::benchmark)
