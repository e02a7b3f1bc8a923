#include <QApplication>
#include <QLabel>

#include "quendle_plugin/host_plugins.h"

// Start-up is filled in by the foundation work; this shows the window.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Penwick"));

    // Host plug-ins: loaded once, registered on the application's messenger until main returns.
    const HostPlugins hostPlugins = registerHostPlugins();

    QWidget w;
    w.setWindowTitle(QStringLiteral("Penwick"));
    w.resize(1280, 800);
    w.show();
    return app.exec();
}
