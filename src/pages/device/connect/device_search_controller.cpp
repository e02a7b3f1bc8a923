/*
 * Searches for machines over USB or Bluetooth and connects or disconnects them, keeping the rows
 * and the search state that the views draw. Requests go to DeviceManager and return nothing used
 * here; the answers come later as events, to the handlers at the end. A handler parses the
 * message, changes deviceList and searchStatus, and calls update() to redraw. The last scan and
 * discovery replies stay in DeviceManager, so the rows can be built again without a new search.
 * Successful connections are also reported through DeviceRecords.
 */
#include "pages/device/connect/device_search_controller.h"

#include <nlohmann/json.hpp>

#include "core/device/device_manager.h"
#include "foundation/log/log.h"
#include "foundation/utils/public_util.h"

namespace {

// Throws when the text is not valid JSON, so the event handlers call it inside a try block.
DeviceModel readDeviceModel(const QString& text) {
    return DeviceModel::fromJson(nlohmann::ordered_json::parse(text.toStdString()));
}

// The reply's data; throws when the content or the data is missing, which ends the handling.
const DeviceModelData& dataOf(const DeviceModel& m) {
    // The reference returned below points into m, so m has to outlive its use.
    if (!m.content || !m.content->data) throw std::runtime_error("device reply without content data");
    return *m.content->data;
}

QString modeName(ConnectMode m) { return m == ConnectMode::usb ? QStringLiteral("usb") : QStringLiteral("bluetooth"); }

}  // namespace

// Reports one connection attempt with its duration in whole seconds. A start at 10:00:05 and an
// end at 10:00:12 give 7; if either time is missing the duration is 0.
void DeviceRecords::postConnectionUsage(ConnectMode mode, const QString& deviceSn,
                                        const std::optional<QDateTime>& endTime,
                                        const std::optional<QDateTime>& startTime, int status) {
    PublicUtil::Record record;
    record["behaviorCode"] = mode == ConnectMode::bluetooth ? "BLUETOOTH_CONNECTION_DEVICE" : "USB_CONNECTION_DEVICE";
    record["behaviorType"] = 0;
    record["status"] = status;
    record["deviceSn"] = deviceSn.toStdString();
    record["executionDuration"] = (endTime && startTime) ? startTime->secsTo(*endTime) : 0;
    PublicUtil::deviceRecording(record);
}

// Reports the connected machine itself. Values the machine did not supply are sent as empty
// strings, so the record has the same keys each time.
void DeviceRecords::postDeviceConnect(const ActiveDevice& device) {
    std::optional<QString> ver;
    // The version sits two optional levels down; both are tested before it is read.
    if (device.deviceType && device.deviceType->cuttingMachine) ver = device.deviceType->cuttingMachine->ver;
    PublicUtil::Record record;
    record["instanceStatus"] = 1;
    record["type"] = (device.bleName && device.bleName->isEmpty()) ? 0 : 1;
    record["productModel"] = ver.value_or(QString()).toStdString();
    record["productName"] = device.productName.value_or(QString()).toStdString();
    record["productSerialNumber"] = device.productSn.value_or(QString()).toStdString();
    PublicUtil::deviceConnect(record);
}

// Subscribes before the base class initialises, so that no event raised from then on is missed.
void DeviceSearchController::onInit() {
    initSubscription();
    ScreenController::onInit();
}

// The list is filled here and not in onInit(), after the subscriptions are in place.
void DeviceSearchController::onReady() { _initDeviceList(); }

// The handlers capture this, so all five subscriptions are cancelled when the controller closes.
void DeviceSearchController::onClose() {
    for (EventSubscription* s : {&_scan, &_discover, &_connect, &_disconnect, &_connectFail})
        DeviceManager::cancelSubscription(s);
}

void DeviceSearchController::initSubscription() {
    initDeviceScanSubscription();
    initUsbDeviceDiscoverSubscription();
    deviceConnectSubscription();
    deviceDisconnectSubscription();
    deviceConnectFailSubscription();
}

// Each handler runs only while this controller lives: the subscriptions are its members.
void DeviceSearchController::initDeviceScanSubscription() {
    // Cancelling the old subscription first lets this be called again without one reply being
    // handled twice. The other four subscriptions follow the same pattern.
    DeviceManager::cancelSubscription(&_scan);
    _scan = DeviceManager::instance().initSubscription<DeviceScanEvent>(
        [this](const QString& text, const std::optional<ActiveDevice>&) { onScan(text); });
}

void DeviceSearchController::initUsbDeviceDiscoverSubscription() {
    DeviceManager::cancelSubscription(&_discover);
    _discover = DeviceManager::instance().initSubscription<DeviceDiscoverEvent>(
        [this](const QString& text, const std::optional<ActiveDevice>&) { onDiscover(text); });
}

