# The board's first paint lays out ruler labels with the stand-in text library of the build tree.
add_dependencies(test_booleans graphic)
target_compile_definitions(test_booleans PRIVATE GRAPHIC_LIBRARY_PATH="$<TARGET_FILE:graphic>")
