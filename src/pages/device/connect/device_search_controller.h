#pragma once
// The embeddable machine search: finds machines over USB or Bluetooth through the device manager,
// keeps the rows, connects and disconnects them from the device events, and posts the usage and
// connection records. Created by its view, closed with it.
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "core/device/model/active_device.h"
#include "pages/device/connect/device_connect_model.h"
#include "platform/event_bus.h"
#include "platform/screen_controller.h"

enum class SearchStatus { normal, searching, searchSuccess, searchFail };

class DeviceSearchController : public ScreenController {
    Q_OBJECT
public:
    static inline const QString kSearchWidgetId = QStringLiteral("Search_Widget");
    static inline const QString kDeviceContentId = QStringLiteral("Device_Content");
    static inline const QString kFirmwareUpdate = QStringLiteral("firmware_update");

    using ScreenController::ScreenController;

    void onInit() override;
    void onReady() override;
    void onClose() override;

    void initSubscription();
    void initDeviceScanSubscription();
    void initUsbDeviceDiscoverSubscription();
    void deviceConnectSubscription();
    void deviceDisconnectSubscription();
    void deviceConnectFailSubscription();

    void searchDevice();
    void deviceOperation(DeviceConnect action, const DeviceConnectModel& row);
    void updateConnectMode(ConnectMode mode);
    void handleBleDeviceListModel();
    void handleUsbDeviceListModel();
    void isConnect();
    void sendRecords(ConnectMode mode, const QString& deviceSn, const std::optional<QDateTime>& endTime,
                     const std::optional<QDateTime>& startTime, int status);

    ConnectMode connectMode = ConnectMode::usb;
    SearchStatus searchStatus = SearchStatus::normal;
    QList<DeviceConnectModel> deviceList;
    bool isResearch = false;
    bool usbConnected = false;
    QString searchType;
    std::optional<QDateTime> connectStartTime;
    std::optional<QDateTime> connectEndTime;

    // Seams: the clock.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

private:
    void _initDeviceList();
    void onScan(const QString& text);
    void onDiscover(const QString& text);
    void onConnected(const QString& text, const std::optional<ActiveDevice>& device);
    void onDisconnected(const QString& text, const std::optional<ActiveDevice>& device);
    void onConnectFailed(const QString& text);

    EventSubscription _scan, _discover, _connect, _disconnect, _connectFail;
};

namespace DeviceRecords {
// The usage record of one connection: behaviour by medium, status, serial and whole seconds taken.
void postConnectionUsage(ConnectMode mode, const QString& deviceSn, const std::optional<QDateTime>& endTime,
                         const std::optional<QDateTime>& startTime, int status);
// The connection record of a newly connected machine.
void postDeviceConnect(const ActiveDevice& device);
}  // namespace DeviceRecords
