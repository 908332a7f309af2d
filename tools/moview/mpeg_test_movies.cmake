# MPEG-1 system streams whose pictures and sound really decode, made while
# the tests are built: moview writes its test pictures, ffmpeg (a build-time
# tool for test data only; nothing of ours runs it) encodes them as MPEG-1
# video and a tone as MPEG-1 Layer II audio, and moview puts both into one
# system stream. The elementary streams stay beside each movie, for the
# tests that compare with them, and so does ffmpeg's own decode of the
# system stream: its pictures (24-bit RGB, top row first, picture after
# picture, "<name>.decoded.rgb") and its sound (16-bit little-endian stereo,
# "<name>.decoded.pcm"). write_mpeg_test_movie.cmake writes each; every
# picture has one slice per row of macroblocks, and the files are the same
# on every machine (the tests below encode each again with other thread
# counts and compare).
find_program(VELMOR_FFMPEG ffmpeg REQUIRED)
# The targets that read them name this folder too.
set(MPEG_TEST_MOVIE_DIR ${CMAKE_BINARY_DIR}/test_movies/mpeg)
set(MPEG_TEST_MOVIES)
set(mpeg_test_movie_writer ${CMAKE_CURRENT_LIST_DIR}/write_mpeg_test_movie.cmake)

# mpeg_test_movie(name width height pictures rate TONE hz | BIDIRECTIONAL)
function(mpeg_test_movie name width height pictures rate)
  cmake_parse_arguments(ARG "BIDIRECTIONAL" "TONE" "" ${ARGN})
  set(base ${MPEG_TEST_MOVIE_DIR}/${name})
  set(writer ${CMAKE_COMMAND} -DMOVIEW=$<TARGET_FILE:moview> -DFFMPEG=${VELMOR_FFMPEG} -DWIDTH=${width}
      -DHEIGHT=${height} -DPICTURES=${pictures} -DRATE=${rate})
  if(ARG_BIDIRECTIONAL)
    list(APPEND writer -DBIDIRECTIONAL=ON)
    set(outputs ${base}.m1v)
    set(kind "picture stream")
  else()
    list(APPEND writer -DTONE=${ARG_TONE})
    set(outputs ${base}.mpg ${base}.m1v ${base}.mp2 ${base}.decoded.rgb ${base}.decoded.pcm)
    set(kind "movie")
  endif()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${writer} -DBASE=${base} -DTHREADS=1 -P ${mpeg_test_movie_writer}
    DEPENDS moview ${mpeg_test_movie_writer}
    COMMENT "Encoding the MPEG test ${kind} ${name}"
    VERBATIM)
  list(GET outputs 0 main)
  set(MPEG_TEST_MOVIES ${MPEG_TEST_MOVIES} ${main} PARENT_SCOPE)
  if(VELMOR_TESTS)
    # The thread counts of other machines make the same files.
    foreach(threads 2 8)
      set(test mpeg_test_movie_${name}_same_with_${threads}_threads)
      add_test(NAME ${test}
        COMMAND ${writer} -DBASE=${CMAKE_CURRENT_BINARY_DIR}/${test}/${name} -DTHREADS=${threads}
                -DSAME_AS=${base} -P ${mpeg_test_movie_writer})
    endforeach()
  endif()
endfunction()

mpeg_test_movie(tone 160 120 50 25 TONE 1000)
mpeg_test_movie(second 96 64 50 25 TONE 440)
mpeg_test_movie(sif 352 240 100 25 TONE 440)
mpeg_test_movie(wide 608 392 50 25 TONE 440)
mpeg_test_movie(narrow 90 62 10 25 TONE 440)
# A picture stream alone with bidirectional pictures (the movie writer
# muxes none of it).
mpeg_test_movie(bidirectional 160 120 50 25 BIDIRECTIONAL)
add_custom_target(mpeg_test_movies DEPENDS ${MPEG_TEST_MOVIES})
