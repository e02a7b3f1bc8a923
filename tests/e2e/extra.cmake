# The road runs the local cloud stand-in in-process, the stand-in driver service and SVG library of
# the build tree (loaded at run time, never linked), and the host plug-in as main() loads it.
target_link_libraries(test_e2e PRIVATE devcloud_core)
add_dependencies(test_e2e cutterlink graphic quendle_plugin_plugin)
target_compile_definitions(test_e2e PRIVATE
  CUTTERLINK_LIBRARY_PATH="$<TARGET_FILE:cutterlink>"
  GRAPHIC_LIBRARY_PATH="$<TARGET_FILE:graphic>"
  QUENDLE_PLUGIN_PATH="$<TARGET_FILE:quendle_plugin_plugin>"
  E2E_SHOTS_DIR="${CMAKE_BINARY_DIR}/e2e-shots")
