#pragma once
// The device manager singleton: device types, connected machines, last scan results, and the
// routing of the driver service's messages into device events.
#include <QList>
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "core/device/model/device_info_model.h"
#include "core/device/model/device_message_models.h"
#include "core/device/model/device_type_response_model.h"

class DeviceManager {
public:
    static DeviceManager& instance();
    // Drops the singleton so the next use creates a new one.
    static void dispose();

    // The first-level router of every message text from the driver service (main thread): scan and
    // discover replies become their events; every other text goes through syncCommonMsgData and
    // then becomes a CutterlinkEvent. A text that is not a JSON object is logged and skipped.
    static void routeMessage(const QString& text);

    // Keeps the device list up to date from one message (its text and the JSON object parsed from it)
    // and fires the connection events. Throws DeviceRecordError when a message part it needs is
    // missing or mistyped.
    void syncCommonMsgData(const QString& text, const nlohmann::ordered_json& json);
    void subDeviceConnectStatus(const QString& text, const nlohmann::ordered_json& json);

    // Sends the disconnect message of every connected machine, in list order; the list is kept.
    void disconnectedDevices();
    // disconnectedDevices(), then forgets the scan results and the connected machines.
    void clearAllDeviceData();

    QList<DeviceTypeInfoModel> deviceTypes;
    // The connected machines, newest first.
    QList<DeviceInfoModel> devices;
    std::optional<DeviceModel> lastScanModel;
    std::optional<DeviceModel> lastDiscoverModel;

private:
    DeviceManager() = default;
};
