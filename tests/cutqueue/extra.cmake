# The device tests load the stand-in service from the build tree.
add_dependencies(test_${label} cutterlink)
