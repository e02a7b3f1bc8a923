# The main window tests run the local cloud stand-in in-process.
target_link_libraries(test_mainwindow PRIVATE devcloud_core)
# Texts on the design page are laid out by the build tree's stand-in library.
add_dependencies(test_mainwindow graphic)
# Keys as the window system queues them (qpa/qwindowsysteminterface.h): X11 input comes that way.
target_link_libraries(test_mainwindow PRIVATE Qt6::GuiPrivate)
