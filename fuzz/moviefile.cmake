# The movie library core's readers of movie files: movie-atom files with
# their sample tables, AVI files and MPEG-1 system streams. The seeds are
# made by the movie writer (tools/moview) and by ffmpeg (raw video).
#
# The movie-atom and AVI targets also play what they open through the
# library's API, with the registry's code linked in and the file data
# handler and image decompressor component files it finds beside them,
# built by the same build with the same instrumentation.
velmor_fuzzer(movie_file_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/movie_file_fuzz.cpp ${CMAKE_CURRENT_LIST_DIR}/sound_playing.cpp
          ${CMAKE_CURRENT_LIST_DIR}/movie_playing.cpp
  LIBS cincore_objects cinreg_objects movielib_imaging platform_testing
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/movie_file)

velmor_fuzzer(avi_file_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/avi_file_fuzz.cpp ${CMAKE_CURRENT_LIST_DIR}/sound_playing.cpp
          ${CMAKE_CURRENT_LIST_DIR}/movie_playing.cpp
  LIBS cincore_objects cinreg_objects platform_testing
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/avi_file)

foreach(target movie_file_fuzz movie_file_fuzz_corpus avi_file_fuzz avi_file_fuzz_corpus)
  if(TARGET ${target})
    velmor_build_paths(${target} CINFILE_COMPONENT $<TARGET_FILE:cinfile> RAWDCMP_COMPONENT $<TARGET_FILE:rawdcmp>
      BLITDCMP_COMPONENT $<TARGET_FILE:blitdcmp> JPEGDCMP_COMPONENT $<TARGET_FILE:jpegdcmp>)
    add_dependencies(${target} cinfile rawdcmp blitdcmp jpegdcmp)
  endif()
endforeach()

velmor_fuzzer(mpeg_stream_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mpeg_stream_fuzz.cpp
  LIBS cincore_moviefile
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/mpeg_stream)

velmor_fuzzer(movie_sound_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/movie_sound_fuzz.cpp
  LIBS cincore_moviefile cincore_sound_kernels
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/movie_sound)
