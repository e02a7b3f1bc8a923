#pragma once
// The device manager singleton: device types, connected machines, last scan results, and the
// routing of the driver service's messages into device events.
#include <QList>
#include <QString>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "core/device/device_event.h"

#include "core/device/model/device_info_model.h"
#include "core/device/model/device_message_models.h"
#include "core/device/model/device_type_response_model.h"

class DeviceManager {
public:
    static DeviceManager& instance();
    // Drops the singleton so the next use creates a new one.
    static void dispose();

    // The first-level router of every message text from the driver service (main thread): scan and
    // discover replies become their events; every other text goes through syncCommonMsgData and
    // then becomes a CutterlinkEvent. A text that is not a JSON object is logged and skipped.
    static void routeMessage(const QString& text);

    // Keeps the device list up to date from one message (its text and the JSON object parsed from it)
    // and fires the connection events. Throws DeviceRecordError when a message part it needs is
    // missing or mistyped.
    void syncCommonMsgData(const QString& text, const nlohmann::ordered_json& json);
    void subDeviceConnectStatus(const QString& text, const nlohmann::ordered_json& json);

    // The commands: each builds one message and sends it; results are not looked at.
    void disCoverDevice();
    void scanDevDispDiscoverAllComm();
    void findNearbyDevice();
    // By Bluetooth name (the default), else by device id over USB.
    void connectDevice(const std::optional<QString>& idOrName, bool isBleDevice = true);
    // Disconnects the first listed machine whose id, or else whose Bluetooth name, is the value;
    // nothing when none is.
    void cancelConnectedDevice(const std::optional<QString>& idOrName);
    // Sends the disconnect message of every connected machine, in list order; the list is kept.
    void disconnectedDevices();
    void deviceBoundary(const std::optional<QString>& deviceId);
    void deviceCalibration(const std::optional<QString>& gcommand, const std::optional<QString>& deviceId);
    void pressureCutting(const std::optional<QString>& deviceId, const std::optional<QString>& pressure,
                         const std::optional<QString>& speed);
    void firmwareUpdate(const std::optional<QString>& binPath, const std::optional<QString>& version,
                        const std::optional<QString>& classify, const std::optional<QString>& ports);

    // Records a newly connected machine: one entry per serial number (absent serials count as
    // equal), an entry replaced under another id is disconnected first, the newest stands first.
    // Then the main window rebuilds.
    void cutDeviceListUpdate(const std::optional<DeviceInfoModel>& device);
    // The main window's rebuild of its view (set while the main window lives).
    static void setMainWindowRefresh(std::function<void()> refresh);

    // Device events of type T (every device event for DeviceEvent) as the message text and the
    // machine's description.
    using DeviceEventHandler = std::function<void(const QString& text, const std::optional<ActiveDevice>& device)>;
    template <class T = DeviceEvent>
    [[nodiscard]] EventSubscription initSubscription(DeviceEventHandler onEvent) {
        return eventBus().on<T>([onEvent = std::move(onEvent)](const std::shared_ptr<const T>& e) {
            onEvent(e->text, e->activeDevice);
        });
    }
    static void cancelSubscription(EventSubscription* subscription) {
        if (subscription) subscription->cancel();
    }

    // disconnectedDevices(), then forgets the scan results and the connected machines.
    void clearAllDeviceData();

    QList<DeviceTypeInfoModel> deviceTypes;
    // The connected machines, newest first.
    QList<DeviceInfoModel> devices;
    std::optional<DeviceModel> lastScanModel;
    std::optional<DeviceModel> lastDiscoverModel;

private:
    DeviceManager() = default;
};
