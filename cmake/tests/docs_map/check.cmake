# The map of the tree that the documents give must match the tree:
# - docs/architecture.md's layout table (under "## Layout") names every
#   folder that holds sources, at the top of the tree or one level down;
# - every path that README.md or a document in docs/ names in backticks
#   exists in the tree.
#
# cmake -DSOURCE_DIR=<tree> -P check.cmake
#
# A top-level folder X is named by a row whose first cell is `X/` or starts
# with `X/...`. A folder X/Y is named by a row whose first cell is `X/Y/`, or
# by the row of `X/`, whose text names it as `Y/` (alone or with the folders
# below it, as `Y/z/`).
#
# A backticked word is a path when it holds a slash or ends in a file type of
# the tree's own (.h .cpp .cmake .md ...). It exists when a file or folder of
# the tree ends with it at a folder boundary, so `gfx/gfx.h` names
# engine/gfx/include/gfx/gfx.h as its includers write it, or when it names a
# program by its source file (`bench/sprite_bench`). Words with
# patterns, placeholders or blanks are not paths; paths of the build tree
# (`build/...`) and outside it (`/...`, `~/...`, `$VAR/...`) are not checked.
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

set(problems)

# ---- the layout table ----------------------------------------------------
set(map ${SOURCE_DIR}/docs/architecture.md)
if(NOT EXISTS ${map})
  message(FATAL_ERROR "docs/architecture.md is missing")
endif()
# Read as one text, then split into lines: characters CMake lists treat
# specially (;, [ and ]) are first made plain.
function(read_lines path out)
  file(READ ${path} text)
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REPLACE "\\" "/" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

read_lines(${map} map_lines)
set(in_table FALSE)
set(row_keys)
foreach(line IN LISTS map_lines)
  if(line STREQUAL "## Layout")
    set(in_table TRUE)
  elseif(in_table AND line MATCHES "^## ")
    break()
  elseif(in_table AND line MATCHES "^\\| `([^`]+)` \\|(.*)$")
    set(key ${CMAKE_MATCH_1})
    list(APPEND row_keys ${key})
    string(MAKE_C_IDENTIFIER "${key}" id)
    set(row_text_${id} "${CMAKE_MATCH_2}")
  endif()
endforeach()
if(NOT row_keys)
  message(FATAL_ERROR "docs/architecture.md has no layout table under \"## Layout\"")
endif()

file(GLOB_RECURSE entries RELATIVE ${SOURCE_DIR} LIST_DIRECTORIES TRUE ${SOURCE_DIR}/*)
set(tree_index "\n")
set(folders)
foreach(entry IN LISTS entries)
  # Build trees and the repository's own records are not part of the tree;
  # hidden folders (.ci/) may be named but hold no sources of the map.
  if(entry MATCHES "^(build|\\.git)(/|$)")
    continue()
  endif()
  if(IS_DIRECTORY ${SOURCE_DIR}/${entry})
    string(APPEND tree_index "/${entry}/\n")
    continue()
  endif()
  string(APPEND tree_index "/${entry}\n")
  if(entry MATCHES "^\\." OR entry MATCHES "/\\.")
    continue()
  endif()
  if(NOT entry MATCHES "\\.(cpp|cc|c|h)$")
    continue()
  endif()
  string(REPLACE "/" ";" parts "${entry}")
  list(LENGTH parts depth)
  if(depth GREATER 1)
    list(GET parts 0 top)
    list(APPEND folders "${top}")
  endif()
  if(depth GREATER 2)
    list(GET parts 1 second)
    list(APPEND folders "${top}/${second}")
  endif()
endforeach()
list(REMOVE_DUPLICATES folders)
list(SORT folders)

set(unnamed)
foreach(folder IN LISTS folders)
  set(named FALSE)
  if(folder MATCHES "^([^/]+)/([^/]+)$")
    set(top ${CMAKE_MATCH_1})
    set(second ${CMAKE_MATCH_2})
    if("${folder}/" IN_LIST row_keys)
      set(named TRUE)
    elseif("${top}/" IN_LIST row_keys)
      string(MAKE_C_IDENTIFIER "${top}/" id)
      string(FIND "${row_text_${id}}" "`${second}/" at)
      if(at GREATER -1)
        set(named TRUE)
      endif()
    endif()
  else()
    foreach(key IN LISTS row_keys)
      string(FIND "${key}" "${folder}/" at)
      if(at EQUAL 0)
        set(named TRUE)
      endif()
    endforeach()
  endif()
  if(NOT named)
    list(APPEND unnamed ${folder})
  endif()
endforeach()
if(unnamed)
  string(REPLACE ";" ", " unnamed "${unnamed}")
  list(APPEND problems "docs/architecture.md's layout table does not name: ${unnamed}")
endif()

# ---- the paths the documents name ---------------------------------------
file(GLOB documents RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/README.md ${SOURCE_DIR}/docs/*.md)
set(file_types "h|hpp|c|cc|cpp|cmake|sh|md|txt|list|rsrc|world|play|S|asm|py")
set(checked 0)
foreach(document IN LISTS documents)
  file(READ ${SOURCE_DIR}/${document} text)
  # Fenced blocks hold commands, not names of the tree.
  string(REGEX REPLACE "\n```[^`]*\n```" "\n" text "${text}")
  string(REGEX MATCHALL "`[^`\n]+`" words "${text}")
  set(missing)
  foreach(word IN LISTS words)
    string(REGEX REPLACE "^`(.*)`$" "\\1" word "${word}")
    if(NOT word MATCHES "^[A-Za-z0-9_./+-]+$")
      continue()  # a pattern, a placeholder, a command or a blank
    endif()
    if(NOT word MATCHES "/" AND NOT word MATCHES "\\.(${file_types})$")
      continue()
    endif()
    if(word MATCHES "^(build/|/|\\.\\./|https?:)" OR word MATCHES "^[.]*/*$" OR word MATCHES "//")
      continue()
    endif()
    string(REGEX REPLACE "^\\./" "" word "${word}")
    math(EXPR checked "${checked} + 1")
    string(REGEX REPLACE "/$" "" bare "${word}")
    string(FIND "${tree_index}" "/${bare}\n" as_file)
    string(FIND "${tree_index}" "/${bare}/\n" as_folder)
    # A program is named by its source: `bench/sprite_bench` is bench/sprite_bench.cpp.
    string(REGEX MATCH "/${bare}\\.[a-z]+\n" as_source "${tree_index}")
    if(as_file EQUAL -1 AND as_folder EQUAL -1 AND NOT as_source)
      list(APPEND missing "${word}")
    endif()
  endforeach()
  if(missing)
    list(REMOVE_DUPLICATES missing)
    string(REPLACE ";" ", " missing "${missing}")
    list(APPEND problems "${document} names what the tree does not hold: ${missing}")
  endif()
endforeach()

if(problems)
  string(REPLACE ";" "\n" problems "${problems}")
  message(FATAL_ERROR "${problems}")
endif()
list(LENGTH folders folder_count)
message(STATUS "docs/architecture.md names all ${folder_count} folders that hold sources; "
               "the documents' ${checked} paths all exist")
