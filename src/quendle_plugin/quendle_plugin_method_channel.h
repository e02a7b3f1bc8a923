#pragma once
// The install-folder call over the "quendle_plugin" method channel.
#include "platform/embedding/method_channel.h"
#include "quendle_plugin/quendle_plugin_platform_interface.h"

class MethodChannelQuendlePlugin : public QuendlePluginPlatform {
public:
    explicit MethodChannelQuendlePlugin(
        embedding::BinaryMessenger& messenger = embedding::appMessenger());

    // Calls "getMainBundlePath" with no arguments. Resolves with the folder, or with nullopt when
    // the answer is null. Fails with embedding::MissingPluginException when the answer is "not
    // implemented" (the plug-in found no folder) or nobody handles the channel (no plug-in loaded),
    // embedding::PlatformException on an error answer and embedding::CodecError on an answer that
    // is not text; the caller handles each.
    QFuture<std::optional<QString>> getMainBundlePath() override;

    const embedding::MethodChannel& methodChannel() const { return _methodChannel; }

private:
    const embedding::MethodChannel _methodChannel;
};