// Connect and disconnect events are passed on with the machine they concern; the scan, discovery
// and failure handlers work from the text alone.
void DeviceSearchController::deviceConnectSubscription() {
    DeviceManager::cancelSubscription(&_connect);
    _connect = DeviceManager::instance().initSubscription<DeviceConnectEvent>(
        [this](const QString& text, const std::optional<ActiveDevice>& d) { onConnected(text, d); });
}

void DeviceSearchController::deviceDisconnectSubscription() {
    DeviceManager::cancelSubscription(&_disconnect);
    _disconnect = DeviceManager::instance().initSubscription<DeviceDisConnectEvent>(
        [this](const QString& text, const std::optional<ActiveDevice>& d) { onDisconnected(text, d); });
}

void DeviceSearchController::deviceConnectFailSubscription() {
    DeviceManager::cancelSubscription(&_connectFail);
    _connectFail = DeviceManager::instance().initSubscription<DeviceConnectStateEvent>(
        [this](const QString& text, const std::optional<ActiveDevice>&) { onConnectFailed(text); });
}

// Sets the first state of the screen from what DeviceManager already knows, without starting a
// search. If machines are connected, their medium is selected and its last reply fills the rows.
void DeviceSearchController::_initDeviceList() {
    auto& dm = DeviceManager::instance();
    if (!dm.devices.isEmpty()) {
        std::optional<ConnectMode> first;
        // The first machine with a known medium decides. With a Bluetooth machine before a USB one
        // the result is bluetooth; entries without connectInfo are passed over.
        for (const auto& d : dm.devices) {
            if (!d.connectInfo) continue;
            if (d.connectInfo->isUsb()) {
                usbConnected = true;
                first = ConnectMode::usb;
                break;
            }
            if (d.connectInfo->isBle()) {
                first = ConnectMode::bluetooth;
                break;
            }
        }
        // A firmware update works on the USB list, whatever medium the connected machine uses.
        if (searchType == kFirmwareUpdate) {
            updateConnectMode(ConnectMode::usb);
        } else if (first == ConnectMode::usb) {
            connectMode = ConnectMode::usb;
            handleUsbDeviceListModel();
        } else if (first == ConnectMode::bluetooth) {
            connectMode = ConnectMode::bluetooth;
            handleBleDeviceListModel();
        }
    } else {
        // With nothing connected the earlier replies are dropped, so a later change of medium does
        // not bring back rows from an old search.
        dm.lastScanModel.reset();
        dm.lastDiscoverModel.reset();
    }
    // No search has been made on this screen yet, so an empty list counts as normal and replaces a
    // searchFail set while filling the rows.
    if (deviceList.isEmpty()) searchStatus = SearchStatus::normal;
    update({kSearchWidgetId});
}

// Rebuilds the Bluetooth rows from the last scan reply. Without a reply the list is left empty and
// searchStatus unchanged, so the caller has to settle the status.
void DeviceSearchController::handleBleDeviceListModel() {
    deviceList.clear();
    auto& dm = DeviceManager::instance();
    if (!dm.lastScanModel) return;
    const DeviceModelData& data = dataOf(*dm.lastScanModel);
    if (!data.names) throw std::runtime_error("scan reply without names");
    for (const QString& name : *data.names) {
        // Machines without a name get no row, since the name is the key used to connect. A reply
        // holding only one empty name therefore ends as searchFail.
        if (name.isEmpty()) continue;
        DeviceConnectModel row;
        row.connectMode = ConnectMode::bluetooth;
        row.name = name;
        for (const auto& d : dm.devices) {
            // A row starts as normal and becomes success when a connected Bluetooth machine bears
            // the same name, so rebuilding the list keeps the connected mark.
            if (d.connectInfo && d.connectInfo->isBle() && d.bleName == name) row.connectStatus = ConnectStatus::success;
        }
        deviceList.append(row);
    }
    searchStatus = deviceList.isEmpty() ? SearchStatus::searchFail : SearchStatus::searchSuccess;
}

