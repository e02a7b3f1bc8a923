# Text layers and the basic-shape assets go through the stand-in SVG and text library of the build tree.
add_dependencies(test_drawing graphic)
