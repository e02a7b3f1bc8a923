# The tests load the stand-in library from the build tree at run time; they never link it.
add_dependencies(test_graphic graphic)
target_include_directories(test_graphic PRIVATE ${CMAKE_SOURCE_DIR}/native/graphic/include)
