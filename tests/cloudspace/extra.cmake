# The cloud space tests run the local cloud stand-in in-process.
target_link_libraries(test_cloudspace PRIVATE devcloud_core)
