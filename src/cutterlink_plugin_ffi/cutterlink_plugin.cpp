/*
 * Starts the driver service in a fixed order: library name, service, handler, worker. The handler
 * is thus in place before the worker can receive a text, and a call while the service is started
 * changes nothing.
 */
#include "cutterlink_plugin_ffi/cutterlink_plugin.h"

#include <QDir>

#include "cutterlink_plugin_ffi/cutterlink_lib.h"

QString getResourcePath() { return QDir::currentPath() + QStringLiteral("/Resources"); }

void initDriverServer(const QString& resourceDir, const QString& cacheDir,
                      std::function<void(const QString& text)> onMessage, const QString& libraryPath) {
    if (Cutterlink::isStarted()) return;
    if (!libraryPath.isEmpty()) Cutterlink::setLibraryName(libraryPath);
    Cutterlink::startCutterlink(resourceDir, cacheDir);
    Cutterlink::setMessageHandler(std::move(onMessage));
    Cutterlink::startWorker();
}
