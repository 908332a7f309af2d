# Compares a shared object's dynamic symbol table with its export list.
# Run with -DLIBRARY=<shared object> -DEXPORTS=<list file> -DNM=<nm>
# [-DCXXFILT=<c++filt>] [-DTEST_EXPORTS=<list file>].
#
# The list holds one symbol a line as it reads demangled ("PostMessageA",
# "platform::test_hooks::AdvanceClock(unsigned int)"); '#' starts a comment.
# Fails on every defined symbol the lists lack and every listed symbol the
# object does not define. A shared object that also exports a test
# interface keeps it on a list of its own (TEST_EXPORTS), and a test hook
# (platform::test_hooks::) on the main list fails too.

cmake_minimum_required(VERSION 3.25)

foreach(var LIBRARY EXPORTS NM)
  if(NOT ${var})
    message(FATAL_ERROR "check_exports.cmake needs -D${var}=...")
  endif()
endforeach()

execute_process(COMMAND ${NM} -D --defined-only --format=posix ${LIBRARY}
                RESULT_VARIABLE status OUTPUT_VARIABLE table ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}: ${error}")
endif()

# "name type value size" lines; the name has no spaces while mangled.
string(REPLACE "\n" ";" lines "${table}")
set(mangled)
foreach(line ${lines})
  string(REGEX MATCH "^[^ ]+" name "${line}")
  if(name)
    list(APPEND mangled ${name})
  endif()
endforeach()

# The linker's own markers of a shared object's layout are no interface.
list(REMOVE_ITEM mangled _init _fini _edata _end __bss_start)

set(exported)
if(mangled)
  if(CXXFILT)
    string(REPLACE ";" "\n" input "${mangled}")
    get_filename_component(library_name ${LIBRARY} NAME)
    set(mangled_file ${CMAKE_CURRENT_BINARY_DIR}/${library_name}.exports)
    file(WRITE ${mangled_file} "${input}\n")
    execute_process(COMMAND ${CXXFILT} INPUT_FILE ${mangled_file}
                    OUTPUT_VARIABLE demangled RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${CXXFILT} failed")
    endif()
    string(STRIP "${demangled}" demangled)
    string(REPLACE ";" "\\;" demangled "${demangled}")
    string(REPLACE "\n" ";" exported "${demangled}")
  else()
    set(exported ${mangled})
  endif()
endif()

# The symbols of one list file, as they read.
function(read_export_list file out)
  file(STRINGS ${file} lines)
  set(symbols)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*$" "" line "${line}")
    string(STRIP "${line}" line)
    if(line)
      list(APPEND symbols "${line}")
    endif()
  endforeach()
  set(${out} "${symbols}" PARENT_SCOPE)
endfunction()

read_export_list(${EXPORTS} listed)
set(misplaced)
foreach(symbol IN LISTS listed)
  if(symbol MATCHES "^platform::test_hooks::")
    list(APPEND misplaced "${symbol}")
  endif()
endforeach()
if(TEST_EXPORTS)
  read_export_list(${TEST_EXPORTS} test_listed)
  list(APPEND listed ${test_listed})
endif()

set(unexpected)
foreach(symbol IN LISTS exported)
  if(NOT symbol IN_LIST listed)
    list(APPEND unexpected "${symbol}")
  endif()
endforeach()
set(missing)
foreach(symbol IN LISTS listed)
  if(NOT symbol IN_LIST exported)
    list(APPEND missing "${symbol}")
  endif()
endforeach()

if(unexpected OR missing OR misplaced)
  set(report "${LIBRARY} does not export what its lists hold (${EXPORTS} ${TEST_EXPORTS}).\n")
  if(unexpected)
    list(SORT unexpected)
    list(JOIN unexpected "\n  " text)
    string(APPEND report "Exported but not listed:\n  ${text}\n")
  endif()
  if(missing)
    list(SORT missing)
    list(JOIN missing "\n  " text)
    string(APPEND report "Listed but not exported:\n  ${text}\n")
  endif()
  if(misplaced)
    list(JOIN misplaced "\n  " text)
    string(APPEND report "Test hooks on ${EXPORTS} instead of the test list:\n  ${text}\n")
  endif()
  message(FATAL_ERROR "${report}")
endif()
list(LENGTH exported count)
message(STATUS "${LIBRARY}: ${count} exported symbols, all listed")
