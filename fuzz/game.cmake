# The game engine's readers of outside data: card, hotspot and list records
# with the remap, command lists (read and run), name lists (seeds made by
# tools/worldw, "worldw dump"), and the VARS records of saved games.
velmor_fuzzer(game_card_fuzz
  SOURCES game_card_fuzz.cpp
  LIBS game_engine
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/game_card)

velmor_fuzzer(game_script_fuzz
  SOURCES game_script_fuzz.cpp
  LIBS game_engine platform_testing
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/game_script)

velmor_fuzzer(game_names_fuzz
  SOURCES game_names_fuzz.cpp
  LIBS game_engine
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/game_names)

velmor_fuzzer(game_vars_fuzz
  SOURCES game_vars_fuzz.cpp
  LIBS game_engine
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/game_vars)

# Card pictures in the card compression (seeds written by tools/worldw).
velmor_fuzzer(card_bitmap_fuzz
  SOURCES card_bitmap_fuzz.cpp
  LIBS game_presentation
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/card_bitmap)

# ZIPS records of saved games.
velmor_fuzzer(game_zips_fuzz
  SOURCES game_zips_fuzz.cpp
  LIBS game_cluster
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/game_zips)

# SFXE water records (seeds written by tools/worldw, "worldw dump") drawn as
# waves and ripples, and ambient sprite sets with their random numbers.
velmor_fuzzer(water_sprites_fuzz
  SOURCES water_sprites_fuzz.cpp
  LIBS game_presentation
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/water_sprites)

# Saved games as whole files: the archive and its VERS, VARS, NAME and ZIPS
# (seeds: saved games written by the game, and damaged copies).
velmor_fuzzer(saved_game_fuzz
  SOURCES saved_game_fuzz.cpp
  LIBS game_cluster
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/saved_game)

# The contents file: sets opened, looked through and closed over a program
# folder and a disc in a CD-ROM drive.
velmor_fuzzer(contents_file_fuzz
  SOURCES contents_file_fuzz.cpp
  LIBS game_engine platform_testing
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/contents_file)
