#include "quendle_plugin/windows/quendle_plugin.h"

#include "quendle_plugin/windows/main_bundle_path.h"

namespace quendle_plugin {

void QuendlePlugin::RegisterWithRegistrar(plugin_client::PluginRegistrar* registrar) {
    auto channel = std::make_unique<plugin_client::MethodChannel>(
        registrar->messenger(), "quendle_plugin", &plugin_client::StandardMethodCodec::instance());
    auto plugin = std::make_unique<QuendlePlugin>();
    // The registrar owns the plug-in and outlives the handler, so a plain pointer is enough.
    channel->SetMethodCallHandler(
        [plugin = plugin.get()](const plugin_client::MethodCall& call,
                                std::unique_ptr<plugin_client::MethodResult> result) {
            plugin->HandleMethodCall(call, std::move(result));
        });
    registrar->AddPlugin(std::move(plugin));
    // The channel object goes here; its handler stays with the messenger.
}

void QuendlePlugin::HandleMethodCall(const plugin_client::MethodCall& call,
                                     std::unique_ptr<plugin_client::MethodResult> result) {
    // Byte-exact: no case folding, no trimming. Arguments are ignored.
    if (call.method != "getMainBundlePath") {
        result->NotImplemented();
        return;
    }
    const std::string path = GetMainBundlePath();
    if (path.empty()) {
        result->NotImplemented();
    } else {
        result->Success(plugin_client::EncodableValue(path));
    }
}

}  // namespace quendle_plugin
