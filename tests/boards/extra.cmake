# The SVG imports load the stand-in SVG library from the build tree at run time; it is never linked.
add_dependencies(test_boards graphic)
