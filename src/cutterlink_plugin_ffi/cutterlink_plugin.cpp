#include "cutterlink_plugin_ffi/cutterlink_plugin.h"

#include <QDir>

#include "core/device/device_manager.h"
#include "cutterlink_plugin_ffi/cutterlink_lib.h"

QString getResourcePath() { return QDir::currentPath() + QStringLiteral("/Resources"); }

void initDriverServer(const QString& resourceDir, const QString& cacheDir, const QString& libraryPath) {
    if (Cutterlink::isStarted()) return;
    if (!libraryPath.isEmpty()) Cutterlink::setLibraryName(libraryPath);
    Cutterlink::startCutterlink(resourceDir, cacheDir);
    Cutterlink::setMessageHandler([](const QString& text) { DeviceManager::routeMessage(text); });
    Cutterlink::startWorker();
}
