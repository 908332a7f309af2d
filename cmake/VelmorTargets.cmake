# Shared settings for every target of the project.

# LLVM's linker (the Debian package lld, see scripts/setup.sh) where the
# compiler can use it: the sanitized programs link in about half the time of
# the default one, and linking is most of a build the compiler cache serves.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VELMOR_LINKER_LLD)
if(VELMOR_LINKER_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(VELMOR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(VELMOR_ASAN=1)
  if(NOT VELMOR_FUZZ)
    # The sanitizer build (CI's) optimises at -O1 with line tables only:
    # optimising the instrumented code is most of its compile time, and at
    # -O2 with full debug information a unit took 1.5 to 3 times as long.
    # The sanitizers' reports still name function, file and line; a
    # debugger sees no local variables (configure without VELMOR_SANITIZE
    # for that). Later options win, so this overrides the build type's.
    add_compile_options(-O1 -g1)
  endif()
endif()

# Fuzzing builds instrument every library for coverage, not only the fuzz
# targets' own files, or the fuzzer cannot see into the code it tests.
if(VELMOR_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Warnings are errors on our own code only.
function(velmor_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12's object-size warnings misfire inside std::vector once -O3
    # inlines it; they stay warnings, not errors.
    target_compile_options(${target} PRIVATE
      -Wno-error=stringop-overflow -Wno-error=array-bounds -Wno-error=stringop-overread -Wno-error=restrict)
  endif()
endfunction()

# velmor_library(name STATIC|SHARED SOURCES ... [INCLUDE dir...] [LIBS ...])
function(velmor_library name kind)
  cmake_parse_arguments(ARG "" "" "SOURCES;INCLUDE;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} ${kind} ${ARG_SOURCES})
  velmor_warnings(${name})
  if(ARG_INCLUDE)
    target_include_directories(${name} PUBLIC ${ARG_INCLUDE})
  endif()
  if(ARG_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  endif()
  if(ARG_PRIVATE_LIBS)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_LIBS})
  endif()
endfunction()

# What every test executable compiles with (and with it the precompiled
# header they all use).
function(_velmor_test_compile_options target)
  velmor_warnings(${target})
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock platform_testing)
  if(VELMOR_SANITIZE AND NOT VELMOR_FUZZ)
    # Test sources are mostly assertions and set-up that run once: in the
    # sanitizer build they compile unoptimised (40 to 45% less time on the
    # largest batches), while the libraries they test stay at -O1, where
    # the tests spend their time. After the directory's -O1, so it wins.
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# The one precompiled header of the test executables: GoogleTest, gmock and
# the standard headers tests use most. Each executable compiling its own
# copy cost a dozen seconds and over a hundred megabytes apiece. Its owner is
# a program of its own compiled exactly as the tests are (the compiler
# refuses a header precompiled with other options, and -Winvalid-pch with
# -Werror makes that an error instead of a silent slowdown); the program does
# nothing and nothing runs it.
set(VELMOR_TEST_HEADERS
  <gtest/gtest.h> <gmock/gmock.h> <platform/testing/build_paths.h>
  <algorithm> <array> <cstdint> <cstring> <functional> <memory> <string> <thread> <vector>)
function(_velmor_test_headers)
  if(TARGET velmor_test_headers)
    return()
  endif()
  set(source "${CMAKE_BINARY_DIR}/velmor_test_headers/main.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "int main() { return 0; }\n")
  add_executable(velmor_test_headers "${source}")
  set_target_properties(velmor_test_headers PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/velmor_test_headers")
  _velmor_test_compile_options(velmor_test_headers)
  target_precompile_headers(velmor_test_headers PRIVATE ${VELMOR_TEST_HEADERS})
endfunction()

# velmor_tests(name SOURCES ... LIBS ... [OWN_PRECOMPILED_HEADERS]
#              [CASES_APART suite ...]): one GoogleTest executable per
# library, each of its test suites registered with CTest as one entry (see
# test_suites.cmake) so the suites run in parallel.
# CASES_APART: suites whose cases are long (a program started and played on
# an X server of their own, say), each case an entry of its own named
# Suite.Case, so that they run side by side and none holds the run up.
# OWN_PRECOMPILED_HEADERS: the libraries bring definitions that change the
# standard headers (SDL2's and FluidSynth's feature macros), so the shared
# precompiled header does not fit and the compiler says so
# ("not used because `_XOPEN_SOURCE' not defined"); the executable
# precompiles its own.
function(velmor_tests name)
  cmake_parse_arguments(ARG "OWN_PRECOMPILED_HEADERS" "" "SOURCES;LIBS;CASES_APART" ${ARGN})
  if(NOT VELMOR_TESTS OR NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/platform/testing/headless_test_main.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} platform_testing)
  _velmor_test_compile_options(${name})
  if(ARG_OWN_PRECOMPILED_HEADERS)
    target_precompile_headers(${name} PRIVATE ${VELMOR_TEST_HEADERS})
  else()
    # GoogleTest, gmock and the standard headers tests use most are parsed
    # once for all test executables (see _velmor_test_headers).
    _velmor_test_headers()
    target_precompile_headers(${name} REUSE_FROM velmor_test_headers)
  endif()
  # The program itself makes every run headless (see headless_test_main.cpp).
  velmor_test_suite_entries(${name} CASES_APART ${ARG_CASES_APART})
  # Sources may still be added to the executable elsewhere: its batches are
  # made once every folder has been read.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _velmor_test_batches [[${name}]])")
endfunction()

# Test sources compile in batches: a few files of one area (the first folder
# below the executable's own, or the folder of a file from elsewhere)
# included by one generated source. Most of a test file's compile time goes
# to the inline code it instantiates (assertions, containers, the layer's and
# the engine's inline functions), and a batch instantiates it once. Names at
# namespace scope (anonymous namespaces and using-declarations included) must
# therefore differ between the test files of one area; a file that cannot
# share compiles alone with
#   set_source_files_properties(x_test.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# The generated sources include the files by paths relative to themselves,
# so that the compiler cache finds a clone in another folder the same.
set(VELMOR_TEST_BATCH_FILES 6)
set(VELMOR_TEST_BATCH_BYTES 40000)

# Ends the batch being gathered (a macro: it works on its caller's variables).
macro(_velmor_end_test_batch)
  list(LENGTH batch count)
  if(count EQUAL 1)
    list(APPEND kept ${batch})
  elseif(count GREATER 1)
    set(unity "${batch_dir}/${batch_name}.cpp")
    set(suffix 2)
    while(unity IN_LIST batch_names)
      set(unity "${batch_dir}/${batch_name}_${suffix}.cpp")
      math(EXPR suffix "${suffix} + 1")
    endwhile()
    list(APPEND batch_names "${unity}")
    set(content "// Generated: test sources compiled as one.\n")
    foreach(file ${batch})
      file(RELATIVE_PATH relative "${batch_dir}" "${file}")
      string(APPEND content "#include \"${relative}\"\n")
    endforeach()
    # Written only when it changes, so a new configuration rebuilds nothing.
    file(CONFIGURE OUTPUT "${unity}" CONTENT "${content}" @ONLY)
    list(APPEND kept "${unity}")
  endif()
  set(batch)
  set(batch_bytes 0)
endmacro()

function(_velmor_test_batches target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(batch_dir "${binary_dir}/${target}_batches")
  set(kept)
  set(areas)
  foreach(source ${sources})
    if(IS_ABSOLUTE "${source}")
      set(file "${source}")
    else()
      set(file "${source_dir}/${source}")
    endif()
    # Files with flags of their own, generated ones and the test entry stay
    # apart.
    get_source_file_property(alone "${file}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(options "${file}" TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
    get_source_file_property(definitions "${file}" TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
    get_source_file_property(generated "${file}" TARGET_DIRECTORY ${target} GENERATED)
    if(NOT file MATCHES "\\.cpp$" OR file MATCHES "/headless_test_main\\.cpp$" OR alone OR options
       OR definitions OR generated)
      list(APPEND kept "${file}")
      continue()
    endif()
    get_filename_component(folder "${file}" DIRECTORY)
    file(RELATIVE_PATH area "${source_dir}" "${folder}")
    if(area STREQUAL "")
      set(area "${target}")
    elseif(area MATCHES "^\\.\\.")
      file(RELATIVE_PATH area "${PROJECT_SOURCE_DIR}" "${folder}")
    else()
      string(REGEX REPLACE "/.*" "" area "${area}")
    endif()
    string(MAKE_C_IDENTIFIER "${area}" area)
    if(NOT area IN_LIST areas)
      list(APPEND areas ${area})
      set(files_${area})
    endif()
    list(APPEND files_${area} "${file}")
  endforeach()
  set(batch_names)
  foreach(area ${areas})
    set(batch)
    set(batch_bytes 0)
    set(batch_name ${area})
    foreach(file ${files_${area}})
      file(SIZE "${file}" bytes)
      list(LENGTH batch count)
      math(EXPR after "${batch_bytes} + ${bytes}")
      if(count GREATER_EQUAL VELMOR_TEST_BATCH_FILES OR (count GREATER 0 AND after GREATER VELMOR_TEST_BATCH_BYTES))
        _velmor_end_test_batch()
      endif()
      list(APPEND batch "${file}")
      math(EXPR batch_bytes "${batch_bytes} + ${bytes}")
    endforeach()
    _velmor_end_test_batch()
  endforeach()
  file(GLOB earlier "${batch_dir}/*.cpp")
  foreach(unity ${earlier})
    if(NOT unity IN_LIST batch_names)
      file(REMOVE "${unity}")
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept})
endfunction()

# velmor_test_suite_entries(target [CASES_APART suite ...]): when CTest runs,
# the executable's suites are listed (again whenever it or this list was
# changed) and each becomes an entry, or each of its cases for the suites
# named.
function(velmor_test_suite_entries target)
  cmake_parse_arguments(ARG "" "" "CASES_APART" ${ARGN})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  set(script "${VELMOR_CMAKE_DIR}/test_suites.cmake")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT
"if(EXISTS [==[$<TARGET_FILE:${target}>]==])
  if(NOT EXISTS [==[${base}.cmake]==] OR
     NOT [==[${base}.cmake]==] IS_NEWER_THAN [==[$<TARGET_FILE:${target}>]==] OR
     NOT [==[${base}.cmake]==] IS_NEWER_THAN [==[${script}]==] OR
     NOT [==[${base}.cmake]==] IS_NEWER_THAN [==[${base}_include.cmake]==])
    include([==[${script}]==])
    velmor_write_suite_entries(TARGET [==[${target}]==] EXECUTABLE [==[$<TARGET_FILE:${target}>]==]
      WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==] OUTPUT [==[${base}.cmake]==]
      CASES_APART [==[${ARG_CASES_APART}]==])
  endif()
  include([==[${base}.cmake]==])
else()
  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# velmor_build_paths(target NAME path [NAME path ...]): the test program
# `target` reads the file or folder `path` (generator expressions allowed)
# by the macro NAME, a call of platform::test_hooks::BuildPath("NAME") that
# the shared precompiled header declares. The paths are compiled into one
# generated source of the program, not into its test sources: a path on the
# command line made every source of the program differ per folder the
# project is built in, and a clone in another folder recompiled them all
# however warm the compiler cache. Only that one small source differs now.
function(velmor_build_paths target)
  set(pairs ${ARGN})
  get_target_property(names ${target} VELMOR_BUILD_PATH_NAMES)
  if(NOT names)
    # The first call: the source is written once every folder has been read.
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _velmor_write_build_paths [[${target}]])")
  endif()
  while(pairs)
    list(POP_FRONT pairs name path)
    set_property(TARGET ${target} APPEND PROPERTY VELMOR_BUILD_PATH_NAMES ${name})
    set_property(TARGET ${target} PROPERTY VELMOR_BUILD_PATH_${name} "${path}")
    target_compile_definitions(${target} PRIVATE "${name}=platform::test_hooks::BuildPath(\"${name}\")")
  endwhile()
endfunction()

function(_velmor_write_build_paths target)
  get_target_property(names ${target} VELMOR_BUILD_PATH_NAMES)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(entries "")
  foreach(name ${names})
    get_target_property(path ${target} VELMOR_BUILD_PATH_${name})
    string(APPEND entries "    {\"${name}\", \"${path}\"},\n")
  endforeach()
  set(source "${binary_dir}/${target}_build_paths.cpp")
  file(GENERATE OUTPUT "${source}" CONTENT
"// Generated: where the build put the files this program's tests read.
#include <platform/testing/build_paths.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::test_hooks {

const char* BuildPath(const char* name) {
  static const struct {
    const char* name;
    const char* path;
  } kBuildPaths[] = {
${entries}  };
  for (const auto& entry : kBuildPaths) {
    if (std::strcmp(entry.name, name) == 0) return entry.path;
  }
  std::fprintf(stderr, \"no build path named %s\\n\", name);
  std::abort();
}

}  // namespace platform::test_hooks
")
  target_sources(${target} PRIVATE "${source}")
endfunction()

# ---- Shared objects --------------------------------------------------------
# Every shared object of the system shows only its interface: everything is
# compiled hidden and only declarations marked visible (the layer's headers
# mark theirs) reach the dynamic symbol table. A CTest test reads that table
# and fails on any symbol missing from, or not on, the object's export list.

set(VELMOR_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
find_program(VELMOR_CXXFILT NAMES c++filt)

function(velmor_hidden_visibility target)
  set_target_properties(${target} PROPERTIES
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# velmor_shared_object_link_options(target): the standard library's template
# instances stay inside the shared object (they would otherwise be exported
# whatever our visibility; see shared_object.map).
function(velmor_shared_object_link_options target)
  target_link_options(${target} PRIVATE -Wl,--version-script=${VELMOR_CMAKE_DIR}/shared_object.map)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${VELMOR_CMAKE_DIR}/shared_object.map)
endfunction()

# velmor_check_exports(target LIST file [TEST_LIST file]): registers
# <target>_exports. TEST_LIST holds a test interface the object exports
# beside its own; test hooks may stand there only.
function(velmor_check_exports target)
  cmake_parse_arguments(ARG "" "LIST;TEST_LIST" "" ${ARGN})
  if(NOT VELMOR_TESTS)
    return()
  endif()
  add_test(NAME ${target}_exports
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:${target}> -DEXPORTS=${ARG_LIST}
            -DTEST_EXPORTS=${ARG_TEST_LIST} -DNM=${CMAKE_NM} -DCXXFILT=${VELMOR_CXXFILT}
            -P ${VELMOR_CMAKE_DIR}/check_exports.cmake)
endfunction()

# Targets a shared object may never link: the engine's libraries (their
# managers' state belongs to the program) and the layer's objects (a second
# window manager and clock beside the shared layer's).
function(_velmor_is_forbidden_link item out)
  string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
  if(item MATCHES "^(vorlak|vorlak_.*|platform_objects|platform_sdl)$")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Walks what a shared object links, directly and through other targets, at
# the end of configuration (when every target and link is known).
function(_velmor_refuse_engine_links name)
  set(pending ${name})
  set(seen)
  while(pending)
    list(POP_FRONT pending target)
    if(target IN_LIST seen OR NOT TARGET ${target})
      continue()
    endif()
    list(APPEND seen ${target})
    set(links)
    # The object's own links; of what it links, only what they pass on to
    # their users (a static library's private links included).
    if(target STREQUAL name)
      get_target_property(direct ${target} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(item ${links})
      _velmor_is_forbidden_link("${item}" forbidden)
      if(forbidden)
        message(FATAL_ERROR "shared object ${name} links ${item} (through ${target}): shared objects link "
                            "the layer's shared object (platform) only, never the engine's libraries or "
                            "the layer's objects, so that process-wide state has one owner")
      endif()
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
      list(APPEND pending ${item})
    endforeach()
  endwhile()
endfunction()

# velmor_shared_object(name SOURCES ... EXPORTS <list file> [LIBS ...]
#                      [OUTPUT_NAME name] [SUFFIX .so] [TEST_INTERFACE])
# A shared object the program (or the registry) loads at run time: hidden
# visibility, linked against the layer's shared object and nothing of the
# engine, its export list checked in CTest. TEST_INTERFACE adds the layer's
# test interface to its include path (test modules only).
function(velmor_shared_object name)
  cmake_parse_arguments(ARG "TEST_INTERFACE" "EXPORTS;OUTPUT_NAME;SUFFIX" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_EXPORTS)
    message(FATAL_ERROR "velmor_shared_object(${name}): EXPORTS <list file> is required")
  endif()
  foreach(item ${ARG_LIBS})
    _velmor_is_forbidden_link("${item}" forbidden)
    if(forbidden)
      message(FATAL_ERROR "velmor_shared_object(${name}) may not link ${item}: shared objects link the "
                          "layer's shared object only")
    endif()
  endforeach()
  add_library(${name} SHARED ${ARG_SOURCES})
  velmor_warnings(${name})
  velmor_hidden_visibility(${name})
  velmor_shared_object_link_options(${name})
  target_link_libraries(${name} PRIVATE platform ${ARG_LIBS})
  if(ARG_TEST_INTERFACE)
    target_link_libraries(${name} PRIVATE platform_testing)
  endif()
  if(ARG_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME} PREFIX "")
  endif()
  if(ARG_SUFFIX)
    set_target_properties(${name} PROPERTIES SUFFIX ${ARG_SUFFIX})
  endif()
  get_filename_component(list_file ${ARG_EXPORTS} ABSOLUTE)
  velmor_check_exports(${name} LIST ${list_file})
  # Deferred calls read their arguments when they run: the name goes in now.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _velmor_refuse_engine_links [[${name}]])")
endfunction()

# The game's own folder: the program, the shared objects it loads by name
# and the sample world, as an installation would hold them. Test programs
# stay in bin/, apart from it: the engine reads its settings from the folder
# its program stands in, and a test must never read (nor delete) the sample
# world's settings files.
set(VELMOR_GAME_DIR ${CMAKE_BINARY_DIR}/program)

# velmor_game_module(target): the target's file is copied into the game's
# folder whenever it is built, and building the program builds it.
function(velmor_game_module target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELMOR_GAME_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> ${VELMOR_GAME_DIR}/
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY VELMOR_GAME_MODULES ${target})
endfunction()

# At the end of configuration: the program depends on every game module.
function(velmor_finish_game)
  get_property(modules GLOBAL PROPERTY VELMOR_GAME_MODULES)
  add_dependencies(velmor ${modules})
endfunction()

# velmor_module_resources(target file): compiles the resource file with
# rsrcw into the target, whose table the layer then finds by its exported
# symbols.
function(velmor_module_resources target file)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  add_custom_command(OUTPUT ${source}
    COMMAND rsrcw ${CMAKE_CURRENT_SOURCE_DIR}/${file} ${source}
    DEPENDS rsrcw ${CMAKE_CURRENT_SOURCE_DIR}/${file}
    COMMENT "Compiling the resources of ${target}")
  target_sources(${target} PRIVATE ${source})
  target_link_options(${target} PRIVATE LINKER:--export-dynamic-symbol=VelmorModuleResources
                                        LINKER:--export-dynamic-symbol=VelmorModuleResourcesSize)
endfunction()
