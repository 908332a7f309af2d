# moview: each kind starts with its own signature; bad arguments stop the
# tool with exit code 2 and write nothing.
# Run with -DMOVIEW=<tool> -DWORK=<scratch dir>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run expect_rc)
  execute_process(COMMAND ${MOVIEW} ${ARGN} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL expect_rc)
    message(FATAL_ERROR "moview ${ARGN}: exit ${rc}, expected ${expect_rc}")
  endif()
endfunction()

function(expect_head out offset hex)
  string(LENGTH "${hex}" length)
  math(EXPR bytes "${length} / 2")
  file(READ ${out} head OFFSET ${offset} LIMIT ${bytes} HEX)
  if(NOT head STREQUAL "${hex}")
    message(FATAL_ERROR "${out} has ${head} at ${offset}, expected ${hex}")
  endif()
endfunction()

run(0 moov ${WORK}/a.mov --frames 4 --size 16x8 --sound 8000 --bits 16 --title T)
expect_head(${WORK}/a.mov 4 6d646174)  # mdat
run(0 moov ${WORK}/b.mov --moov-first --leading 10 --palette)
run(0 moov ${WORK}/c.mov --no-video --sound 22050 --channels 2 --ima4)
expect_head(${WORK}/c.mov 4 6d646174)  # mdat
expect_head(${WORK}/b.mov 14 6d6f6f76)  # moov
run(0 avi ${WORK}/a.avi --sound 11025 --channels 2)
expect_head(${WORK}/a.avi 0 52494646)  # RIFF
run(0 sprite ${WORK}/s.mov --frames 2)
expect_head(${WORK}/s.mov 4 6d646174)  # mdat
expect_head(${WORK}/a.avi 8 41564920)  # AVI
run(0 mpeg ${WORK}/a.mpg --sound 44100)
expect_head(${WORK}/a.mpg 0 000001ba)

run(2 moov ${WORK}/bad1.mov --frames 0)
run(2 avi ${WORK}/bad2.avi --bits 12)
run(2 mpeg ${WORK}/bad3.mpg --no-video)
run(2 moov ${WORK}/bad4.mov --size 16)
run(2 moov ${WORK}/bad5.mov --bogus 1)
foreach(n 1 2 3 4 5)
  foreach(ext mov avi mpg)
    if(EXISTS ${WORK}/bad${n}.${ext})
      message(FATAL_ERROR "bad${n}.${ext} was written")
    endif()
  endforeach()
endforeach()
