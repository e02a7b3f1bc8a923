/*
 * Builds the description of one machine from its JSON record and works out its connection medium.
 * ActiveDevice::fromJson reads the plain fields, descends into the type record and creates a
 * UsbConnType or BleConnType, whose class alone is what isUsb() and isBle() test later. Absent or
 * null fields stay empty, while a field of the wrong JSON type throws and no description is
 * returned.
 */
#include "core/device/model/active_device.h"

#include <nlohmann/json.hpp>

#include "core/device/model/device_json.h"

using namespace device_json;

CuttingMachine CuttingMachine::fromJson(const Json& map) {
    requireObject(map, "CuttingMachine");
    return {string(map, "mainctrl"), string(map, "name"), string(map, "ver")};
}

DeviceType DeviceType::fromJson(const Json& map) {
    requireObject(map, "device_type");
    DeviceType t;
    if (const Json* cm = object(map, "CuttingMachine")) t.cuttingMachine = CuttingMachine::fromJson(*cm);
    return t;
}

namespace {
// Checks the second element of a medium array: its keys are tested, not kept.
void testUsbSp(const Json& sp) {
    requireObject(sp, "UsbSP element");
    // The results are dropped because the calls serve to throw on a mistyped value. Absent keys
    // pass, so an empty object is accepted.
    string(sp, "manufacturer");
    integer(sp, "pid");
    string(sp, "product");
    string(sp, "serial_number");
    integer(sp, "vid");
}
void testBleSp(const Json& sp) {
    requireObject(sp, "BleSSP element");
    string(sp, "address");
    string(sp, "blename");
}
}  // namespace

std::shared_ptr<UsbConnType> UsbConnType::fromJson(const Json& connType) {
    // at() throws the JSON library's own exception, not DeviceRecordError, so the caller must
    // first make sure of an array with two elements.
    testUsbSp(connType.at("UsbSP").at(1));
    return std::make_shared<UsbConnType>();
}

std::shared_ptr<BleConnType> BleConnType::fromJson(const Json& connType) {
    testBleSp(connType.at("BleSSP").at(1));
    return std::make_shared<BleConnType>();
}

// Without a medium the cast of the null pointer gives null, so both tests are false.
bool ActiveDevice::isUsb() const { return dynamic_cast<const UsbConnType*>(connType.get()) != nullptr; }
bool ActiveDevice::isBle() const { return dynamic_cast<const BleConnType*>(connType.get()) != nullptr; }

ActiveDevice ActiveDevice::fromJson(const Json& map) {
    requireObject(map, "ActiveDevice");
    ActiveDevice d;
    d.bleName = string(map, "ble_name");
    d.connKey = string(map, "conn_key");
    // Read for its type check alone, like "product_bleaddr" below.
    boolean(map, "detect_sign");
    d.deviceId = string(map, "device_id");
    if (const Json* t = object(map, "device_type")) d.deviceType = DeviceType::fromJson(*t);
    d.productFv = string(map, "product_fv");
    d.productName = string(map, "product_name");
    d.productSn = string(map, "product_sn");
    string(map, "product_bleaddr");
    if (const Json* ct = object(map, "conn_type")) {
        auto usb = ct->find("UsbSP");
        // USB wins when both arrays are present. A missing, null or non-array "UsbSP" leads to the
        // Bluetooth branch.
        if (usb != ct->end() && usb->is_array()) {
            // A short "UsbSP" ends the rule: "BleSSP" is not tried.
            if (usb->size() >= 2) d.connType = UsbConnType::fromJson(*ct);
        } else {
            auto ble = ct->find("BleSSP");
            if (ble != ct->end() && ble->is_array() && ble->size() >= 2) d.connType = BleConnType::fromJson(*ct);
        }
    }
    return d;
}
