# The calibration tests run the local cloud stand-in in-process and load the stand-in driver service.
target_link_libraries(test_${label} PRIVATE devcloud_core)
add_dependencies(test_${label} cutterlink)
# The device test parses its logo drawing with the stand-in SVG library of the build tree.
add_dependencies(test_${label} graphic)
