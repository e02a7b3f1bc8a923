# The sign-in page tests run the local cloud stand-in in-process.
target_link_libraries(test_signin PRIVATE devcloud_core)
