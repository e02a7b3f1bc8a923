# The update check runs the local cloud stand-in in-process and builds its test archives with libzip.
target_link_libraries(test_update PRIVATE devcloud_core PkgConfig::LIBZIP)
