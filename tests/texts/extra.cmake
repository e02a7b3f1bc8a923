# The translation download tests serve files from a local cpp-httplib server.
pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(test_texts PRIVATE PkgConfig::CPP_HTTPLIB)
