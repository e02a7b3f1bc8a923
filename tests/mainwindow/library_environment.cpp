// Every test of this label loads the stand-in SVG and text library from the build tree.
#include "support/graphic_library_environment.h"
#include "support/build_paths.h"

namespace {
const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new BuiltGraphicLibrary(build_paths::graphicLibrary()));
}  // namespace
