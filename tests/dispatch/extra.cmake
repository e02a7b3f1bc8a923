# Text outlines come from the stand-in text library of the build tree, loaded at run time.
add_dependencies(test_dispatch graphic)
