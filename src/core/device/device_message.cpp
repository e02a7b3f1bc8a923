/*
 * Turns device commands into the JSON texts sent to the driver service. Most builders fill a
 * content object key by key, which fixes the key order, and pass it to build(), which adds the
 * message id and the subject; the Bluetooth scan writes its whole envelope itself. A message about
 * one machine carries that machine's id or name as its message id too. The builders share just the
 * two constant texts and change no state, so their order of calls is free.
 */
#include "core/device/device_message.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

const QString DeviceMessage::kDefaultMid = QStringLiteral("ef6dd680-0216-4eba-8dda-8ccfdf8db075");
const QString DeviceMessage::kRunCmdCommand = QStringLiteral("GCommand");

namespace {

// The JSON library keeps its strings as UTF-8, which is what toStdString() yields.
std::string utf8(const QString& s) { return s.toStdString(); }
// Only an absent text takes the substitute; a present but empty one is still written as "".
Json textOr(const DeviceMessage::Text& t, const Json& absent) { return t ? Json(utf8(*t)) : absent; }
Json textOrEmpty(const DeviceMessage::Text& t) { return textOr(t, Json("")); }

// For device id "A1" and subject "Ctrl.Action.Load", deviceOnly() gets
// {"mid":"A1","subject":"Ctrl.Action.Load","content":{"device_id":"A1"}}. With an absent id the
// mid becomes kDefaultMid and "device_id" becomes "".
QString build(const DeviceMessage::Text& mid, const char* subject, Json content) {
    Json j = Json::object();
    j["mid"] = utf8(mid.value_or(DeviceMessage::kDefaultMid));
    j["subject"] = subject;
    j["content"] = std::move(content);
    // Indent -1 keeps the text on one line. The replace handler puts U+FFFD in place of invalid
    // UTF-8, where the default handler would throw.
    return QString::fromStdString(j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString deviceOnly(const DeviceMessage::Text& deviceId, const char* subject) {
    Json c = Json::object();
    c["device_id"] = textOrEmpty(deviceId);
    return build(deviceId, subject, std::move(c));
}

}  // namespace

QString DeviceMessage::devDispDisCoverString() {
    Json c = Json::object();
    c["device_type"] = "1";
    c["auto_connect"] = "0";
    c["clear_connect"] = "0";
    return build(std::nullopt, "Disp.Dev.Discover", std::move(c));
}

QString DeviceMessage::devAllComm() {
    Json c = Json::object();
    c["auto_connect"] = "1";
    return build(std::nullopt, "Disp.Dev.DiscoverAllComm", std::move(c));
}

// Cannot go through build(): here "clear_connect" is the number 0, stands outside the content and
// comes before "mid".
QString DeviceMessage::devBleScanString() {
    Json j = Json::object();
    j["clear_connect"] = 0;
    j["mid"] = utf8(kDefaultMid);
    j["subject"] = "Disp.Dev.BleScan";
    j["content"] = Json::object();
    return QString::fromStdString(j.dump());
}

QString DeviceMessage::devConnectByUsb(const Text& deviceId, const Text& connectMethod) {
    Json c = Json::object();
    // An absent id is null here, while the other device messages write "".
    c["device_id"] = textOr(deviceId, nullptr);
    c["connect_method"] = utf8(connectMethod.value_or(QStringLiteral("USB")));
    return build(deviceId, "Disp.Dev.Conn", std::move(c));
}

QString DeviceMessage::devConnectBleDeviceString(const Text& bleName) {
    Json c = Json::object();
    c["dev_name"] = textOrEmpty(bleName);
    // This message has no device id, so the Bluetooth name doubles as the message id.
    return build(bleName, "Disp.Dev.ConnectBleDevice", std::move(c));
}

QString DeviceMessage::devDisConnectString(const Text& deviceId) { return deviceOnly(deviceId, "Disp.Dev.Disconn"); }

QString DeviceMessage::devFirmwareUpdate(const Text& binPath, const Text& version, const Text& classify,
                                         const Text& ports) {
    // No machine is named, so the default mid is used. All four caller values keep their keys even
    // when absent.
    Json c = Json::object();
    c["binpath"] = textOr(binPath, nullptr);
    c["classify"] = textOr(classify, nullptr);
    c["version"] = textOr(version, nullptr);
    c["ports"] = textOr(ports, nullptr);
    c["method"] = "writebin";
    return build(std::nullopt, "Disp.Firmware.Flush", std::move(c));
}

QString DeviceMessage::devGoHomeString(const Text& deviceId) { return deviceOnly(deviceId, "Ctrl.Action.GoHome"); }
QString DeviceMessage::devLoadString(const Text& deviceId) { return deviceOnly(deviceId, "Ctrl.Action.Load"); }
QString DeviceMessage::devUnloadString(const Text& deviceId) { return deviceOnly(deviceId, "Ctrl.Action.Unload"); }

QString DeviceMessage::devSeekMarkString(const Text& deviceId) {
    Json c = Json::object();
    c["device_id"] = textOrEmpty(deviceId);
    c["index"] = "1";
    return build(deviceId, "Ctrl.Action.SeekMark", std::move(c));
}

QString DeviceMessage::deviceGCommandString(const Text& gcommand, const Text& deviceId) {
    Json c = Json::object();
    c["device_type"] = "2";
    c["auto_connect"] = "1";
    c["device_id"] = textOrEmpty(deviceId);
    // "command" holds the fixed name; the caller's own text travels in "gcommand".
    c["command"] = utf8(kRunCmdCommand);
    c["gcommand"] = textOrEmpty(gcommand);
    return build(deviceId, "Ctrl.Action.RunCmd", std::move(c));
}

QString DeviceMessage::devPressureCuttingString(const Text& deviceId, const Text& pressure, const Text& speed) {
    Json c = Json::object();
    c["device_id"] = textOrEmpty(deviceId);
    c["test_mode"] = "pressure";
    c["pressure"] = textOrEmpty(pressure);
    c["speed"] = textOrEmpty(speed);
    return build(deviceId, "Ctrl.Task.RunTest", std::move(c));
}

QString DeviceMessage::devStopString(const Text& deviceId) {
    Json c = Json::object();
    c["device_id"] = textOrEmpty(deviceId);
    // Written empty each time, so the machine is the only target this message names.
    c["task_id"] = "";
    return build(deviceId, "Ctrl.Task.Stop", std::move(c));
}
