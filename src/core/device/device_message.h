#pragma once
// Builders of the messages the app sends to the driver service: compact JSON, keys in a fixed
// order, content values as texts. No builder validates its input.
#include <QString>
#include <optional>

class DeviceMessage {
public:
    using Text = std::optional<QString>;

    static const QString kDefaultMid;     // service-level messages and absent device values
    static const QString kRunCmdCommand;  // the fixed "command" of "Ctrl.Action.RunCmd"

    static QString devDispDisCoverString();
    static QString devAllComm();
    static QString devBleScanString();
    // "device_id" is null when the id is absent; the method defaults to "USB".
    static QString devConnectByUsb(const Text& deviceId, const Text& connectMethod = std::nullopt);
    static QString devConnectBleDeviceString(const Text& bleName);
    static QString devDisConnectString(const Text& deviceId);
    // Absent texts are written as null.
    static QString devFirmwareUpdate(const Text& binPath, const Text& version, const Text& classify, const Text& ports);
    static QString devGoHomeString(const Text& deviceId);
    static QString devLoadString(const Text& deviceId);
    static QString devUnloadString(const Text& deviceId);
    static QString devSeekMarkString(const Text& deviceId);
    static QString deviceGCommandString(const Text& gcommand, const Text& deviceId);
    static QString devPressureCuttingString(const Text& deviceId, const Text& pressure, const Text& speed);
    static QString devStopString(const Text& deviceId);
};
