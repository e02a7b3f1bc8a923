# Checks the order of the code's areas over every `#include "..."` line:
#   cmake -DROOT=<source tree> -P scripts/check_layers.cmake
#
# The areas of src/, lowest first; an area may include its own rank and the ranks below it, never
# one above. Every folder of src/ must have a rank, so a new area is placed before it is used.
# Test folders (tests/<label>/) include the code, tests/support and their own files, never the
# files of another test folder; tests/support includes only the code.
# Fails (non-zero exit) naming each include that breaks the order.

cmake_minimum_required(VERSION 3.25)

set(PENWICK_LAYERS
  "platform"
  "foundation localization theme res"
  "graphic_plugin_ffi cutterlink_plugin_ffi quendle_plugin"
  "core"
  "widgets"
  "pages"
  "route"
  "main.cpp")

if(NOT ROOT)
  message(FATAL_ERROR "check_layers: pass -DROOT=<source tree>")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
set(SRC "${ROOT}/src")
set(TESTS "${ROOT}/tests")

set(rank 0)
foreach(names ${PENWICK_LAYERS})
  separate_arguments(names)
  foreach(name ${names})
    set(RANK_${name} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

set(violations "")
macro(report text)
  string(APPEND violations "  ${text}\n")
endmacro()

# The `#include "..."` targets of a file.
function(quoted_includes file out)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  set(result "")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" target "${line}")
    list(APPEND result "${target}")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# The area of a path relative to src/: its first folder, or the file itself at the top.
function(area_of relative out)
  string(REGEX REPLACE "/.*$" "" first "${relative}")
  set(${out} "${first}" PARENT_SCOPE)
endfunction()

# src/: every include stays at or below the including file's rank.
if(IS_DIRECTORY "${SRC}")
  file(GLOB entries RELATIVE "${SRC}" "${SRC}/*")
  foreach(entry ${entries})
    if(IS_DIRECTORY "${SRC}/${entry}" OR entry MATCHES "\\.(h|cpp)$")
      if(NOT DEFINED RANK_${entry})
        report("src/${entry}: an area without a place in the order (add it to scripts/check_layers.cmake)")
      endif()
    endif()
  endforeach()

  file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp")
  list(SORT files)
  foreach(relative ${files})
    area_of("${relative}" area)
    if(NOT DEFINED RANK_${area})
      continue()
    endif()
    get_filename_component(dir "${SRC}/${relative}" DIRECTORY)
    quoted_includes("${SRC}/${relative}" targets)
    foreach(target ${targets})
      # Paths from src/ first, then paths from the including file's folder.
      area_of("${target}" to)
      if(NOT DEFINED RANK_${to} OR NOT EXISTS "${SRC}/${target}")
        get_filename_component(resolved "${dir}/${target}" ABSOLUTE)
        if(NOT EXISTS "${resolved}")
          continue()  # a system or generated header
        endif()
        file(RELATIVE_PATH from_src "${SRC}" "${resolved}")
        if(from_src MATCHES "^\\.\\./")
          report("src/${relative}: includes \"${target}\", outside src/")
          continue()
        endif()
        area_of("${from_src}" to)
      endif()
      if(DEFINED RANK_${to} AND RANK_${to} GREATER RANK_${area})
        report("src/${relative}: includes \"${target}\" (${to} is above ${area})")
      endif()
    endforeach()
  endforeach()
endif()

# tests/: no test folder reaches into another one.
if(IS_DIRECTORY "${TESTS}")
  file(GLOB labels RELATIVE "${TESTS}" "${TESTS}/*")
  set(folders "")
  foreach(label ${labels})
    if(IS_DIRECTORY "${TESTS}/${label}" AND NOT label STREQUAL "fixtures")
      list(APPEND folders "${label}")
    endif()
  endforeach()
  foreach(label ${folders})
    file(GLOB_RECURSE files RELATIVE "${TESTS}" "${TESTS}/${label}/*.h" "${TESTS}/${label}/*.cpp")
    list(SORT files)
    foreach(relative ${files})
      get_filename_component(dir "${TESTS}/${relative}" DIRECTORY)
      quoted_includes("${TESTS}/${relative}" targets)
      foreach(target ${targets})
        if(EXISTS "${SRC}/${target}")
          continue()  # the code
        endif()
        string(REGEX REPLACE "/.*$" "" first "${target}")
        set(into "")
        if(target MATCHES "/" AND first IN_LIST folders AND EXISTS "${TESTS}/${target}")
          set(into "${first}")
        else()
          get_filename_component(resolved "${dir}/${target}" ABSOLUTE)
          file(RELATIVE_PATH from_tests "${TESTS}" "${resolved}")
          if(EXISTS "${resolved}" AND NOT from_tests MATCHES "^\\.\\./")
            string(REGEX REPLACE "/.*$" "" into "${from_tests}")
          endif()
        endif()
        if(into STREQUAL "" OR into STREQUAL label)
          continue()
        endif()
        if(into STREQUAL "support" AND NOT label STREQUAL "support")
          continue()
        endif()
        report("tests/${relative}: includes \"${target}\" of tests/${into} (shared test code lives in tests/support)")
      endforeach()
    endforeach()
  endforeach()
endif()

if(violations)
  message(FATAL_ERROR "Includes that break the order of the areas:\n${violations}")
endif()
message(STATUS "check_layers: the includes keep the order of the areas")
