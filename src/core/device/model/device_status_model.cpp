/*
 * Turns a device status message from JSON into nested records, and the innermost record back into
 * JSON. Reading works from the outside in: the message reader passes its "content" object to the
 * content reader, which passes "status" on to the data reader, and each level first puts its JSON
 * through requireObject under its own label. The data reader and toJson spell out the same keys
 * separately, so a key changed in one must be changed in the other.
 */
#include "core/device/model/device_status_model.h"

#include <nlohmann/json.hpp>

#include "core/device/model/device_json.h"

using namespace device_json;

DeviceStatusData DeviceStatusData::fromJson(const Json& map) {
    requireObject(map, "status");
    DeviceStatusData d;
    d.axisX = real(map, "axis_x");
    d.axisY = real(map, "axis_y");
    d.axisZ = real(map, "axis_z");
    d.panA = real(map, "pan_a");
    d.panB = real(map, "pan_b");
    d.buttonVal = integer(map, "button_val");
    d.seekStatus = integer(map, "seek_status");
    d.sensorSeek = integer(map, "sensor_seek");
    d.workStatus = integer(map, "work_status");
    d.buttonPaper = boolean(map, "button_paper");
    d.buttonPause = boolean(map, "button_pause");
    d.buttonPower = boolean(map, "button_power");
    d.buttonStart = boolean(map, "button_start");
    d.existMate = boolean(map, "exist_mate");
    d.flowCtrl = boolean(map, "flow_ctrl");
    d.sensorMate = boolean(map, "sensor_mate");
    d.sensorPanA = boolean(map, "sensor_pan_a");
    d.sensorPanB = boolean(map, "sensor_pan_b");
    d.sensorXLimit = boolean(map, "sensor_x_limit");
    d.sn = string(map, "sn");
    d.ver = string(map, "ver");
    return d;
}

namespace {
// Tests whether the optional is set, not what it holds: an unset bool becomes null, while false
// stays false.
template <class T>
Json value(const std::optional<T>& v) {
    return v ? Json(*v) : Json(nullptr);
}
// As a non-template this wins over the template above for QString fields, which have to become
// UTF-8 through toStdString.
Json value(const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(nullptr); }
}  // namespace

Json DeviceStatusData::toJson() const {
    Json j = Json::object();
    // Json is an ordered_json, so these assignments also fix the order of the keys in the output.
    j["axis_x"] = value(axisX);
    j["axis_y"] = value(axisY);
    j["axis_z"] = value(axisZ);
    j["pan_a"] = value(panA);
    j["pan_b"] = value(panB);
    j["button_val"] = value(buttonVal);
    j["seek_status"] = value(seekStatus);
    j["sensor_seek"] = value(sensorSeek);
    j["work_status"] = value(workStatus);
    j["button_paper"] = value(buttonPaper);
    j["button_pause"] = value(buttonPause);
    j["button_power"] = value(buttonPower);
    j["button_start"] = value(buttonStart);
    j["exist_mate"] = value(existMate);
    j["flow_ctrl"] = value(flowCtrl);
    j["sensor_mate"] = value(sensorMate);
    j["sensor_pan_a"] = value(sensorPanA);
    j["sensor_pan_b"] = value(sensorPanB);
    j["sensor_x_limit"] = value(sensorXLimit);
    j["sn"] = value(sn);
    j["ver"] = value(ver);
    return j;
}

DeviceStatusContent DeviceStatusContent::fromJson(const Json& map) {
    requireObject(map, "content");
    DeviceStatusContent c;
    // A null pointer leaves the status unset, which differs from a set record with empty fields.
    if (const Json* s = object(map, "status")) c.status = DeviceStatusData::fromJson(*s);
    c.deviceId = string(map, "device_id");
    return c;
}

DeviceStatusModel DeviceStatusModel::fromJson(const Json& map) {
    requireObject(map, "message");
    DeviceStatusModel m;
    m.mid = string(map, "mid");
    m.subject = string(map, "subject");
    if (const Json* c = object(map, "content")) m.content = DeviceStatusContent::fromJson(*c);
    return m;
}
