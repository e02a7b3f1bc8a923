# The sign-in dialog tests run the local cloud stand-in in-process.
target_link_libraries(test_uikit PRIVATE devcloud_core)
