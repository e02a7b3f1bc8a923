# The cloud tests run the local cloud stand-in in-process.
target_link_libraries(test_cloud PRIVATE devcloud_core)
