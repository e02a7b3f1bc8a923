# The connection tests run the local cloud stand-in in-process and load the stand-in driver service.
target_link_libraries(test_${label} PRIVATE devcloud_core)
add_dependencies(test_${label} cutterlink)
