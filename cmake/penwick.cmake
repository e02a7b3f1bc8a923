# Shared helpers for the project's targets.

set(PENWICK_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# The test executables link the whole application with its debug information: lld links them
# several times faster than the default linker. (mold 1.10 was tried: some of its layouts made
# executables the loader refuses.)
find_program(PENWICK_LLD ld.lld)
if(PENWICK_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# One precompiled header for every Qt target; the others reuse it.
add_library(penwick_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch.cpp)
target_link_libraries(penwick_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets nlohmann_json::nlohmann_json)
target_precompile_headers(penwick_pch PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch.h)
target_compile_options(penwick_pch PRIVATE ${PENWICK_WARNINGS})

function(penwick_use_pch target)
  target_precompile_headers(${target} REUSE_FROM penwick_pch)
  target_compile_options(${target} PRIVATE ${PENWICK_WARNINGS})
endfunction()

# Moc reruns for a target when a listfile of its folder changes, not when a glob finds a new file.
# Writing the found files into a listfile (rewritten only when the list changes) and including
# it makes a new header reach moc in an incremental build.
function(penwick_track_sources name)
  list(JOIN ARGN "\n# " listing)
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}_sources.cmake CONTENT "# ${listing}\n" @ONLY)
  include(${CMAKE_CURRENT_BINARY_DIR}/${name}_sources.cmake)
endfunction()

# Unity batches of our own, in place of CMake's: its batch files include every source by absolute
# path, so the compiler cache missed on each of them in a clone in another folder. Ours name the
# sources relative to the batch file. Sources with compile settings of their own, or marked
# SKIP_UNITY_BUILD_INCLUSION, build alone. Runs at the end of the target's folder, once every
# source property of that folder is set.
function(penwick_unity target size)
  # A deferred call reads its arguments when it runs: the values go in as text now.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _penwick_unity_now [[${target}]] [[${size}]])")
endfunction()

function(_penwick_unity_now target size)
  get_target_property(srcs ${target} SOURCES)
  get_target_property(srcdir ${target} SOURCE_DIR)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
  set(members "")
  foreach(s IN LISTS srcs)
    if(NOT s MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${srcdir} NORMALIZE OUTPUT_VARIABLE abs)
    set(alone OFF)
    foreach(prop SKIP_UNITY_BUILD_INCLUSION GENERATED COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES HEADER_FILE_ONLY)
      get_source_file_property(value ${abs} ${prop})
      if(value)
        set(alone ON)
      endif()
    endforeach()
    if(NOT alone)
      list(APPEND members ${abs})
    endif()
  endforeach()
  set_source_files_properties(${members} PROPERTIES HEADER_FILE_ONLY ON)
  list(LENGTH members total)
  set(batches "")
  set(index 0)
  foreach(first RANGE 0 ${total} ${size})
    if(first EQUAL total)
      break()
    endif()
    list(SUBLIST members ${first} ${size} chunk)
    set(batch "")
    foreach(abs IN LISTS chunk)
      file(RELATIVE_PATH rel ${dir} ${abs})
      string(APPEND batch "#include \"${rel}\"\n")
    endforeach()
    file(CONFIGURE OUTPUT ${dir}/unity_${index}.cpp CONTENT "${batch}" @ONLY)
    list(APPEND batches ${dir}/unity_${index}.cpp)
    math(EXPR index "${index} + 1")
  endforeach()
  target_sources(${target} PRIVATE ${batches})
endfunction()

# penwick_area(<name> DIRS <dir>... [LIBS <lib>...] [EXCLUDE <dir>...])
# The objects of every source under the given folders of src/; libpenwick_app links them all.
function(penwick_area name)
  cmake_parse_arguments(A "" "" "DIRS;LIBS;EXCLUDE" ${ARGN})
  set(srcs)
  foreach(d ${A_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/src/${d}/*.cpp ${CMAKE_SOURCE_DIR}/src/${d}/*.h)
    list(APPEND srcs ${found})
  endforeach()
  foreach(x ${A_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "/src/${x}/")
  endforeach()
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} OBJECT ${srcs})
  penwick_track_sources(${name} ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC
    Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::Svg Qt6::SvgWidgets Qt6::Concurrent
    nlohmann_json::nlohmann_json ${A_LIBS})
  penwick_use_pch(${name})
  # Batches share one load of the large precompiled header and one instantiation of the JSON and
  # container templates they all use.
  penwick_unity(${name} 8)
endfunction()
