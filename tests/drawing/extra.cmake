# Text layers and the basic-shape assets go through the stand-in SVG and text library of the build tree.
add_dependencies(test_drawing graphic)
target_compile_definitions(test_drawing PRIVATE GRAPHIC_LIBRARY_PATH="$<TARGET_FILE:graphic>")
