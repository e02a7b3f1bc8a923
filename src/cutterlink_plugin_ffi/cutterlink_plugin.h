#pragma once
// Start-up of the native device-driver service.
#include <QString>
#include <functional>

// The process's working folder followed by "/Resources".
QString getResourcePath();

// Starts the driver service with `resourceDir` and `cacheDir`, installs `onMessage` (the device
// manager's router) as the message handler and starts the worker thread that waits for the
// service's messages. `libraryPath` (optional) overrides the library's name or path. Throws when the
// service cannot be loaded or started; nothing is installed then and later sends do nothing.
void initDriverServer(const QString& resourceDir, const QString& cacheDir,
                      std::function<void(const QString& text)> onMessage, const QString& libraryPath = QString());
