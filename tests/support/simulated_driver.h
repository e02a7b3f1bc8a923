#pragma once
// The stand-in driver service of the build tree, its messages routed as the application routes them.
#include <QDir>
#include <QString>
#include <string>

#include "core/device/device_manager.h"
#include "cutterlink_plugin_ffi/cutterlink_lib.h"
#include "cutterlink_plugin_ffi/cutterlink_plugin.h"
#include "support/build_paths.h"

namespace testdriver {

// Starts the service with its Resources/ and cache/ folders under `root`; its accepted jobs land in
// cache/cutterlink_jobs.
inline void start(const QString& root) {
    QDir(root).mkpath(QStringLiteral("Resources"));
    QDir(root).mkpath(QStringLiteral("cache"));
    initDriverServer(root + QStringLiteral("/Resources"), root + QStringLiteral("/cache"), &DeviceManager::routeMessage,
                     build_paths::cutterlinkLibrary());
}

// Sends a control text (a scenario, a job advance) to the simulated machines; 0 when taken.
inline int control(const std::string& json) { return Cutterlink::simControl(QString::fromStdString(json)); }

}  // namespace testdriver
