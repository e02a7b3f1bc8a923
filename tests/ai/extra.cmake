# The AI drawing tests run the local cloud stand-in in-process.
target_link_libraries(test_ai PRIVATE devcloud_core)
# The image conversion dialog they open places pictures through the stand-in SVG library.
add_dependencies(test_ai graphic)
