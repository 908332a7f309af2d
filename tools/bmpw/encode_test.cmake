# bmpw encode: every depth and coding the writer takes gives a record whose
# header carries the picture's size; combinations it cannot take fail.
# Run with -DBMPW=<tool> -DWORK=<scratch dir>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# 3 x 2 pixels of printable sample values, four distinct colours; the
# header carries comments, as picture tools write them.
file(WRITE ${WORK}/in.ppm "P6\n# drawn by hand\n3 2 # width and height\n#\n255\nAAABBBCCCAAADDDAAA")

function(encode depth coding expect_ok)
  set(out ${WORK}/out_${depth}_${coding}.tbmp)
  execute_process(COMMAND ${BMPW} encode ${WORK}/in.ppm ${out} --depth ${depth} --coding ${coding} ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(expect_ok)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "depth ${depth} coding ${coding} failed: ${rc}")
    endif()
    file(READ ${out} head LIMIT 4 HEX)
    if(NOT head STREQUAL "00030002")
      message(FATAL_ERROR "depth ${depth} coding ${coding}: header starts ${head}")
    endif()
  elseif(rc EQUAL 0)
    message(FATAL_ERROR "depth ${depth} coding ${coding} should fail")
  endif()
endfunction()

foreach(depth 4 8 16 24)
  encode(${depth} plain TRUE)
  encode(${depth} lz TRUE)
endforeach()
encode(8 rle TRUE)
encode(16 rle TRUE)
encode(24 rle FALSE)
encode(1 plain FALSE)  # four colours do not fit in one bit
# Pixels of a transparent colour are left out: 16-bit run-length rows only.
encode(16 rle TRUE --transparent 414141)
encode(24 plain FALSE --transparent 414141)
encode(16 rle FALSE --transparent 41414)
