# Drives the vlk tool: make an archive, add resources, list them, take them
# out again and compare the bytes; bad input ends with exit code 2.
# Run with -DVLK=<tool> -DWORK=<scratch folder>.

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(ARCHIVE "${WORK}/test.vlk")

# vlk(<expected exit code> <output variable> args...)
function(vlk expected output)
  execute_process(COMMAND "${VLK}" ${ARGN} WORKING_DIRECTORY "${WORK}"
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL expected)
    message(FATAL_ERROR "vlk ${ARGN}: exit ${code}, expected ${expected}\n${out}${err}")
  endif()
  if(expected EQUAL 2 AND err STREQUAL "")
    message(FATAL_ERROR "vlk ${ARGN}: no message for bad input")
  endif()
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

function(expect_same a b)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${a}" "${b}" RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${a} and ${b} differ")
  endif()
endfunction()

# Binary data: the tool's own program file (every byte value, zeros too).
configure_file("${VLK}" "${WORK}/all.bin" COPYONLY)
file(SIZE "${WORK}/all.bin" binary_size)
file(WRITE "${WORK}/note.txt" "a door that creaks\n")

vlk(0 out create "${ARCHIVE}")
vlk(2 out create "${ARCHIVE}")  # exists
vlk(0 out add "${ARCHIVE}" tBMP 128 "${WORK}/all.bin" --name Door --flags purgeable,preload)
vlk(0 out add test.vlk tWAV 7 note.txt)  # relative to the current directory
# A command that fails leaves the archive exactly as it was, even when part
# of it had gone through.
configure_file("${ARCHIVE}" "${WORK}/before.vlk" COPYONLY)
vlk(2 out add "${ARCHIVE}" tBMP 128 "${WORK}/note.txt")  # id taken
expect_same("${ARCHIVE}" "${WORK}/before.vlk")
vlk(2 out add "${ARCHIVE}" tBMP 60 "${WORK}/note.txt" --name Twice tBMP 61 "${WORK}/note.txt" --name twice)
expect_same("${ARCHIVE}" "${WORK}/before.vlk")
vlk(2 out add "${ARCHIVE}" tBMP 62 "${WORK}/note.txt" tBMP 63 "${WORK}/missing.bin")
expect_same("${ARCHIVE}" "${WORK}/before.vlk")
vlk(2 out remove "${ARCHIVE}" tBMP 64)
expect_same("${ARCHIVE}" "${WORK}/before.vlk")
if(EXISTS "${ARCHIVE}.new")
  message(FATAL_ERROR "a failed command left its copy behind")
endif()

# Several resources in one run.
vlk(0 out add "${ARCHIVE}" tBMP 5 "${WORK}/note.txt" --name Spare tDAT 1 "${WORK}/note.txt" tDAT 2 "${WORK}/all.bin" --flags purgeable)
vlk(0 out remove "${ARCHIVE}" tDAT 1)
vlk(0 out remove "${ARCHIVE}" tDAT 2)

vlk(0 listing list "${ARCHIVE}")
foreach(line "tBMP\t5\tSpare\t19\t-" "tBMP\t128\tDoor\t${binary_size}\tpreload,purgeable" "tWAV\t7\t-\t19\t-")
  string(FIND "${listing}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "listing lacks \"${line}\":\n${listing}")
  endif()
endforeach()

vlk(0 out extract "${ARCHIVE}" tBMP 128 "${WORK}/out1.bin")
expect_same("${WORK}/all.bin" "${WORK}/out1.bin")
vlk(0 out extract "${ARCHIVE}" tBMP door "${WORK}/out2.bin")
expect_same("${WORK}/all.bin" "${WORK}/out2.bin")
vlk(0 out extract "${ARCHIVE}" tWAV 7 "${WORK}/out3.txt")
expect_same("${WORK}/note.txt" "${WORK}/out3.txt")

vlk(0 out remove "${ARCHIVE}" tBMP 5)
vlk(2 out remove "${ARCHIVE}" tBMP 5)
vlk(0 out compact "${ARCHIVE}")
vlk(0 listing list "${ARCHIVE}")
string(FIND "${listing}" "Spare" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "removed resource still listed:\n${listing}")
endif()
vlk(0 out extract "${ARCHIVE}" tBMP 128 "${WORK}/out4.bin")
expect_same("${WORK}/all.bin" "${WORK}/out4.bin")

# Bad input.
vlk(2 out)
vlk(2 out frobnicate "${ARCHIVE}")
vlk(2 out list "${WORK}/note.txt")               # not an archive
vlk(2 out list "${WORK}/missing.vlk")
vlk(2 out add "${ARCHIVE}" tBM 1 "${WORK}/note.txt")
vlk(2 out add "${ARCHIVE}" tBMP 65536 "${WORK}/note.txt")
vlk(2 out add "${ARCHIVE}" tBMP 9 "${WORK}/note.txt" --flags shiny)
vlk(2 out add "${ARCHIVE}" tBMP 9 "${WORK}/missing.bin")
vlk(2 out extract "${ARCHIVE}" tBMP 999 "${WORK}/x")
vlk(2 out extract "${ARCHIVE}" tBMP 128)