// Rebuilds the USB rows from the last discovery reply; as with Bluetooth, no reply leaves the list
// empty and the status unchanged.
void DeviceSearchController::handleUsbDeviceListModel() {
    deviceList.clear();
    auto& dm = DeviceManager::instance();
    if (!dm.lastDiscoverModel) return;
    const DeviceModelData& data = dataOf(*dm.lastDiscoverModel);
    if (!data.devices) throw std::runtime_error("discover reply without devices");
    for (const ActiveDevice& a : *data.devices) {
        DeviceConnectModel row;
        row.connectMode = ConnectMode::usb;
        row.sn = a.productSn;
        row.id = a.deviceId;
        row.product = a.productName;
        for (const auto& d : dm.devices) {
            // Connected USB machines are recognised by serial number, while connecting and
            // disconnecting use the device id; the row carries both.
            if (d.connectInfo && d.connectInfo->isUsb() && d.deviceSn == row.sn) row.connectStatus = ConnectStatus::success;
        }
        deviceList.append(row);
    }
    // Set even for an empty list. onDiscover() only comes here with machines in the reply, and the
    // other callers turn an empty list into normal.
    searchStatus = SearchStatus::searchSuccess;
}

// Switches the medium and shows what its last reply held; it sends no search. An empty list is
// shown as normal rather than as a failed search, because the user has not searched yet.
void DeviceSearchController::updateConnectMode(ConnectMode mode) {
    connectMode = mode;
    if (mode == ConnectMode::usb) handleUsbDeviceListModel();
    else handleBleDeviceListModel();
    if (deviceList.isEmpty()) searchStatus = SearchStatus::normal;
    update({kSearchWidgetId});
}

// Sends the search for the selected medium and returns at once. The result arrives in onDiscover()
// for USB or onScan() for Bluetooth.
void DeviceSearchController::searchDevice() {
    Log::d(this, QStringLiteral("logString 开始搜索设备, 方式：") + modeName(connectMode));
    update({kSearchWidgetId});
    if (connectMode == ConnectMode::usb) DeviceManager::instance().disCoverDevice();
    else DeviceManager::instance().findNearbyDevice();
}

// Sends the request and marks the row at once, before the machine answers. The outcome comes
// later: onConnected() or onConnectFailed() settles a pending row.
void DeviceSearchController::deviceOperation(DeviceConnect action, const DeviceConnectModel& row) {
    Log::d(this, QStringLiteral("deviceOperation: %1 ;  deviceSnCode: %2")
                     .arg(static_cast<int>(action))
                     .arg(row.sn.value_or(QString())));
    auto& dm = DeviceManager::instance();
    const bool ble = connectMode == ConnectMode::bluetooth;
    // Only one Bluetooth machine is connected at a time. This has to come before the row is marked
    // below, because it sets every row to normal and would wipe out the pending state.
    if (action == DeviceConnect::connect && ble) dropBluetoothMachines(deviceList);
    // Bluetooth machines are addressed by name and USB machines by device id. A missing value
    // becomes an empty key.
    const QString key = (row.connectMode == ConnectMode::bluetooth ? row.name : row.id).value_or(QString());
    switch (action) {
        case DeviceConnect::connect:
            dm.connectDevice(key, ble);
            // Start of the duration that onConnected() reports. A reconnect does not set it, so
            // the time keeps running from the earlier connect.
            connectStartTime = now();
            break;
        case DeviceConnect::reconnect:
            dm.connectDevice(key, ble);
            break;
        case DeviceConnect::disconnect:
            dm.cancelConnectedDevice(key);
            break;
    }
    for (auto& r : deviceList) {
        // The key may be a name or an id, so both are compared; a row without the value never
        // matches. Only the first match is marked.
        if (r.name == key || r.id == key) {
            r.connectStatus = action == DeviceConnect::disconnect ? ConnectStatus::normal : ConnectStatus::pending;
            break;
        }
    }
    update({kDeviceContentId});
}

// Counts again from DeviceManager's list instead of trusting the old flag, so that list must be up
// to date before the call, as it is in onConnected().
void DeviceSearchController::isConnect() {
    usbConnected = false;
    for (const auto& d : DeviceManager::instance().devices)
        if (d.connectInfo && d.connectInfo->isUsb()) usbConnected = true;
    update({kSearchWidgetId});
}

void DeviceSearchController::sendRecords(ConnectMode mode, const QString& deviceSn,
                                         const std::optional<QDateTime>& endTime,
                                         const std::optional<QDateTime>& startTime, int status) {
    DeviceRecords::postConnectionUsage(mode, deviceSn, endTime, startTime, status);
}

void DeviceSearchController::onScan(const QString& text) {
    Log::d(this, QStringLiteral("initDeviceScanSubscription: RCV: ") + text);
    try {
        // Cleared before parsing, so the repeated search counts as over even when the reply cannot
        // be read.
        isResearch = false;
        auto& dm = DeviceManager::instance();
        // Stored before the checks because handleBleDeviceListModel() reads the reply from
        // DeviceManager, not from an argument.
        dm.lastScanModel = readDeviceModel(text);
        const DeviceModelData& data = dataOf(*dm.lastScanModel);
        if (!data.names) throw std::runtime_error("scan reply without names");
        if (!data.names->isEmpty()) handleBleDeviceListModel();
        else searchStatus = SearchStatus::searchFail;
    } catch (const std::exception& e) {
        Log::e(this, QStringLiteral("scan reply: ") + QString::fromUtf8(e.what()));
        // A reply that cannot be used is logged and ends here, without a refresh.
        return;
    }
    update({kSearchWidgetId});
}

