# The main window tests run the local cloud stand-in in-process.
target_link_libraries(test_mainwindow PRIVATE devcloud_core)
