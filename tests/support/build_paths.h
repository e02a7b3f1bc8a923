#pragma once
// Where the build tree keeps what the tests load, read and write. The paths are compiled into one
// generated source only: a test unit that named the checkout's folder would miss the compiler
// cache in a clone anywhere else.
#include <QString>

namespace build_paths {

QString sourceDir();
QString binaryDir();
QString fixturesDir();
QString cmakeCommand();
QString graphicLibrary();     // the stand-in SVG library
QString cutterlinkLibrary();  // the stand-in driver service
QString keepingServiceLibrary();
QString hostPluginLibrary();
QString e2eShotsDir();
QString e2eScreenConfig();
QString tracerOutputDir();

}  // namespace build_paths
