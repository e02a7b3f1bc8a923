# Text layers and the mark preview go through the stand-in SVG and text library of the build tree.
add_dependencies(test_toolbars graphic)
target_compile_definitions(test_toolbars PRIVATE GRAPHIC_LIBRARY_PATH="$<TARGET_FILE:graphic>")
