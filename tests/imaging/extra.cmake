# The dialog's imports reach the usage-record route of the in-process cloud stand-in.
add_dependencies(test_imaging graphic)
target_link_libraries(test_imaging PRIVATE devcloud_core)
