#pragma once
// The platform interface of the install-folder call, with one shared implementation.
#include <QFuture>
#include <QString>
#include <memory>
#include <optional>

class QuendlePluginPlatform {
public:
    virtual ~QuendlePluginPlatform() = default;

    // The shared implementation, made on first use: a MethodChannelQuendlePlugin on the
    // application's messenger. Main thread only.
    static QuendlePluginPlatform& instance();
    // Replaces the shared implementation (another platform, or a test double).
    static void setInstance(std::unique_ptr<QuendlePluginPlatform> platform);

    // The folder that holds the running executable; nullopt for a null answer. Fails when the
    // platform cannot tell it (see MethodChannelQuendlePlugin::getMainBundlePath).
    virtual QFuture<std::optional<QString>> getMainBundlePath() = 0;
};
