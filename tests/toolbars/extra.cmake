# Text layers and the mark preview go through the stand-in SVG and text library of the build tree.
add_dependencies(test_toolbars graphic)
target_link_libraries(test_toolbars PRIVATE devcloud_core)
