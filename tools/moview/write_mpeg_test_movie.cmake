# Writes one MPEG test movie (see mpeg_test_movies.cmake):
#   cmake -DMOVIEW=<tool> -DFFMPEG=<ffmpeg> -DBASE=<folder/name> -DWIDTH=w -DHEIGHT=h
#         -DPICTURES=n -DRATE=n -DTHREADS=n [-DTONE=hz | -DBIDIRECTIONAL=ON]
#         [-DSAME_AS=<folder/name>] -P write_mpeg_test_movie.cmake
# With TONE: the system stream "<name>.mpg" of the pictures and the tone, its
# elementary streams and ffmpeg's decode of it. With BIDIRECTIONAL: the
# picture stream "<name>.m1v" alone, two bidirectional pictures between
# reference pictures, in open groups of twelve.
#
# ffmpeg's MPEG-1 encoder cuts each picture into one slice per thread it
# runs, and left to itself it runs as many as the machine has cores: the
# same pictures then made other streams on other machines, and the tests
# that take slices away met another layout. Each picture here has one
# slice per row of macroblocks whatever THREADS is, so the files are the
# same byte for byte on every machine.
#
# With SAME_AS, the files written are compared with the files of that
# movie, made with another thread count, and removed when they match.
cmake_minimum_required(VERSION 3.25)

foreach(required MOVIEW FFMPEG BASE WIDTH HEIGHT PICTURES RATE THREADS)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "write_mpeg_test_movie.cmake needs -D${required}=")
  endif()
endforeach()

get_filename_component(folder ${BASE} DIRECTORY)
file(MAKE_DIRECTORY ${folder})

function(run)
  execute_process(COMMAND ${ARGN} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

set(ffmpeg ${FFMPEG} -nostdin -loglevel error -y)
math(EXPR macroblock_rows "(${HEIGHT} + 15) / 16")
set(picture_coding -threads ${THREADS} -slices ${macroblock_rows} -c:v mpeg1video -q:v 2 -g 12 -flags:v +bitexact)
if(BIDIRECTIONAL)
  list(APPEND picture_coding -bf 2 -sc_threshold 1000000000)
  set(written ${BASE}.m1v)
else()
  list(APPEND picture_coding -bf 0)
  set(written ${BASE}.mpg ${BASE}.m1v ${BASE}.mp2 ${BASE}.decoded.rgb ${BASE}.decoded.pcm)
endif()

run(${MOVIEW} pictures ${BASE}.rgb --frames ${PICTURES} --size ${WIDTH}x${HEIGHT})
run(${ffmpeg} -f rawvideo -pix_fmt rgb24 -video_size ${WIDTH}x${HEIGHT} -framerate ${RATE} -i ${BASE}.rgb
    ${picture_coding} -f mpeg1video ${BASE}.m1v)
file(REMOVE ${BASE}.rgb)
if(NOT BIDIRECTIONAL)
  math(EXPR ms "${PICTURES} * 1000 / ${RATE}")
  run(${ffmpeg} -f lavfi -i sine=frequency=${TONE}:sample_rate=44100:duration=${ms}ms
      -threads ${THREADS} -ac 2 -c:a mp2 -b:a 192k -flags:a +bitexact -f mp2 ${BASE}.mp2)
  run(${MOVIEW} mpeg ${BASE}.mpg --video-es ${BASE}.m1v --audio-es ${BASE}.mp2)
  run(${ffmpeg} -threads ${THREADS} -i ${BASE}.mpg -an -f rawvideo -pix_fmt rgb24 ${BASE}.decoded.rgb)
  run(${ffmpeg} -threads ${THREADS} -i ${BASE}.mpg -vn -f s16le -c:a pcm_s16le ${BASE}.decoded.pcm)
endif()

if(DEFINED SAME_AS)
  set(differing)
  foreach(file ${written})
    string(REPLACE "${BASE}" "${SAME_AS}" same ${file})
    file(SHA256 ${file} ours)
    file(SHA256 ${same} theirs)
    if(NOT ours STREQUAL theirs)
      list(APPEND differing ${file})
    endif()
  endforeach()
  if(differing)
    message(FATAL_ERROR "with ${THREADS} threads, these differ from ${SAME_AS}: ${differing}")
  endif()
  file(REMOVE ${written})
endif()