void DeviceSearchController::onDiscover(const QString& text) {
    Log::d(this, QStringLiteral("initUsbDeviceDiscoverSubscription: RCV: ") + text);
    try {
        isResearch = false;
        // Kept in a local first: only a reply that lists machines replaces the stored one, so an
        // empty discovery leaves the last useful reply in place.
        DeviceModel model = readDeviceModel(text);
        const DeviceModelData& data = dataOf(model);
        if (!data.devices) throw std::runtime_error("discover reply without devices");
        if (!data.devices->isEmpty()) {
            // data points into model, so it must not be read after this move.
            DeviceManager::instance().lastDiscoverModel = std::move(model);
            handleUsbDeviceListModel();
        } else {
            searchStatus = SearchStatus::searchFail;
        }
    } catch (const std::exception& e) {
        Log::e(this, QStringLiteral("discover reply: ") + QString::fromUtf8(e.what()));
        return;
    }
    update({kSearchWidgetId});
}

void DeviceSearchController::onConnected(const QString& text, const std::optional<ActiveDevice>& device) {
    Log::d(this, QStringLiteral("deviceConnectSubscription:DeviceConnectEvent--search RCV: ") + text);
    if (!device) return;
    // DeviceManager's list is brought up to date first; the rows and isConnect() below depend on
    // the machine being known.
    DeviceManager::instance().cutDeviceListUpdate(DeviceInfoModel::fromActiveDevice(*device));
    const bool ble = device->isBle();
    for (auto& r : deviceList) {
        // The row's value is tested for presence because two missing optionals compare equal,
        // which would mark a row that has no name or serial number.
        if (ble ? (r.name && r.name == device->bleName) : (r.sn && r.sn == device->productSn)) {
            r.connectStatus = ConnectStatus::success;
            break;
        }
    }
    connectEndTime = now();
    // Both records identify the machine by its serial number, so without one neither is sent.
    if (!device->productSn) {
        Log::e(this, QStringLiteral("connected machine without a serial number"));
        return;
    }
    sendRecords(ble ? ConnectMode::bluetooth : ConnectMode::usb, *device->productSn, connectEndTime, connectStartTime, 1);
    DeviceRecords::postDeviceConnect(*device);
    // A firmware update needs to know whether a USB machine is present, so the flag is worked out
    // again once the new one is listed.
    if (searchType == kFirmwareUpdate) isConnect();
    update({kSearchWidgetId});
}

void DeviceSearchController::onDisconnected(const QString& text, const std::optional<ActiveDevice>& device) {
    Log::d(this, QStringLiteral("收到Dev.Disconnect设备断开的响应11: RCV: ") + text);
    try {
        const auto model = DeviceConnectionModel::fromJson(nlohmann::ordered_json::parse(text.toStdString()));
        // The event can carry other states; only this one changes the rows.
        if (model.connectStatus != QLatin1String("DisConnection")) return;
    } catch (const std::exception& e) {
        Log::e(this, QStringLiteral("disconnect message: ") + QString::fromUtf8(e.what()));
        return;
    }
    // A USB machine's row is removed, since it can no longer be reached. A Bluetooth row stays and
    // goes back to normal, so the user can connect it again.
    if (device && device->isUsb() && device->deviceId) {
        deviceList.removeIf([&](const DeviceConnectModel& r) { return r.id == device->deviceId; });
        if (deviceList.isEmpty()) searchStatus = SearchStatus::normal;
    } else if (device && device->isBle()) {
        for (auto& r : deviceList)
            if (r.name && r.name == device->bleName) r.connectStatus = ConnectStatus::normal;
    }
    update({kSearchWidgetId});
    DeviceManager::instance().cutDeviceListUpdate(std::nullopt);
}

// The message is not used to find the machine; each row still waiting is marked as failed. Rows
// that are success, pending and normal become success, failure and normal, and the failed one can
// then be reconnected.
void DeviceSearchController::onConnectFailed(const QString& text) {
    Log::d(this, QStringLiteral("deviceConnectFail:DeviceConnectEvent RCV: ") + text);
    for (auto& r : deviceList)
        if (r.connectStatus == ConnectStatus::pending) r.connectStatus = ConnectStatus::failure;
    update({kSearchWidgetId});
}
