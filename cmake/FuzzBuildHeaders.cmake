# The clang fuzz build compiles the libraries the fuzz targets link a second
# time, after the sanitizer build. Nine tenths of a unit's lines there are
# standard headers, and parsing them was most of the build's time: each
# target with several C++ files precompiles the standard headers the
# project's code includes most, once for all its files. Only this build
# does: the sanitizer build still compiles every file with only what it
# includes itself, so a missing include is still found.
set(VELMOR_FUZZ_BUILD_HEADERS
  <algorithm> <array> <atomic> <bit> <cctype> <cerrno> <chrono> <climits> <cmath> <condition_variable>
  <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <deque> <fstream> <functional> <iterator> <limits>
  <list> <map> <memory> <mutex> <new> <optional> <set> <span> <sstream> <string> <string_view> <thread>
  <tuple> <type_traits> <unordered_map> <utility> <vector>)
# A target with fewer C++ files gains less than its header costs.
set(VELMOR_FUZZ_BUILD_HEADERS_FROM 4)

function(_velmor_fuzz_build_headers_in directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(own OR reused)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(shared)
    foreach(source ${sources})
      if(NOT source MATCHES "\\.cpp$")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}")
      # A file compiled with options of its own cannot read a header
      # precompiled without them.
      get_source_file_property(options "${source}" TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
      get_source_file_property(definitions "${source}" TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
      if(options OR definitions)
        set_source_files_properties("${source}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      else()
        list(APPEND shared "${source}")
      endif()
    endforeach()
    list(LENGTH shared count)
    if(count GREATER_EQUAL VELMOR_FUZZ_BUILD_HEADERS_FROM)
      list(TRANSFORM VELMOR_FUZZ_BUILD_HEADERS REPLACE "(.+)" "$<$<COMPILE_LANGUAGE:CXX>:\\1>" OUTPUT_VARIABLE headers)
      target_precompile_headers(${target} PRIVATE ${headers})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    _velmor_fuzz_build_headers_in(${subdirectory})
  endforeach()
endfunction()

# Called once every target is defined.
function(velmor_fuzz_build_headers)
  if(VELMOR_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    _velmor_fuzz_build_headers_in(${PROJECT_SOURCE_DIR})
  endif()
endfunction()
