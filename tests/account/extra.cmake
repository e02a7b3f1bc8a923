# The account tests run the local cloud stand-in in-process.
target_link_libraries(test_account PRIVATE devcloud_core)
