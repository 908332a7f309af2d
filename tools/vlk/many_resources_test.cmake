# Drives the vlk tool over an archive of many named resources, added a batch
# per tool run: the listing holds every one, sampled resources come out with
# their bytes, and compaction keeps them all.
# Run with -DVLK=<tool> -DWORK=<scratch folder> [-DCOUNT=<resources>, 1000]
# [-DBATCH=<arguments per run>, 125].

if(NOT DEFINED COUNT)
  set(COUNT 1000)
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(ARCHIVE "${WORK}/many.vlk")

function(vlk output)
  execute_process(COMMAND "${VLK}" ${ARGN} WORKING_DIRECTORY "${WORK}"
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "vlk ${ARGN}: exit ${code}\n${out}${err}")
  endif()
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

# Resource i holds "resource <i>;" (i % 7 + 1) times, so sizes differ.
function(resource_text i output)
  math(EXPR repeats "${i} % 7 + 1")
  string(REPEAT "resource ${i};" ${repeats} text)
  set(${output} "${text}" PARENT_SCOPE)
endfunction()

# The listing, sorted by id within the one type, with nothing else in it.
function(expect_listing listing)
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  list(LENGTH lines count)
  if(NOT count EQUAL COUNT)
    message(FATAL_ERROR "listing has ${count} lines, expected ${COUNT}")
  endif()
  set(i 0)
  foreach(line IN LISTS lines)
    math(EXPR i "${i} + 1")
    resource_text(${i} text)
    string(LENGTH "${text}" size)
    if(NOT line STREQUAL "tDAT\t${i}\tItem${i}\t${size}\t-")
      message(FATAL_ERROR "listing line ${i} is \"${line}\"")
    endif()
  endforeach()
endfunction()

# Sampled resources, by id and by name, against the files they came from.
function(expect_samples)
  math(EXPR middle "${COUNT} / 2 + 1")
  math(EXPR last_but_one "${COUNT} - 1")
  foreach(i 1 2 ${middle} ${last_but_one} ${COUNT})
    foreach(key ${i} item${i})
      vlk(out extract "${ARCHIVE}" tDAT ${key} "${WORK}/out.bin")
      execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/in${i}.bin" "${WORK}/out.bin"
                      RESULT_VARIABLE differ)
      if(differ)
        message(FATAL_ERROR "resource tDAT ${key} came out different")
      endif()
    endforeach()
  endforeach()
endfunction()

# Added BATCH at a time, one tool run each; the last few one per run.
if(NOT DEFINED BATCH)
  set(BATCH 125)
endif()
vlk(out create "${ARCHIVE}")
set(batch)
foreach(i RANGE 1 ${COUNT})
  resource_text(${i} text)
  file(WRITE "${WORK}/in${i}.bin" "${text}")
  list(APPEND batch tDAT ${i} "${WORK}/in${i}.bin" --name Item${i})
  list(LENGTH batch length)
  math(EXPR left "${COUNT} - ${i}")
  if(length GREATER_EQUAL BATCH OR left LESS 3)
    vlk(out add "${ARCHIVE}" ${batch})
    set(batch)
  endif()
endforeach()

vlk(listing list "${ARCHIVE}")
expect_listing("${listing}")
expect_samples()

# Adds leave the tables they replace behind as unused space (up to a limit,
# past which closing compacts on its own); compaction takes it away and
# clears the header's compaction flag.
file(SIZE "${ARCHIVE}" before)
vlk(out compact "${ARCHIVE}")
file(SIZE "${ARCHIVE}" after)
file(READ "${ARCHIVE}" flag OFFSET 14 LIMIT 2 HEX)
if(after GREATER before OR NOT flag STREQUAL "0000")
  message(FATAL_ERROR "compaction left the archive at ${after} bytes (was ${before}), flag ${flag}")
endif()

vlk(again list "${ARCHIVE}")
if(NOT again STREQUAL listing)
  message(FATAL_ERROR "the listing changed with compaction:\n${again}")
endif()
expect_samples()
