# The imports and text containers load the stand-in SVG and text library from the build tree.
add_dependencies(test_arrange graphic)
