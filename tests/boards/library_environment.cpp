// Every test of this label that imports SVG loads the stand-in SVG library from the build tree.
#include <gtest/gtest.h>

#include "graphic_plugin_ffi/graphic_bindings.h"

namespace {
class BuiltGraphicLibrary : public ::testing::Environment {
public:
    void SetUp() override { GraphicBindings::setLibraryPath(QStringLiteral(GRAPHIC_LIBRARY_PATH)); }
};
const ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new BuiltGraphicLibrary);
}  // namespace
