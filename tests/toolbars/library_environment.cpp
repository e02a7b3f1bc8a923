// Every test of this label that makes texts or imports SVG loads the stand-in SVG library from the
// build tree.
#include "support/graphic_library_environment.h"

namespace {
const ::testing::Environment* const kToolbarsGraphicEnvironment =
    ::testing::AddGlobalTestEnvironment(new BuiltGraphicLibrary(QStringLiteral(GRAPHIC_LIBRARY_PATH)));
}  // namespace
