/*
 * Holds the one shared implementation in a function-local static that is filled lazily or replaced
 * from outside.
 */
#include "quendle_plugin/quendle_plugin_platform_interface.h"

#include "quendle_plugin/quendle_plugin_method_channel.h"

namespace {
std::unique_ptr<QuendlePluginPlatform>& sharedInstance() {
    static std::unique_ptr<QuendlePluginPlatform> platform;
    return platform;
}
}  // namespace

QuendlePluginPlatform& QuendlePluginPlatform::instance() {
    // Taken by reference, so the assignment below fills the shared slot itself.
    auto& platform = sharedInstance();
    if (!platform) platform = std::make_unique<MethodChannelQuendlePlugin>();
    return *platform;
}

void QuendlePluginPlatform::setInstance(std::unique_ptr<QuendlePluginPlatform> platform) {
    // Destroys the previous implementation, so references obtained earlier from instance() become
    // invalid.
    sharedInstance() = std::move(platform);
}
