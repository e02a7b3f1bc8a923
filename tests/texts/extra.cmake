# The translation download tests serve files from a local cpp-httplib server.
pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(test_texts PRIVATE PkgConfig::CPP_HTTPLIB devcloud_core)
# Fontconfig is given a configuration that knows no font: the texts show in the fonts the
# application registers itself or in none, as on a desktop that lacks them. The test environment
# takes it from this variable of the tests' own; a FONTCONFIG_FILE of the caller it sets aside.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/no-system-fonts.conf "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n")
set(test_properties ENVIRONMENT_MODIFICATION "PENWICK_TEST_FONTCONFIG_FILE=set:${CMAKE_CURRENT_BINARY_DIR}/no-system-fonts.conf")
