/*
 * Feeds JSON replies and events to the device record readers and checks which values they take,
 * which they turn into absent fields or defaults, and which make them throw DeviceRecordError. The
 * JSON is written as text and parsed first, because the readers tell 0 from 0.0 and that
 * difference exists only in the literal. The tests cover the status record and its writer, the
 * choice of connection type, the scan and connect replies, the events and the device type list.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/device/model/device_json.h"
#include "core/device/model/device_message_models.h"
#include "core/device/model/device_status_model.h"
#include "core/device/model/device_type_response_model.h"

using Json = nlohmann::ordered_json;

namespace {

// AX, WS and BP are placeholders that status() fills with raw JSON text, which lets a case choose
// the form of a literal and not just its value.
const char* kStatusTemplate =
    R"({"mid":"m","subject":"Event.Dev.DevStatus","content":{"device_id":"d1","status":{"axis_x":AX,"axis_y":1.5,"axis_z":0.0,"pan_a":0.0,"pan_b":2e1,"button_val":0,"seek_status":1,"sensor_seek":0,"work_status":WS,"button_paper":BP,"button_pause":false,"button_power":true,"button_start":false,"exist_mate":true,"flow_ctrl":false,"sensor_mate":true,"sensor_pan_a":false,"sensor_pan_b":false,"sensor_x_limit":false,"sn":"SN1","ver":"1.0"}}})";

// Builds the status document for one case. Each placeholder is two characters long and occurs once
// in the template, so replacing the first match is enough; if one were removed from the template,
// find would give npos and replace would throw.
std::string status(const std::string& ax, const std::string& ws, const std::string& bp) {
    std::string s = kStatusTemplate;
    s.replace(s.find("AX"), 2, ax);
    s.replace(s.find("WS"), 2, ws);
    s.replace(s.find("BP"), 2, bp);
    return s;
}

}  // namespace

// The parser stores 0 as an integer and 0.0 or 1e2 as a real, and the reader converts neither to
// the other: axis_x must be a real and work_status an integer.
TEST(DeviceRecords, StatusLiteralTypesAreStrict) {
    struct Case {
        std::string ax, ws, bp;
        bool ok;
    } cases[] = {
        {"0.0", "0", "true", true},   {"12.25", "3", "false", true}, {"1e2", "0", "null", true},
        {"0", "0", "true", false},    // an integral literal is not a real
        {"0.0", "0.0", "true", false},  // a real literal is not an integer
        {"0.0", "0", "1", false},     {"\"0.0\"", "0", "true", false}, {"0.0", "\"0\"", "true", false},
    };
    for (const auto& c : cases) {
        const Json j = Json::parse(status(c.ax, c.ws, c.bp));
        if (c.ok) {
            const auto m = DeviceStatusModel::fromJson(j);
            ASSERT_TRUE(m.content && m.content->status) << c.ax;
            EXPECT_EQ(m.content->deviceId, QStringLiteral("d1"));
            EXPECT_EQ(m.content->status->panB, 20.0);
            // A JSON null is accepted and read as an absent value, as in the 1e2 row, whereas the
            // number 1 in the same place throws.
            EXPECT_EQ(m.content->status->buttonPaper.has_value(), c.bp != "null");
        } else {
            EXPECT_THROW(DeviceStatusModel::fromJson(j), DeviceRecordError) << c.ax << " " << c.ws << " " << c.bp;
        }
    }
}

// ordered_json keeps keys in insertion order, so comparing dumps checks the writer's key order as
// well as its values.
TEST(DeviceRecords, StatusWriterKeepsReaderOrderAndRoundTrips) {
    const auto m = DeviceStatusModel::fromJson(Json::parse(status("3.5", "2", "true")));
    const Json out = m.content->status->toJson();
    EXPECT_EQ(out.dump(), Json::parse(status("3.5", "2", "true"))["content"]["status"].dump());
    // A record with nothing set still writes its keys, with null for what is absent, so axis_x is
    // still first and ver is present.
    DeviceStatusData empty;
    EXPECT_EQ(empty.toJson().begin().key(), "axis_x");
    EXPECT_TRUE(empty.toJson()["ver"].is_null());
}

// UsbSP is looked at first and needs a second element holding the details. An array that is too
// short ends the search with no connection, even when a valid BleSSP follows; a UsbSP that is not
// an array, such as "x", is passed over and BleSSP is tried.
TEST(DeviceRecords, ConnectionTypeRule) {
    struct Case {
        const char* connType;
        int expect;  // 0 none, 1 usb, 2 ble
    } cases[] = {
        {R"({"UsbSP":["p",{"manufacturer":"m","pid":1,"product":"p","serial_number":"s","vid":2}]})", 1},
        {R"({"UsbSP":["p"],"BleSSP":["a",{"address":"a","blename":"b"}]})", 0},  // short UsbSP stops the rule
        {R"({"BleSSP":["a",{"address":"a","blename":"b"}]})", 2},
        {R"({"BleSSP":["a"]})", 0},
        {R"({"UsbSP":"x","BleSSP":["a",{"address":"a","blename":"b"}]})", 2},
        {R"({})", 0},
    };
    for (const auto& c : cases) {
        Json d = Json::parse(R"({"ble_name":"","device_id":"d1","product_sn":"SN"})");
        d["conn_type"] = Json::parse(c.connType);
        const ActiveDevice a = ActiveDevice::fromJson(d);
        EXPECT_EQ(a.isUsb(), c.expect == 1) << c.connType;
        EXPECT_EQ(a.isBle(), c.expect == 2) << c.connType;
        // With no usable connection the pointer itself is null, not an object that answers false
        // to both questions.
        EXPECT_EQ(a.connType == nullptr, c.expect == 0) << c.connType;
    }
    // The tested-only keys are still type checked.
    Json bad = Json::parse(R"({"conn_type":{"UsbSP":["p",{"pid":"1"}]}})");
    // pid must be a number: the string "1" throws, while the bare 1 in the table above is
    // accepted.
    EXPECT_THROW(ActiveDevice::fromJson(bad), DeviceRecordError);
    EXPECT_THROW(ActiveDevice::fromJson(Json::parse(R"({"detect_sign":"yes"})")), DeviceRecordError);
    // conn_secret is not type checked, so a mixed array passes.
    EXPECT_NO_THROW(ActiveDevice::fromJson(Json::parse(R"({"conn_secret":[1,{"x":2}]})")));
}

// active_device may mix kinds: strings go to names, the empty one included, objects go to devices,
// and the number 7 is dropped without an error.
TEST(DeviceRecords, ScanReplyKeepsStringsAndObjectsSkipsOthers) {
    const auto m = DeviceModel::fromJson(Json::parse(
        R"({"mid":"a","subject":"Dev.BleScan","reply_mid":"b","reply_subject":"Dev.BleScan","content":{"code":0,"message":"ok","data":{"active_device":["Cut-1","",7,{"device_id":"d9"}]}}})"));
    const auto& d = *m.content->data;
    EXPECT_EQ(*d.names, (QList<QString>{QStringLiteral("Cut-1"), QString()}));
    // Asserted, because front() on an empty list is undefined behaviour.
    ASSERT_EQ(d.devices->size(), 1);
    EXPECT_EQ(d.devices->front().deviceId, QStringLiteral("d9"));
    // A missing key leaves names absent, which callers can tell from an empty list; a value that
    // is not an array throws.
    EXPECT_FALSE(DeviceModelData::fromJson(Json::object()).names.has_value());
    EXPECT_THROW(DeviceModelData::fromJson(Json::parse(R"({"active_device":{}})")), DeviceRecordError);
}

// Stricter than the scan reply: a string inside active_device throws here instead of being kept as
// a name.
TEST(DeviceRecords, ConnectReplyElementsMustBeObjects) {
    const auto ok = DeviceConnectStateModel::fromJson(Json::parse(
        R"({"mid":"a","subject":"Dev.Conn","reply_mid":"b","reply_subject":"Dev.Conn","content":{"code":0,"message":"ok","data":{"device_id":"d1","active_device":[{"device_id":"d1"}]}}})"));
    EXPECT_EQ(ok.content->data->deviceId, QStringLiteral("d1"));
    EXPECT_EQ(ok.content->data->activeDevice->size(), 1);
    EXPECT_THROW(DeviceConnectStateData::fromJson(Json::parse(R"({"active_device":["x"]})")), DeviceRecordError);
    EXPECT_THROW(DeviceConnectStateContent::fromJson(Json::parse(R"({"code":"0"})")), DeviceRecordError);
}

// The two events treat a missing content differently. A work status falls back to empty strings,
// for reply_mid as well, while a connection event throws.
TEST(DeviceRecords, WorkStatusDefaultsAndConnectionNeedsContent) {
    const auto w = DeviceWorkStatusModel::fromJson(Json::parse(R"({"mid":"a","subject":"Event.Dev.WorkStatus"})"));
    EXPECT_EQ(w.content.workStatus, QString());
    EXPECT_EQ(w.content.deviceId, QString());
    EXPECT_EQ(w.replyMid, QString());
    EXPECT_THROW(DeviceConnectionModel::fromJson(Json::parse(R"({"mid":"a","subject":"Event.Dev.ConnectStatus"})")),
                 DeviceRecordError);
    const auto c = DeviceConnectionModel::fromJson(Json::parse(
        R"({"mid":"a","subject":"s","content":{"connect_status":"Connection","device_id":"d1","connect_info":{"device_id":"d1","device_type":{"CuttingMachine":{"mainctrl":"G","name":"n","ver":"v"}}}}})"));
    EXPECT_EQ(c.connectInfo->deviceType->cuttingMachine->mainctrl, QStringLiteral("G"));
}

// task_count is turned into text whatever its type: 2 gives "2" and the string "3" gives 3 without
// quotes. A missing key and a JSON null both give the four letters null, so the result is not
// empty in either case.
TEST(DeviceRecords, DeviceContentTextsOfAnyValues) {
    struct Case {
        const char* json;
        const char* taskCount;
    } cases[] = {{R"({})", "null"}, {R"({"task_count":2})", "2"}, {R"({"task_count":"3"})", "3"},
                 {R"({"task_count":1.5})", "1.5"}, {R"({"task_count":null})", "null"}};
    for (const auto& c : cases) EXPECT_EQ(DeviceContent::fromJson(Json::parse(c.json)).taskCount, QString(c.taskCount));
    // The neighbouring fields stay strict: progress takes the integer 37 but not 3.0, and status
    // takes true but not 1. The absent task_repeat follows the same text rule as task_count.
    const auto p = DeviceContent::fromJson(Json::parse(R"({"device_id":"d","progress":37,"total":100,"status":true})"));
    EXPECT_EQ(p.progress, 37);
    EXPECT_EQ(p.total, 100);
    EXPECT_EQ(p.taskRepeat, QStringLiteral("null"));
    EXPECT_THROW(DeviceContent::fromJson(Json::parse(R"({"progress":3.0})")), DeviceRecordError);
    EXPECT_THROW(DeviceContent::fromJson(Json::parse(R"({"status":1})")), DeviceRecordError);
}

// The code may arrive as a number or as a string and is text either way, while message must be a
// string. A null entry in data is kept as a record with absent fields, so the positions in the
// list do not shift.
TEST(DeviceRecords, DeviceTypeResponse) {
    const auto r = DeviceTypeResponseModel().fromJson(Json::parse(
        R"({"code":200,"message":"ok","data":[{"id":"1","deviceName":"A","logo":"l","type":"t","remark":"r"},null]})"));
    EXPECT_EQ(r.code, QStringLiteral("200"));
    ASSERT_EQ(r.data->size(), 2);
    EXPECT_EQ(r.data->at(0).deviceName, QStringLiteral("A"));
    EXPECT_FALSE(r.data->at(1).id.has_value());
    EXPECT_EQ(DeviceTypeResponseModel().fromJson(Json::parse(R"({"code":"200"})")).code, QStringLiteral("200"));
    EXPECT_THROW(DeviceTypeResponseModel().fromJson(Json::parse(R"({"code":200,"message":5})")), DeviceRecordError);
}
