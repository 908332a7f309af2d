# Movies as another program writes them, made while the tests are built:
# ffmpeg (a build-time tool for test data only; nothing of ours runs it)
# writes raw video with PCM or IMA4 sound into movie-atom and AVI files,
# and decodes each file it wrote into the pictures (24-bit RGB, top row
# first, picture after picture) and the sound (16-bit little-endian, the
# file's channels) the tests compare the library's playback with.
# The bottom-up AVI file is one moview wrote, copied stream for stream by
# ffmpeg, which writes top-down rows itself.
find_program(VELMOR_FFMPEG ffmpeg REQUIRED)
set(OUTSIDE_TEST_MOVIE_DIR ${CMAKE_BINARY_DIR}/test_movies/outside)
set(OUTSIDE_TEST_MOVIES)

set(outside_picture_source -f lavfi -i testsrc=size=64x48:rate=10:duration=3)
set(outside_tone -f lavfi -i sine=frequency=440:sample_rate=22050:duration=3.003)

# outside_test_movie(name extension <ffmpeg arguments that write the file>)
# The files named in OUTSIDE_SOURCE, when set, are read by those arguments.
function(outside_test_movie name extension)
  set(file ${OUTSIDE_TEST_MOVIE_DIR}/${name}.${extension})
  set(base ${OUTSIDE_TEST_MOVIE_DIR}/${name})
  add_custom_command(OUTPUT ${file} ${base}.rgb ${base}.pcm
    COMMAND ${CMAKE_COMMAND} -E make_directory ${OUTSIDE_TEST_MOVIE_DIR}
    COMMAND ${VELMOR_FFMPEG} -nostdin -loglevel error -y ${ARGN} -flags +bitexact -fflags +bitexact ${file}
    COMMAND ${VELMOR_FFMPEG} -nostdin -loglevel error -y -i ${file} -an -f rawvideo -pix_fmt rgb24 ${base}.rgb
    COMMAND ${VELMOR_FFMPEG} -nostdin -loglevel error -y -i ${file} -vn -f s16le -c:a pcm_s16le ${base}.pcm
    DEPENDS moview ${OUTSIDE_SOURCE}
    COMMENT "Writing the outside test movie ${name}.${extension} with ffmpeg"
    VERBATIM)
  set(OUTSIDE_TEST_MOVIES ${OUTSIDE_TEST_MOVIES} ${file} PARENT_SCOPE)
endfunction()

# Raw 24-bit pictures with 16-bit big-endian stereo ('twos', a version-0
# sound description).
outside_test_movie(raw_twos mov ${outside_picture_source} ${outside_tone}
  -c:v rawvideo -pix_fmt rgb24 -c:a pcm_s16be -ac 2)
# Raw pictures with IMA4 stereo (a version-1 sound description).
outside_test_movie(raw_ima4 mov ${outside_picture_source} ${outside_tone}
  -c:v rawvideo -pix_fmt rgb24 -c:a adpcm_ima_qt -ac 2)
# Raw pictures with unsigned 8-bit mono ('raw ').
outside_test_movie(raw_u8 mov ${outside_picture_source} ${outside_tone}
  -c:v rawvideo -pix_fmt rgb24 -c:a pcm_u8 -ac 1)
# An AVI file of top-down device-independent rows (a negative height) and
# 16-bit PCM stereo.
outside_test_movie(top_down avi ${outside_picture_source} ${outside_tone}
  -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le -ac 2)
# An AVI file of bottom-up rows: moview's, copied by ffmpeg.
set(bottom_up_source ${OUTSIDE_TEST_MOVIE_DIR}/bottom_up_source.avi)
add_custom_command(OUTPUT ${bottom_up_source}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${OUTSIDE_TEST_MOVIE_DIR}
  COMMAND $<TARGET_FILE:moview> avi ${bottom_up_source} --frames 30 --size 64x48 --fps 10
          --sound 22050 --channels 2 --bits 16
  DEPENDS moview
  COMMENT "Writing the source of the bottom-up outside test movie"
  VERBATIM)
set(OUTSIDE_SOURCE ${bottom_up_source})
outside_test_movie(bottom_up avi -i ${bottom_up_source} -c copy)
unset(OUTSIDE_SOURCE)
add_custom_target(outside_test_movies DEPENDS ${OUTSIDE_TEST_MOVIES})
