#pragma once
// The application's entry to the host plug-in: the folder that holds the running executable (the
// update check hands it to the installer).
#include "quendle_plugin/quendle_plugin_platform_interface.h"

class QuendlePlugin {
public:
    // See MethodChannelQuendlePlugin::getMainBundlePath.
    QFuture<std::optional<QString>> getMainBundlePath() const {
        return QuendlePluginPlatform::instance().getMainBundlePath();
    }
};
