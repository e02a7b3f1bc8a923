# The design page tests parse SVG through the build tree's stand-in library.
add_dependencies(test_designpage graphic)
