#pragma once
// Start-up's loading of the host plug-in libraries.
#include <QString>
#include <memory>
#include <vector>

#include "platform/embedding/binary_messenger.h"
#include "platform/embedding/plugin_library.h"

// The loaded plug-ins; they stay registered until this goes.
using HostPlugins = std::vector<std::unique_ptr<embedding::PluginLibrary>>;

inline constexpr char kQuendlePluginLibrary[] = "quendle_plugin_plugin";
inline constexpr char kQuendlePluginRegisterFunction[] = "QuendlePluginCApiRegisterWithRegistrar";

// Loads the plug-in library (by default the one next to the executable) and calls its
// registration export once, on `messenger`. A library that cannot be loaded is logged and left
// out: its channel then answers as not implemented.
HostPlugins registerHostPlugins(const QString& quendlePluginPath = QString(),
                                embedding::BinaryMessenger& messenger = embedding::appMessenger());
