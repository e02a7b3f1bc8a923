# The font tests run the local cloud stand-in in-process; the flow test lays text out through the
# stand-in SVG and text library of the build tree.
target_link_libraries(test_${label} PRIVATE devcloud_core)
add_dependencies(test_${label} graphic)
