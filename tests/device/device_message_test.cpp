/*
 * Checks the JSON text that the DeviceMessage builders and the cutting model produce against fixed
 * strings. The comparison is made on the text and not on parsed values, so key order, spacing, and
 * the choice between a quoted and a bare number are all part of what is fixed. The first test runs
 * a table of builder calls with and without an id; the second serialises a model in which a single
 * field has been set.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/device/device_message.h"
#include "core/device/model/device_cutting_model.h"

namespace {

// A builder's result beside the text it must equal. The builder calls sit in the table's
// initialiser, so they have all run before the first comparison is made.
struct Golden {
    const char* name;
    QString built;
    const char* expected;
};

}  // namespace

TEST(DeviceMessage, BuildersMatchGoldenStrings) {
    using M = DeviceMessage;
    // Stands for a missing id or name. The builders then use a fixed mid, but the content differs:
    // devConnectByUsb writes device_id as null, while devDisConnectString and devUnloadString
    // write an empty string.
    const std::optional<QString> none;
    // Similar looking values differ in type on purpose here: clear_connect is the string "0" in
    // the discover message but the number 0 in the BLE scan, where it also comes before mid.
    const Golden cases[] = {
        {"discover", M::devDispDisCoverString(),
         R"({"mid":"ef6dd680-0216-4eba-8dda-8ccfdf8db075","subject":"Disp.Dev.Discover","content":{"device_type":"1","auto_connect":"0","clear_connect":"0"}})"},
        {"all comm", M::devAllComm(),
         R"({"mid":"ef6dd680-0216-4eba-8dda-8ccfdf8db075","subject":"Disp.Dev.DiscoverAllComm","content":{"auto_connect":"1"}})"},
        {"ble scan", M::devBleScanString(),
         R"({"clear_connect":0,"mid":"ef6dd680-0216-4eba-8dda-8ccfdf8db075","subject":"Disp.Dev.BleScan","content":{}})"},
        {"usb connect", M::devConnectByUsb(QStringLiteral("usb-1"), QStringLiteral("USB")),
         R"({"mid":"usb-1","subject":"Disp.Dev.Conn","content":{"device_id":"usb-1","connect_method":"USB"}})"},
        {"usb connect, no id", M::devConnectByUsb(none),
         R"({"mid":"ef6dd680-0216-4eba-8dda-8ccfdf8db075","subject":"Disp.Dev.Conn","content":{"device_id":null,"connect_method":"USB"}})"},
        {"ble connect", M::devConnectBleDeviceString(QStringLiteral("Cut-01")),
         R"({"mid":"Cut-01","subject":"Disp.Dev.ConnectBleDevice","content":{"dev_name":"Cut-01"}})"},
        {"ble connect, no name", M::devConnectBleDeviceString(none),
         R"({"mid":"ef6dd680-0216-4eba-8dda-8ccfdf8db075","subject":"Disp.Dev.ConnectBleDevice","content":{"dev_name":""}})"},
        {"disconnect", M::devDisConnectString(QStringLiteral("d1")),
         R"({"mid":"d1","subject":"Disp.Dev.Disconn","content":{"device_id":"d1"}})"},
        {"disconnect, no id", M::devDisConnectString(none),
         R"({"mid":"ef6dd680-0216-4eba-8dda-8ccfdf8db075","subject":"Disp.Dev.Disconn","content":{"device_id":""}})"},
        {"firmware", M::devFirmwareUpdate(QStringLiteral("/tmp/fw.bin"), QStringLiteral("2.1"), QStringLiteral("S"), none),
         R"({"mid":"ef6dd680-0216-4eba-8dda-8ccfdf8db075","subject":"Disp.Firmware.Flush","content":{"binpath":"/tmp/fw.bin","classify":"S","version":"2.1","ports":null,"method":"writebin"}})"},
        {"go home", M::devGoHomeString(QStringLiteral("d1")),
         R"({"mid":"d1","subject":"Ctrl.Action.GoHome","content":{"device_id":"d1"}})"},
        {"load", M::devLoadString(QStringLiteral("d1")),
         R"({"mid":"d1","subject":"Ctrl.Action.Load","content":{"device_id":"d1"}})"},
        {"unload, no id", M::devUnloadString(none),
         R"({"mid":"ef6dd680-0216-4eba-8dda-8ccfdf8db075","subject":"Ctrl.Action.Unload","content":{"device_id":""}})"},
        {"seek mark", M::devSeekMarkString(QStringLiteral("d1")),
         R"({"mid":"d1","subject":"Ctrl.Action.SeekMark","content":{"device_id":"d1","index":"1"}})"},
        {"g command", M::deviceGCommandString(QStringLiteral("$CZV 0"), QStringLiteral("d1")),
         R"({"mid":"d1","subject":"Ctrl.Action.RunCmd","content":{"device_type":"2","auto_connect":"1","device_id":"d1","command":"GCommand","gcommand":"$CZV 0"}})"},
        {"pressure test", M::devPressureCuttingString(QStringLiteral("d1"), QStringLiteral("440"), QStringLiteral("5")),
         R"({"mid":"d1","subject":"Ctrl.Task.RunTest","content":{"device_id":"d1","test_mode":"pressure","pressure":"440","speed":"5"}})"},
        {"stop", M::devStopString(QStringLiteral("d1")),
         R"({"mid":"d1","subject":"Ctrl.Task.Stop","content":{"device_id":"d1","task_id":""}})"},
        {"non-ascii name", M::devConnectBleDeviceString(QStringLiteral("切割机")),
         "{\"mid\":\"切割机\",\"subject\":\"Disp.Dev.ConnectBleDevice\",\"content\":{\"dev_name\":\"切割机\"}}"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.built.toStdString(), std::string(c.expected)) << c.name;
}

TEST(DeviceMessage, CuttingTemplateKeepsOrderAndLiterals) {
    // Apart from svg, the values in the expected text are the model's own defaults, so a changed
    // default shows up here.
    DeviceCuttingModel m;
    m.content.svg = QStringLiteral("<svg/>");
    // pressure, speed and channel are strings, dimensions are bare numbers and the flips are
    // booleans. The long fraction 863.9999999999882 must survive printing without being rounded to
    // 864.
    EXPECT_EQ(m.toJson().dump(),
              R"({"mid":"986f6981-3e74-4316-8daa-6d71e2d4d819","subject":"Ctrl.Task.RunSvg","content":{"device_id":"","jobname":"task_0.33603693853915395","svg":"<svg/>","pressure":"600","speed":"9","channel":"2","jobid":"777854715664089982","job_model":"0","dimensions":[863.9999999999882,863.9999999999882],"origin_offset":[0,0,0,1,1],"repeat":"1","tolerance":"0.1","close_comps":"2","tip_comps":"0.8","mode":"0","flip_x":false,"flip_y":false}})");
}
