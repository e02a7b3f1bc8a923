#pragma once
// One connected machine as the device manager keeps it (no JSON form).
#include <QString>
#include <optional>

#include "core/device/model/active_device.h"
#include "core/device/model/device_status_model.h"

struct DeviceInfoModel {
    std::optional<QString> deviceId;
    std::optional<QString> bleName;
    std::optional<QString> productName;
    std::optional<QString> deviceSn;
    std::optional<DeviceStatusModel> status;  // absent until the first status message
    std::optional<ActiveDevice> connectInfo;

    static DeviceInfoModel fromActiveDevice(const ActiveDevice& d) {
        return {d.deviceId, d.bleName, d.productName, d.productSn, std::nullopt, d};
    }
};
