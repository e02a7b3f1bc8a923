# The importer loads the stand-in SVG library from the build tree at run time; it never links it.
add_dependencies(test_import graphic)
