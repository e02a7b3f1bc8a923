# The import test loads the stand-in SVG library from the build tree at run time; it never links it.
add_dependencies(test_tracer graphic)
target_compile_definitions(test_tracer PRIVATE GRAPHIC_LIBRARY_PATH="$<TARGET_FILE:graphic>"
  TRACER_OUTPUT_DIR="${CMAKE_BINARY_DIR}/tracer-look")
