#pragma once
// One machine as the driver service describes it, with its type and connection medium.
#include <QString>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// "S" or "G" in `mainctrl` choose how the cut queue takes the origin after reading marks.
struct CuttingMachine {
    std::optional<QString> mainctrl;
    std::optional<QString> name;
    std::optional<QString> ver;
    static CuttingMachine fromJson(const nlohmann::ordered_json& map);
};

struct DeviceType {
    std::optional<CuttingMachine> cuttingMachine;
    static DeviceType fromJson(const nlohmann::ordered_json& map);
};

// The connection medium: USB and Bluetooth are told apart only by the class.
class DeviceConnType {
public:
    virtual ~DeviceConnType() = default;
};
class UsbConnType : public DeviceConnType {
public:
    // Reads the second element of "UsbSP" (the first is not read).
    static std::shared_ptr<UsbConnType> fromJson(const nlohmann::ordered_json& connType);
};
class BleConnType : public DeviceConnType {
public:
    // Reads the second element of "BleSSP".
    static std::shared_ptr<BleConnType> fromJson(const nlohmann::ordered_json& connType);
};

struct ActiveDevice {
    std::optional<QString> bleName;
    std::optional<QString> connKey;
    std::optional<QString> deviceId;
    std::optional<DeviceType> deviceType;
    std::optional<QString> productFv;
    std::optional<QString> productName;
    std::optional<QString> productSn;
    std::shared_ptr<const DeviceConnType> connType;  // null when absent

    bool isUsb() const;
    bool isBle() const;

    static ActiveDevice fromJson(const nlohmann::ordered_json& map);
};
