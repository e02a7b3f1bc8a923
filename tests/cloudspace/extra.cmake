# The cloud space tests run the local cloud stand-in in-process.
target_link_libraries(test_cloudspace PRIVATE devcloud_core)
# The cloud space controller places designs on a real board through the stand-in SVG library.
add_dependencies(test_cloudspace graphic)
