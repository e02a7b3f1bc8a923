#pragma once
// The native side of the "quendle_plugin" method channel: answers "getMainBundlePath" with the
// folder of the running executable.
#include <memory>

#include "platform/embedding/plugin_client.h"

namespace quendle_plugin {

class QuendlePlugin : public plugin_client::Plugin {
public:
    static void RegisterWithRegistrar(plugin_client::PluginRegistrar* registrar);

    QuendlePlugin() = default;
    ~QuendlePlugin() override = default;

    // Answers exactly once; the result object is gone when this returns.
    void HandleMethodCall(const plugin_client::MethodCall& call,
                          std::unique_ptr<plugin_client::MethodResult> result);
};

}  // namespace quendle_plugin
