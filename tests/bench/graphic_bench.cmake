add_dependencies(graphic_bench graphic)
target_compile_definitions(graphic_bench PRIVATE GRAPHIC_LIBRARY_PATH="$<TARGET_FILE:graphic>")
target_include_directories(graphic_bench PRIVATE ${CMAKE_SOURCE_DIR}/native/graphic/include)
