#include <gtest/gtest.h>

#include "graphic_plugin_ffi/graphic_bindings.h"
#include "foundation/log/logger_manager.h"
#include "quendle_plugin/host_plugins.h"
#include "route/error_hooks.h"
#include "support/build_paths.h"
#include "support/test_environment.h"

// The road runs in the application object main() makes, with its error hooks and host plug-in;
// offscreen unless a display is asked for.
int main(int argc, char** argv) {
    const TestEnvironment environment;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + build_paths::e2eScreenConfig().toLocal8Bit());
    PenwickApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Penwick"));
    ErrorHooks::install();
    LoggerManager::instance().setConsoleEnabled(false);  // the day's log file keeps every line
    // The stand-in libraries of the build tree, where main() finds them beside the executable.
    GraphicBindings::setLibraryPath(build_paths::graphicLibrary());
    const HostPlugins hostPlugins = registerHostPlugins(build_paths::hostPluginLibrary());
    ::testing::InitGoogleTest(&argc, argv);
    startEachTestWithThePointerAtRest();
    return RUN_ALL_TESTS();
}
