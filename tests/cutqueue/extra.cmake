# The device tests load the stand-in service from the build tree.
add_dependencies(test_${label} cutterlink)
target_compile_definitions(test_${label} PRIVATE CUTTERLINK_LIBRARY_PATH="$<TARGET_FILE:cutterlink>")
