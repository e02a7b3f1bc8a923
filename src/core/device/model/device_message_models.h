#pragma once
// Typed readers of the messages the driver service sends.
#include <QList>
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "core/device/model/active_device.h"

// "Event.Dev.ConnectStatus". Its "content" must be present.
struct DeviceConnectionModel {
    std::optional<QString> connectStatus;  // "Connection" or "DisConnection"
    std::optional<QString> deviceId;
    std::optional<ActiveDevice> connectInfo;
    static DeviceConnectionModel fromJson(const nlohmann::ordered_json& map);
};

struct DeviceWorkStatusContent {
    QString workStatus;  // "Wait": the machine asks for its next task
    QString deviceId;
    static DeviceWorkStatusContent fromJson(const nlohmann::ordered_json& map);
};

// "Event.Dev.WorkStatus", the reply to a stop, and the task events without figures.
struct DeviceWorkStatusModel {
    std::optional<QString> mid;
    QString replyMid;
    std::optional<QString> subject;
    DeviceWorkStatusContent content;
    static DeviceWorkStatusModel fromJson(const nlohmann::ordered_json& map);
};

// The reply to a task message (read from the whole message), and the content of
// "Event.Task.Progress" and "Event.Task.Completed".
struct DeviceContent {
    std::optional<qint64> code;
    std::optional<QString> message;
    std::optional<qint64> progress;
    std::optional<qint64> total;
    std::optional<QString> connectStatus;
    std::optional<QString> deviceId;
    std::optional<QString> active;
    std::optional<bool> status;
    QString taskCount = QStringLiteral("null");
    QString taskRepeat = QStringLiteral("null");
    static DeviceContent fromJson(const nlohmann::ordered_json& map);
};

struct DeviceModelData {
    // Both present exactly when "active_device" is: the scan names and the discovered machines.
    std::optional<QList<QString>> names;
    std::optional<QList<ActiveDevice>> devices;
    static DeviceModelData fromJson(const nlohmann::ordered_json& map);
};

// The content of a reply to a dispatch: a code, the reply's data and a message.
template <class Data>
struct DeviceReplyContent {
    std::optional<qint64> code;
    std::optional<Data> data;
    std::optional<QString> message;
    static DeviceReplyContent fromJson(const nlohmann::ordered_json& map);
};

// A reply to a dispatch: its own and the dispatch's ids and subjects, and its content.
template <class Data>
struct DeviceReply {
    std::optional<QString> mid, subject, replyMid, replySubject;
    std::optional<DeviceReplyContent<Data>> content;
    static DeviceReply fromJson(const nlohmann::ordered_json& map);
};

// The replies to "Disp.Dev.BleScan" and "Disp.Dev.Discover".
using DeviceModelContent = DeviceReplyContent<DeviceModelData>;
using DeviceModel = DeviceReply<DeviceModelData>;

struct DeviceConnectStateData {
    std::optional<QList<ActiveDevice>> activeDevice;
    std::optional<QString> deviceId;  // present on success
    static DeviceConnectStateData fromJson(const nlohmann::ordered_json& map);
};

// The replies to "Disp.Dev.Conn" and "Disp.Dev.ConnectBleDevice".
using DeviceConnectStateContent = DeviceReplyContent<DeviceConnectStateData>;
using DeviceConnectStateModel = DeviceReply<DeviceConnectStateData>;
