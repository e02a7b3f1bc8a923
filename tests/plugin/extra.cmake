# The plug-in library under test, its pure folder logic, and the Windows cross build.
add_dependencies(test_plugin quendle_plugin_plugin)
target_sources(test_plugin PRIVATE ${CMAKE_SOURCE_DIR}/src/quendle_plugin/windows/main_bundle_path.cpp)

add_test(NAME plugin.WindowsCrossBuild
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/build-windows-plugin.sh)
set_tests_properties(plugin.WindowsCrossBuild PROPERTIES LABELS plugin TIMEOUT 600)
