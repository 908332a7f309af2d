# The movie imaging's readers of movie and picture data: PackBits rows and
# colour tables.
velmor_fuzzer(packbits_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/packbits_fuzz.cpp
  LIBS movielib_imaging
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/packbits)

velmor_fuzzer(colour_table_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/colour_table_fuzz.cpp
  LIBS movielib_imaging
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/colour_table)

# Image descriptions and raw frames through the decompressor.
velmor_fuzzer(raw_frame_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/raw_frame_fuzz.cpp
  LIBS movielib_imaging raw_frames
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/raw_frame)

# Pictures: the opcode walk, bit-image unpacking and JPEG headers (seeds from
# tools/pictw).
velmor_fuzzer(picture_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/picture_fuzz.cpp
  LIBS movielib_imaging
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/picture)

# JPEG data through JPEGDCMP.CVC's decoding.
velmor_fuzzer(jpeg_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/jpeg_fuzz.cpp
  LIBS jpeg_frames
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/jpeg)
