# Text outlines come from the stand-in text library of the build tree, loaded at run time.
add_dependencies(test_dispatch graphic)
target_compile_definitions(test_dispatch PRIVATE GRAPHIC_LIBRARY_PATH="$<TARGET_FILE:graphic>")
