# The import test loads the stand-in SVG library from the build tree at run time; it never links it.
add_dependencies(test_tracer graphic)
# The reference test traces the same bitmaps with libpotrace; the application never links it.
find_library(POTRACE_LIBRARY potrace REQUIRED)
target_link_libraries(test_tracer PRIVATE ${POTRACE_LIBRARY})
