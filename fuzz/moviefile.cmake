# The movie library core's readers of movie files: movie-atom files with
# their sample tables, AVI files and MPEG-1 system streams. The seeds are
# made by the movie writer (tools/moview).
velmor_fuzzer(movie_file_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/movie_file_fuzz.cpp ${CMAKE_CURRENT_LIST_DIR}/sound_playing.cpp
  LIBS cincore_objects movielib_imaging platform_testing
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/movie_file)

velmor_fuzzer(avi_file_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/avi_file_fuzz.cpp ${CMAKE_CURRENT_LIST_DIR}/sound_playing.cpp
  LIBS cincore_objects platform_testing
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/avi_file)

velmor_fuzzer(mpeg_stream_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mpeg_stream_fuzz.cpp
  LIBS cincore_moviefile
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/mpeg_stream)

velmor_fuzzer(movie_sound_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/movie_sound_fuzz.cpp
  LIBS cincore_moviefile cincore_sound_kernels
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/movie_sound)
