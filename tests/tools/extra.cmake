# Text layers lay out their outlines with the stand-in text library of the build tree.
add_dependencies(test_tools graphic)
