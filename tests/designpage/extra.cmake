# The design page tests parse SVG through the build tree's stand-in library.
add_dependencies(test_designpage graphic)
target_compile_definitions(test_designpage PRIVATE GRAPHIC_LIBRARY_PATH="$<TARGET_FILE:graphic>")
