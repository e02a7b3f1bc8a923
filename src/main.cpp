#include "quendle_plugin/host_plugins.h"
#include "route/error_hooks.h"
#include "route/startup.h"

int main(int argc, char** argv) {
    PenwickApplication app(argc, argv);  // binds the toolkit; every event delivery is guarded
    QApplication::setApplicationName(QStringLiteral("Penwick"));
    QApplication::setApplicationVersion(QStringLiteral(PENWICK_VERSION));
    ErrorHooks::install();

    // Host plug-ins: loaded once, registered on the application's messenger until main returns.
    const HostPlugins hostPlugins = registerHostPlugins();

    Startup startup(StartupSeams::platform());
    if (!startup.run()) return 1;
    return app.exec();
}
