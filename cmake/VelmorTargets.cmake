# Shared settings for every target of the project.

if(VELMOR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(VELMOR_ASAN=1)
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

# velmor_tests(name SOURCES ... LIBS ...): one GoogleTest executable per
# library, each test case registered with CTest so the suite runs in parallel.
function(velmor_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT VELMOR_TESTS OR NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  velmor_warnings(${name})
  target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/platform/testing/headless_test_main.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  # The program itself makes every run headless (see headless_test_main.cpp).
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
endfunction()
