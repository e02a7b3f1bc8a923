# The road runs the local cloud stand-in in-process, the stand-in driver service and SVG library of
# the build tree (loaded at run time, never linked), and the host plug-in as main() loads it.
target_link_libraries(test_e2e PRIVATE devcloud_core)
add_dependencies(test_e2e cutterlink graphic quendle_plugin_plugin)
# Offscreen, the road's screen is a desktop's 1920 x 1080 rather than the plug-in's 800 x 800.
file(WRITE ${CMAKE_BINARY_DIR}/e2e-screen.json
  "{\"screens\":[{\"name\":\"E2E\",\"x\":0,\"y\":0,\"width\":1920,\"height\":1080,\"logicalDpi\":96,\"dpr\":1}]}\n")
# update road: its test archives are written with libzip.
target_link_libraries(test_e2e PRIVATE PkgConfig::LIBZIP)
# A road walks many screens, the language roads all of them in twelve languages: room for a loaded
# two-core machine.
set(test_properties TIMEOUT 900)
