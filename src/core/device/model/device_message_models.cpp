/*
 * Turns parsed messages of the driver service into typed records, each fromJson() handing nested
 * objects to the next one. A DeviceRecordError at any depth passes through all of them, so a
 * message is read whole or not at all. Replies to dispatches share one templated envelope and
 * content, and differ only in the Data type that reads their "data" object.
 */
#include "core/device/model/device_message_models.h"

#include <nlohmann/json.hpp>

#include "core/device/model/device_json.h"

using namespace device_json;

DeviceConnectionModel DeviceConnectionModel::fromJson(const Json& map) {
    requireObject(map, "message");
    // The id and subject are checked for type but not kept.
    string(map, "mid");
    string(map, "subject");
    const Json* c = object(map, "content");
    // Absent and null content both end here, whereas the other message readers let content be
    // missing.
    if (!c) throw DeviceRecordError("connection status without \"content\"");
    DeviceConnectionModel m;
    m.connectStatus = string(*c, "connect_status");
    m.deviceId = string(*c, "device_id");
    if (const Json* info = object(*c, "connect_info")) m.connectInfo = ActiveDevice::fromJson(*info);
    return m;
}

DeviceWorkStatusContent DeviceWorkStatusContent::fromJson(const Json& map) {
    requireObject(map, "content");
    // A missing text becomes an empty one, so callers cannot tell the two apart.
    return {string(map, "work_status").value_or(QString()), string(map, "device_id").value_or(QString())};
}

DeviceWorkStatusModel DeviceWorkStatusModel::fromJson(const Json& map) {
    requireObject(map, "message");
    DeviceWorkStatusModel m;
    m.mid = string(map, "mid");
    m.replyMid = string(map, "reply_mid").value_or(QString());
    m.subject = string(map, "subject");
    // Without content the member keeps its two empty texts, and the message still reads.
    if (const Json* c = object(map, "content")) m.content = DeviceWorkStatusContent::fromJson(*c);
    return m;
}

DeviceContent DeviceContent::fromJson(const Json& map) {
    requireObject(map, "content");
    DeviceContent c;
    c.code = integer(map, "code");
    c.message = string(map, "message");
    c.progress = integer(map, "progress");
    c.total = integer(map, "total");
    c.connectStatus = string(map, "connect_status");
    c.deviceId = string(map, "device_id");
    c.active = string(map, "active");
    c.status = boolean(map, "status");
    // The counts may arrive as numbers or texts: 2 and "2" both become "2", and a missing count
    // becomes "null".
    c.taskCount = anyText(map, "task_count");
    c.taskRepeat = anyText(map, "task_repeat");
    return c;
}

DeviceModelData DeviceModelData::fromJson(const Json& map) {
    requireObject(map, "data");
    DeviceModelData d;
    if (const Json* list = array(map, "active_device")) {
        // Both lists are created before the loop, so an empty array gives two present, empty
        // lists, distinct from an absent one.
        d.names.emplace();
        d.devices.emplace();
        for (const Json& e : *list) {
            // Sorts a mixed list by element type and skips the rest: ["A", {}, 7] gives one name
            // and one device. The order within each list is kept.
            if (e.is_string()) {
                d.names->append(QString::fromStdString(e.get_ref<const std::string&>()));
            } else if (e.is_object()) {
                d.devices->append(ActiveDevice::fromJson(e));
            }
        }
    }
    return d;
}

DeviceConnectStateData DeviceConnectStateData::fromJson(const Json& map) {
    requireObject(map, "data");
    DeviceConnectStateData d;
    if (const Json* list = array(map, "active_device")) {
        d.activeDevice.emplace();
        for (const Json& e : *list) {
            // Stricter than DeviceModelData: a name or a null in this list fails the whole
            // message.
            if (!e.is_object()) throw DeviceRecordError("an \"active_device\" element is not an object");
            d.activeDevice->append(ActiveDevice::fromJson(e));
        }
    }
    d.deviceId = string(map, "device_id");
    return d;
}

// Data must offer a static fromJson() taking a JSON object.
template <class Data>
DeviceReplyContent<Data> DeviceReplyContent<Data>::fromJson(const Json& map) {
    requireObject(map, "content");
    DeviceReplyContent c;
    c.code = integer(map, "code");
    // Missing or null data leaves the member empty, so a reply with just a code and a message can
    // still be read.
    if (const Json* d = object(map, "data")) c.data = Data::fromJson(*d);
    c.message = string(map, "message");
    return c;
}

template <class Data>
DeviceReply<Data> DeviceReply<Data>::fromJson(const Json& map) {
    requireObject(map, "message");
    DeviceReply m;
    m.mid = string(map, "mid");
    m.subject = string(map, "subject");
    m.replyMid = string(map, "reply_mid");
    m.replySubject = string(map, "reply_subject");
    if (const Json* c = object(map, "content")) m.content = DeviceReplyContent<Data>::fromJson(*c);
    return m;
}

// The template bodies are visible only in this source file, so other sources can link just the
// Data types instantiated here. A new reply type needs its own pair of lines.
template struct DeviceReplyContent<DeviceModelData>;
template struct DeviceReply<DeviceModelData>;
template struct DeviceReplyContent<DeviceConnectStateData>;
template struct DeviceReply<DeviceConnectStateData>;
