# The main window tests run the local cloud stand-in in-process.
target_link_libraries(test_mainwindow PRIVATE devcloud_core)
# Texts on the design page are laid out by the build tree's stand-in library.
add_dependencies(test_mainwindow graphic)
# Keys as the window system queues them (qpa/qwindowsysteminterface.h): X11 input comes that way.
# Qt's private GUI module is optional. A Qt from 6.10 on gives it only when asked for by name; an
# older one defines its target with the public module, whether its headers are installed or not.
# The rows that queue keys or wheel turns are built only where the header is found.
find_package(Qt6 QUIET OPTIONAL_COMPONENTS GuiPrivate)
if(TARGET Qt6::GuiPrivate)
  get_target_property(_gui_private_dirs Qt6::GuiPrivate INTERFACE_INCLUDE_DIRECTORIES)
  find_file(PENWICK_QPA_KEY_QUEUE_HEADER qpa/qwindowsysteminterface.h PATHS ${_gui_private_dirs} NO_DEFAULT_PATH)
endif()
if(PENWICK_QPA_KEY_QUEUE_HEADER)
  target_link_libraries(test_mainwindow PRIVATE Qt6::GuiPrivate)
  target_compile_definitions(test_mainwindow PRIVATE PENWICK_QT_GUI_PRIVATE)
else()
  message(STATUS "Qt's private GUI headers not found: test_mainwindow skips the rows that queue keys or wheel turns as the window system does")
endif()
