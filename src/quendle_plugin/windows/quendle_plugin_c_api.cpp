/*
 * Turns the host's C registrar reference into its C++ wrapper and registers the plug-in on it;
 * without a wrapper nothing is registered.
 */
#include "quendle_plugin/quendle_plugin_c_api.h"

#include "quendle_plugin/windows/quendle_plugin.h"

void QuendlePluginCApiRegisterWithRegistrar(PwPluginRegistrarRef registrar) {
    auto* wrapper = plugin_client::PluginRegistrarManager::GetInstance().GetRegistrar(registrar);
    if (!wrapper) return;  // a host of another interface version
    quendle_plugin::QuendlePlugin::RegisterWithRegistrar(wrapper);
}
