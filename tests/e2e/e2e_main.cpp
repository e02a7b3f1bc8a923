#include <gtest/gtest.h>

#include "graphic_plugin_ffi/graphic_bindings.h"
#include "quendle_plugin/host_plugins.h"
#include "route/error_hooks.h"

// The road runs in the application object main() makes, with its error hooks and host plug-in;
// offscreen unless a display is asked for.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    PenwickApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Penwick"));
    ErrorHooks::install();
    // The stand-in libraries of the build tree, where main() finds them beside the executable.
    GraphicBindings::setLibraryPath(QStringLiteral(GRAPHIC_LIBRARY_PATH));
    const HostPlugins hostPlugins = registerHostPlugins(QStringLiteral(QUENDLE_PLUGIN_PATH));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
