#pragma once
// "Event.Dev.DevStatus": the state of a machine's buttons, sensors and axes.
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

struct DeviceStatusData {
    std::optional<double> axisX, axisY, axisZ, panA, panB;
    std::optional<qint64> buttonVal, seekStatus, sensorSeek, workStatus;
    std::optional<bool> buttonPaper;  // true while material is loaded
    std::optional<bool> buttonPause, buttonPower;
    std::optional<bool> buttonStart;  // the machine's start button is held
    std::optional<bool> existMate, flowCtrl, sensorMate, sensorPanA, sensorPanB, sensorXLimit;
    std::optional<QString> sn, ver;

    static DeviceStatusData fromJson(const nlohmann::ordered_json& map);
    // The reader's keys in the reader's order; absent fields as null.
    nlohmann::ordered_json toJson() const;
};

struct DeviceStatusContent {
    std::optional<DeviceStatusData> status;
    std::optional<QString> deviceId;
    static DeviceStatusContent fromJson(const nlohmann::ordered_json& map);
};

struct DeviceStatusModel {
    std::optional<QString> mid;
    std::optional<QString> subject;
    std::optional<DeviceStatusContent> content;
    static DeviceStatusModel fromJson(const nlohmann::ordered_json& map);
};
