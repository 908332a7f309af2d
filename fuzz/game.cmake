# The game engine's readers of card data: card, hotspot and list records
# with the remap, command lists (read and run), and name lists. Seeds are
# made by tools/worldw ("worldw dump").
velmor_fuzzer(game_card_fuzz
  SOURCES game_card_fuzz.cpp
  LIBS game_engine
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/game_card)

velmor_fuzzer(game_script_fuzz
  SOURCES game_script_fuzz.cpp
  LIBS game_engine
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/game_script)

velmor_fuzzer(game_names_fuzz
  SOURCES game_names_fuzz.cpp
  LIBS game_engine
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/game_names)
