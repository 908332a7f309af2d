# mfow: a description becomes a resource that starts with the object-tree
# header and goes into an archive and out again unchanged; a wrong
# description stops the tool with exit code 2 and writes nothing.
# Run with -DMFOW=<tool> -DVLK=<archive tool> -DWORK=<scratch dir>.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/tree.txt "version 2\nword 0 640\nobject 4 10 0  # a window item\nflags 0x10000 0x10000\nname Play|Subclass:PlayButton\nshort 10 20 110 40 0 131 0 100\n")
file(WRITE ${WORK}/bad.txt "version 2\nflags 1 1\n")

function(run tool expect_rc)
  execute_process(COMMAND ${tool} ${ARGN} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL expect_rc)
    message(FATAL_ERROR "${tool} ${ARGN}: exit ${rc}, expected ${expect_rc}")
  endif()
endfunction()

run(${MFOW} 0 ${WORK}/tree.txt ${WORK}/tree.tmfo)
file(READ ${WORK}/tree.tmfo head LIMIT 8 HEX)
if(NOT head STREQUAL "744d464f00000002")
  message(FATAL_ERROR "tree.tmfo starts ${head}")
endif()

run(${VLK} 0 create ${WORK}/trees.vlk)
run(${VLK} 0 add ${WORK}/trees.vlk tMFO 1000 ${WORK}/tree.tmfo)
run(${VLK} 0 extract ${WORK}/trees.vlk tMFO 1000 ${WORK}/back.tmfo)
file(SHA256 ${WORK}/tree.tmfo written)
file(SHA256 ${WORK}/back.tmfo extracted)
if(NOT written STREQUAL extracted)
  message(FATAL_ERROR "the resource changed on its way through the archive")
endif()

run(${MFOW} 2 ${WORK}/bad.txt ${WORK}/bad.tmfo)
run(${MFOW} 2 ${WORK}/missing.txt ${WORK}/missing.tmfo)
run(${MFOW} 2 ${WORK}/tree.txt)
foreach(name bad missing)
  if(EXISTS ${WORK}/${name}.tmfo)
    message(FATAL_ERROR "${name}.tmfo was written")
  endif()
endforeach()
