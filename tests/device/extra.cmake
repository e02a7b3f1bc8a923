# The device tests load the stand-in service from the build tree.
add_dependencies(test_${label} cutterlink)
# A service that keeps the texts it is given, to check who owns them.
add_library(keeping_cutterlink SHARED ${CMAKE_CURRENT_LIST_DIR}/keeping_service.c)
target_include_directories(keeping_cutterlink PRIVATE ${CMAKE_SOURCE_DIR}/native/cutterlink)
add_dependencies(test_${label} keeping_cutterlink)
