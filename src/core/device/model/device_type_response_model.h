#pragma once
// The cloud's list of machine types (GET <api>/device/info).
#include <QList>
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

struct DeviceTypeInfoModel {
    std::optional<QString> id, deviceName, logo, type, remark;
    static DeviceTypeInfoModel fromJson(const nlohmann::ordered_json& map);  // null gives an empty record
};

struct DeviceTypeResponseModel {
    QString code = QStringLiteral("null");  // "200" means success
    std::optional<QList<DeviceTypeInfoModel>> data;
    // Called on a blank instance by the HTTP client; answers the filled record.
    DeviceTypeResponseModel fromJson(const nlohmann::ordered_json& map) const;
};
