# The import test loads the stand-in SVG library from the build tree at run time; it never links it.
add_dependencies(test_tracer graphic)
target_compile_definitions(test_tracer PRIVATE GRAPHIC_LIBRARY_PATH="$<TARGET_FILE:graphic>"
  TRACER_OUTPUT_DIR="${CMAKE_BINARY_DIR}/tracer-look")
# The reference test traces the same bitmaps with libpotrace; the application never links it.
find_library(POTRACE_LIBRARY potrace REQUIRED)
target_link_libraries(test_tracer PRIVATE ${POTRACE_LIBRARY})
