# The sprite medium's readers of movie data: atom containers as sprite
# samples hold them, and sprite samples shown in a world. The seeds are
# sprite samples the movie writer made.
velmor_fuzzer(atom_container_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/atom_container_fuzz.cpp
  LIBS cincore_objects
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/atom_container)

velmor_fuzzer(sprite_sample_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sprite_sample_fuzz.cpp
  LIBS cincore_objects
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/sprite_sample)
