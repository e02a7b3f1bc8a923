/*
 * Asks the plug-in for the install folder over a method channel and turns the untyped reply into
 * an optional QString.
 */
#include "quendle_plugin/quendle_plugin_method_channel.h"

MethodChannelQuendlePlugin::MethodChannelQuendlePlugin(embedding::BinaryMessenger& messenger)
    : _methodChannel("quendle_plugin", messenger) {}

QFuture<std::optional<QString>> MethodChannelQuendlePlugin::getMainBundlePath() {
    // The continuation takes a value, so a failed call skips it and its exception passes on; the
    // throw below likewise ends up in the returned future.
    return _methodChannel.invokeMethod("getMainBundlePath")
        .then([](const embedding::EncodableValue& reply) -> std::optional<QString> {
            if (reply.isNull()) return std::nullopt;
            if (const auto* text = reply.getIf<std::string>()) return QString::fromStdString(*text);
            throw embedding::CodecError("getMainBundlePath answered with a value that is not text");
        });
}
