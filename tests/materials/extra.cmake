# The material tests run the local cloud stand-in in-process and place designs on a real board
# through the stand-in SVG library of the build tree.
target_link_libraries(test_materials PRIVATE devcloud_core)
add_dependencies(test_materials graphic)
