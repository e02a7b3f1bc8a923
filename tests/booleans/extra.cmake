# The board's first paint lays out ruler labels with the stand-in text library of the build tree.
add_dependencies(test_booleans graphic)
