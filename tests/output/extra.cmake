# The output state's tests run the local cloud stand-in in-process and parse the mark sheet with the
# stand-in SVG library from the build tree (loaded at run time, never linked).
target_link_libraries(test_output PRIVATE devcloud_core)
add_dependencies(test_output graphic)
# The end-to-end test drives the stand-in driver service of the build tree.
add_dependencies(test_output cutterlink)
