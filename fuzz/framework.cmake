# Object-tree (tMFO) resources read through the framework's object stream.
# Seeds are made by tools/mfow from the descriptions in tools/mfow/samples.
velmor_fuzzer(object_stream_fuzz
  SOURCES object_stream_fuzz.cpp
  LIBS framework
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/object_stream)

# The tPAL palettes of window items.
velmor_fuzzer(item_palette_fuzz
  SOURCES item_palette_fuzz.cpp
  LIBS framework
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/item_palette)

# "name:value|name:value" lists, as settings texts carry them.
velmor_fuzzer(name_value_fuzz
  SOURCES name_value_fuzz.cpp
  LIBS framework
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/name_value)
