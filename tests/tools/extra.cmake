# Text layers lay out their outlines with the stand-in text library of the build tree.
add_dependencies(test_tools graphic)
target_compile_definitions(test_tools PRIVATE GRAPHIC_LIBRARY_PATH="$<TARGET_FILE:graphic>")
