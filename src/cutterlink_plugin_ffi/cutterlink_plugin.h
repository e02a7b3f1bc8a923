#pragma once
// Binding to the native device-driver service.
#include <QString>

// Starts the driver service with `resourceDir` and `cacheDir`, installs the message handler and
// starts the worker thread that waits for the service's messages. Throws when the service cannot
// be loaded or started.
void initDriverServer(const QString& resourceDir, const QString& cacheDir);
