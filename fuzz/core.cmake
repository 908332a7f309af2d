# The movie library core's readers of outside data: colour tables handed to
# its colour translation, and the language and switch texts of its settings.
velmor_fuzzer(core_colour_translation_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_colour_translation_fuzz.cpp
  LIBS cincore_objects
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/core_colour_translation)

# A text track's description and samples: their atoms, the highlight laid
# out on the picture and the search of the text. The seeds are made by the
# movie writer (tools/moview).
velmor_fuzzer(text_media_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_media_fuzz.cpp
  LIBS cincore_objects
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/text_media)
