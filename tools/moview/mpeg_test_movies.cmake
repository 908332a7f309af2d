# MPEG-1 system streams whose pictures and sound really decode, made while
# the tests are built: moview writes its test pictures, ffmpeg (a build-time
# tool for test data only; nothing of ours runs it) encodes them as MPEG-1
# video and a tone as MPEG-1 Layer II audio, and moview puts both into one
# system stream. The elementary streams stay beside each movie, for the
# tests that compare with them, and so does ffmpeg's own decode of the
# system stream: its pictures (24-bit RGB, top row first, picture after
# picture, "<name>.decoded.rgb") and its sound (16-bit little-endian stereo,
# "<name>.decoded.pcm").
find_program(VELMOR_FFMPEG ffmpeg REQUIRED)
# The targets that read them name this folder too.
set(MPEG_TEST_MOVIE_DIR ${CMAKE_BINARY_DIR}/test_movies/mpeg)
set(MPEG_TEST_MOVIES)

# mpeg_test_movie(name width height pictures rate tone_hz)
function(mpeg_test_movie name width height pictures rate tone)
  set(base ${MPEG_TEST_MOVIE_DIR}/${name})
  math(EXPR ms "${pictures} * 1000 / ${rate}")
  add_custom_command(OUTPUT ${base}.mpg ${base}.m1v ${base}.mp2 ${base}.decoded.rgb ${base}.decoded.pcm
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MPEG_TEST_MOVIE_DIR}
    COMMAND $<TARGET_FILE:moview> pictures ${base}.rgb --frames ${pictures} --size ${width}x${height}
    COMMAND ${VELMOR_FFMPEG} -nostdin -loglevel error -y -f rawvideo -pix_fmt rgb24
            -video_size ${width}x${height} -framerate ${rate} -i ${base}.rgb
            -c:v mpeg1video -q:v 2 -bf 0 -g 12 -flags:v +bitexact -f mpeg1video ${base}.m1v
    COMMAND ${VELMOR_FFMPEG} -nostdin -loglevel error -y -f lavfi
            -i sine=frequency=${tone}:sample_rate=44100:duration=${ms}ms
            -ac 2 -c:a mp2 -b:a 192k -flags:a +bitexact -f mp2 ${base}.mp2
    COMMAND $<TARGET_FILE:moview> mpeg ${base}.mpg --video-es ${base}.m1v --audio-es ${base}.mp2
    COMMAND ${VELMOR_FFMPEG} -nostdin -loglevel error -y -i ${base}.mpg -an -f rawvideo -pix_fmt rgb24
            ${base}.decoded.rgb
    COMMAND ${VELMOR_FFMPEG} -nostdin -loglevel error -y -i ${base}.mpg -vn -f s16le -c:a pcm_s16le
            ${base}.decoded.pcm
    COMMAND ${CMAKE_COMMAND} -E rm -f ${base}.rgb
    DEPENDS moview
    COMMENT "Encoding the MPEG test movie ${name}"
    VERBATIM)
  set(MPEG_TEST_MOVIES ${MPEG_TEST_MOVIES} ${base}.mpg PARENT_SCOPE)
endfunction()

mpeg_test_movie(tone 160 120 50 25 1000)
mpeg_test_movie(second 96 64 50 25 440)
mpeg_test_movie(sif 352 240 100 25 440)
mpeg_test_movie(wide 608 392 50 25 440)
mpeg_test_movie(narrow 90 62 10 25 440)

# A picture stream alone with bidirectional pictures, two between reference
# pictures, in open groups of twelve (the movie writer muxes none of it):
# "<name>.m1v" only.
function(mpeg_test_bidirectional_video name width height pictures rate)
  set(base ${MPEG_TEST_MOVIE_DIR}/${name})
  add_custom_command(OUTPUT ${base}.m1v
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MPEG_TEST_MOVIE_DIR}
    COMMAND $<TARGET_FILE:moview> pictures ${base}.rgb --frames ${pictures} --size ${width}x${height}
    COMMAND ${VELMOR_FFMPEG} -nostdin -loglevel error -y -f rawvideo -pix_fmt rgb24
            -video_size ${width}x${height} -framerate ${rate} -i ${base}.rgb
            -c:v mpeg1video -q:v 2 -bf 2 -g 12 -sc_threshold 1000000000 -flags:v +bitexact -f mpeg1video ${base}.m1v
    COMMAND ${CMAKE_COMMAND} -E rm -f ${base}.rgb
    DEPENDS moview
    COMMENT "Encoding the MPEG test picture stream ${name}"
    VERBATIM)
  set(MPEG_TEST_MOVIES ${MPEG_TEST_MOVIES} ${base}.m1v PARENT_SCOPE)
endfunction()

mpeg_test_bidirectional_video(bidirectional 160 120 50 25)
add_custom_target(mpeg_test_movies DEPENDS ${MPEG_TEST_MOVIES})
