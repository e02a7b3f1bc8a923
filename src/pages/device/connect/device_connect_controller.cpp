/*
 * Runs the connect wizard: it holds the current step, asks DeviceManager for a search, a
 * connection or a disconnection, and turns the events that come back into rows, step changes and a
 * timed failure banner. Control goes out through the button handlers and deviceOperation, and
 * returns through the five subscriptions made in onInit. The two halves meet in connectType and
 * deviceList, which both sides write, so a search result can move the step without a button press.
 * After changing them the code calls update with kRefreshId to have the view redrawn. Tutorial
 * pages come separately over HTTP and are looked up by machine type and medium.
 */
#include "pages/device/connect/device_connect_controller.h"

#include <QUrlQuery>
#include <iostream>
#include <nlohmann/json.hpp>

#include "core/device/device_manager.h"
#include "foundation/log/log.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "localization/string_ext.h"
#include "pages/device/connect/device_search_controller.h"
#include "platform/ticker.h"

namespace {

using Json = nlohmann::ordered_json;

// Gives strings and numbers one text form, so a reply code sent as 200 or as "200" compares the
// same. Null, booleans, arrays and objects become an empty string.
QString textOf(const Json& j) {
    if (j.is_string()) return QString::fromStdString(j.get<std::string>());
    if (j.is_number_integer()) return QString::number(j.get<long long>());
    if (j.is_number()) return QString::number(j.get<double>());
    return QString();
}

QString actionName(DeviceConnect a) {
    switch (a) {
        case DeviceConnect::connect: return QStringLiteral("DeviceConnect.connect");
        case DeviceConnect::disconnect: return QStringLiteral("DeviceConnect.disconnect");
        case DeviceConnect::reconnect: return QStringLiteral("DeviceConnect.reconnect");
    }
    // Reached only by a value outside the three enumerators; the log then shows an empty action
    // name.
    return {};
}

// The reply's active-device list; absent when the reply has none.
std::optional<DeviceModelData> resultData(const QString& text) {
    // Parsing throws on malformed text, so both callers wrap this in a try block and treat an
    // exception like an absent result.
    const DeviceModel m = DeviceModel::fromJson(Json::parse(text.toStdString()));
    if (!m.content || !m.content->data || !m.content->data->names) return std::nullopt;
    return *m.content->data;
}

}  // namespace

QString connectTypeName(ConnectType t) {
    static const char* names[] = {"selectDeviceType", "selectConnectType", "ready", "scanDevice",
                                  "scanFail", "scanSuccess", "scanSuccessFailed", "alreadyConnectDevice"};
    // The enum value is the index into names, so the table must keep the order of ConnectType and
    // grow with it. For example, scanFail is 4 and gives "ConnectType.scanFail".
    return QStringLiteral("ConnectType.") + QString::fromLatin1(names[static_cast<int>(t)]);
}

DeviceConnectController::DeviceConnectController(QObject* parent) : ScreenController(parent) {}

DeviceConnectController::~DeviceConnectController() = default;

// The subscriptions are made before the base class runs its own onInit, so the handlers are
// already in place by then.
void DeviceConnectController::onInit() {
    initSubscription();
    ScreenController::onInit();
}

void DeviceConnectController::onReady() {
    getDeviceTypeList();
    // With a machine already connected the wizard opens on the list of connected ones; otherwise
    // it stays on selectDeviceType, the initial value.
    if (!DeviceManager::instance().devices.isEmpty()) {
        connectType = ConnectType::alreadyConnectDevice;
        update({kRefreshId});
    }
}

// The subscribed lambdas capture this, so they must be cancelled before the controller goes away.
// A subscription added to initSubscription has to be added to this list as well.
void DeviceConnectController::onClose() {
    for (EventSubscription* s :
         {&scanSubscription, &discoverSubscription, &connectSubscription, &disconnectSubscription, &connectFailSubscription})
        DeviceManager::cancelSubscription(s);
}

void DeviceConnectController::initSubscription() {
    auto& dm = DeviceManager::instance();
    // Cancelling first lets this method be called again without one event reaching two handlers.
    for (EventSubscription* s :
         {&scanSubscription, &discoverSubscription, &connectSubscription, &disconnectSubscription, &connectFailSubscription})
        DeviceManager::cancelSubscription(s);
    // Scan and discover pass on only the raw text and parse it themselves; the connect and
    // disconnect handlers also take the device that comes with the event.
    scanSubscription = dm.initSubscription<DeviceScanEvent>(
        [this](const QString& text, const std::optional<ActiveDevice>&) { onScan(text); });
    discoverSubscription = dm.initSubscription<DeviceDiscoverEvent>(
        [this](const QString& text, const std::optional<ActiveDevice>&) { onDiscover(text); });
    connectSubscription = dm.initSubscription<DeviceConnectEvent>(
        [this](const QString& text, const std::optional<ActiveDevice>& d) { onConnected(text, d); });
    disconnectSubscription = dm.initSubscription<DeviceDisConnectEvent>(
        [this](const QString& text, const std::optional<ActiveDevice>& d) { onDisconnected(text, d); });
    connectFailSubscription = dm.initSubscription<DeviceConnectStateEvent>(
        [this](const QString& text, const std::optional<ActiveDevice>&) { onConnectFailed(text); });
}

void DeviceConnectController::getDeviceTypeList() {
    const auto& known = DeviceManager::instance().deviceTypes;
    // With no types known deviceTypeList is left as it is, and no tutorial is requested.
    if (known.isEmpty()) return;
    deviceTypeList = known;
    getDeviceTutorial();
}

// Fetches the tutorials of the type at deviceTypeIndex, so that index must be set before the call.
// The entries are added later, when the reply arrives, and an out-of-range index sends no request.
void DeviceConnectController::getDeviceTutorial() {
    if (deviceTypeIndex < 0 || deviceTypeIndex >= deviceTypeList.size()) return;
    const QString id = deviceTypeList[deviceTypeIndex].id.value_or(QString());
    HttpClient::instance().get(
        HttpApi::get_device_tutorial(), this,
        [this](HttpResult r) {
            // The object test has to come first, because value() throws on anything else. A
            // missing code becomes null, then an empty text, and so fails the comparison.
            if (!r.ok || !r.data.is_object() || textOf(r.data.value("code", Json())) != QLatin1String("200")) return;
            const Json data = r.data.value("data", Json());
            if (!data.is_array()) return;
            for (const Json& e : data) {
                if (!e.is_object()) continue;
                TutorialEntry entry;
                entry.deviceId = textOf(e.value("deviceInfoId", Json()));
                entry.type = textOf(e.value("type", Json()));
                const Json steps = e.value("stepInfo", Json());
                // An entry without a step array is still kept, with no pages, so updateDeviceType
                // counts its type as known and does not ask again.
                if (steps.is_array()) {
                    for (const Json& s : steps) {
                        if (!s.is_object()) continue;
                        entry.stepInfo.append({textOf(s.value("picPath", Json())), textOf(s.value("describe", Json()))});
                    }
                }
                // Entries accumulate across machine types. renderTutorialList takes the first
                // match, so a repeated entry does not change what is shown.
                tutorialList.append(entry);
            }
        },
        {{QStringLiteral("deviceId"), id}});
}

void DeviceConnectController::updateDeviceType(int index) {
    // Stored before the range check because getDeviceTutorial reads this field rather than taking
    // a parameter.
    deviceTypeIndex = index;
    // With no types known the picker still reports 0: nothing to fetch, the step goes on.
    if (index >= 0 && index < deviceTypeList.size()) {
        const QString id = deviceTypeList[index].id.value_or(QString());
        // Tutorials already held for this type are reused, so going back and choosing the same
        // machine again sends no second request.
        const bool known = std::any_of(tutorialList.begin(), tutorialList.end(),
                                       [&](const TutorialEntry& e) { return e.deviceId == id; });
        if (!known) getDeviceTutorial();
    }
    connectType = ConnectType::selectConnectType;
    update({kRefreshId});
}

// The mode decides which search searchDevice starts and which tutorial renderTutorialList picks.
// Choosing the current one again returns without a redraw.
void DeviceConnectController::selectConnectMode(ConnectMode mode) {
    if (mode == connectMode) return;
    connectMode = mode;
    update({kRefreshId});
}

bool DeviceConnectController::bottomButtonDisabled() const {
    // Looks at the machines connected, not at the rows found: after a successful search the user
    // can go on only once DeviceManager holds at least one.
    return connectType == ConnectType::scanSuccess && DeviceManager::instance().devices.isEmpty();
}

void DeviceConnectController::bottomButtonOnPressed() {
    std::cout << "bottomButtonOnPressed:connectType=" << connectTypeName(connectType).toStdString() << std::endl;
    switch (connectType) {
        case ConnectType::selectConnectType:
            // The page number is held both here and in the swiper, so both are reset together and
            // the tutorial starts at its first page.
            currentIndex.set(0);
            swiperController.move(0);
            connectType = ConnectType::ready;
            break;
        case ConnectType::ready:
        case ConnectType::scanFail:
            // The step is set before the search starts, so a result handler begins from scanDevice
            // and its own choice of step is not overwritten here.
            connectType = ConnectType::scanDevice;
            searchDevice();
            break;
        case ConnectType::scanSuccess:
            // Checks the disabled state again, so a press that still gets through leaves the step
            // unchanged.
            if (!bottomButtonDisabled()) connectType = ConnectType::alreadyConnectDevice;
            break;
        case ConnectType::alreadyConnectDevice:
            connectType = ConnectType::selectDeviceType;
            break;
        // The remaining steps have no forward action here; the press only causes a redraw.
        default:
            break;
    }
    update({kRefreshId});
}

// Steps back along the wizard: scanFail returns to the choice of medium, while scanDevice and
// scanSuccess return to the tutorial at page 0. Steps not listed return without a redraw.
void DeviceConnectController::onBackConnectType() {
    switch (connectType) {
        case ConnectType::selectConnectType:
            connectType = ConnectType::selectDeviceType;
            break;
        case ConnectType::ready:
        case ConnectType::scanFail:
            connectType = ConnectType::selectConnectType;
            break;
        case ConnectType::scanDevice:
        case ConnectType::scanSuccess:
            currentIndex.set(0);
            swiperController.move(0);
            connectType = ConnectType::ready;
            break;
        default:
            return;
    }
    update({kRefreshId});
}

// USB results come back through onDiscover and Bluetooth ones through onScan.
void DeviceConnectController::searchDevice() {
    if (connectMode == ConnectMode::usb) DeviceManager::instance().disCoverDevice();
    else DeviceManager::instance().findNearbyDevice();
}

void DeviceConnectController::deviceOperation(DeviceConnect action, const DeviceConnectModel& row) {
    debugLog(QStringLiteral("deviceOperation deviceConnect: ") + actionName(action) +
             QStringLiteral(" ;  deviceConnectModel: ") + row.sn.value_or(QString()));
    auto& dm = DeviceManager::instance();
    const bool ble = connectMode == ConnectMode::bluetooth;
    if (action == DeviceConnect::connect && ble) dropBluetoothMachines(deviceList);
    // The key follows the row's own medium, not the switch, since connectedRows can mix USB and
    // Bluetooth machines: name for Bluetooth, id for USB.
    const QString key = (row.connectMode == ConnectMode::bluetooth ? row.name : row.id).value_or(QString());
    if (action == DeviceConnect::disconnect) dm.cancelConnectedDevice(key);
    else dm.connectDevice(key, ble);
    for (auto& r : deviceList) {
        if (r.name == key || r.id == key) {
            // The row changes before the driver answers. Pending matters later, because
            // onConnectFailed marks only pending rows as failed; a disconnected row goes straight
            // to normal.
            r.connectStatus = action == DeviceConnect::disconnect ? ConnectStatus::normal : ConnectStatus::pending;
            break;
        }
    }
    update({kRefreshId});
}

// Finds the pages for the chosen type and medium, and returns an empty list when the index is out
// of range or nothing has been loaded for them.
QList<TutorialStep> DeviceConnectController::renderTutorialList() const {
    if (deviceTypeIndex < 0 || deviceTypeIndex >= deviceTypeList.size()) return {};
    const QString id = deviceTypeList[deviceTypeIndex].id.value_or(QString());
    const QString type = connectMode == ConnectMode::bluetooth ? QStringLiteral("1") : QStringLiteral("0");
    for (const auto& e : tutorialList)
        if (e.deviceId == id && e.type == type) return e.stepInfo;
    return {};
}

void DeviceConnectController::swipeLeft() {
    if (currentIndex() == 0) return;
    currentIndex.set(currentIndex() - 1);
    swiperController.move(currentIndex());
}

void DeviceConnectController::swipeRight() {
    // Stops at the last page: with 3 pages, index 2 goes no further. With no pages the limit is
    // -1, so index 0 returns as well.
    if (currentIndex() >= renderTutorialList().size() - 1) return;
    currentIndex.set(currentIndex() + 1);
    swiperController.move(currentIndex());
}

void DeviceConnectController::openMessage(const QString& text) {
    isShowMessage = true;
    message = text;
    update({kRefreshId});
    // Owned by the controller: a closed dialog is never touched.
    auto* timer = new TickerTimer(this);
    timer->start(3000, [this, timer] {
        isShowMessage = false;
        message.clear();
        update({kRefreshId});
        // The timer is still inside its own callback here, so it is freed later by the event loop
        // rather than deleted at once.
        timer->deleteLater();
    });
}

void DeviceConnectController::debugLog(const QString& text) { Log::d(this, text); }

QList<DeviceConnectModel> DeviceConnectController::connectedRows() {
    QList<DeviceConnectModel> rows;
    for (const auto& d : DeviceManager::instance().devices) {
        DeviceConnectModel r;
        // A device without connection details is listed as USB.
        r.connectMode = (d.connectInfo && d.connectInfo->isBle()) ? ConnectMode::bluetooth : ConnectMode::usb;
        r.name = d.bleName;
        r.sn = d.deviceSn;
        r.id = d.deviceId;
        r.product = d.productName;
        r.connectStatus = ConnectStatus::success;
        rows.append(r);
    }
    return rows;
}

void DeviceConnectController::noResult() {
    // Keeps an empty search after a successful one apart from a first failure: scanSuccess becomes
    // scanSuccessFailed, while scanDevice becomes scanFail.
    connectType = (connectType == ConnectType::scanSuccess || connectType == ConnectType::scanSuccessFailed)
                      ? ConnectType::scanSuccessFailed
                      : ConnectType::scanFail;
}

void DeviceConnectController::onScan(const QString& text) {
    debugLog(QStringLiteral("initDeviceScanSubscription: RCV: ") + text);
    // Cleared before parsing, so a reply that cannot be read also ends the repeated search.
    isResearch = false;
    std::optional<DeviceModelData> data;
    try {
        data = resultData(text);
    } catch (const std::exception&) {
    }
    if (!data) return;
    auto& dm = DeviceManager::instance();
    bool any = false;
    // An empty name list skips this block, so the rows of the previous search stay in deviceList
    // while noResult changes the step.
    if (!data->names->isEmpty()) {
        dm.lastScanModel = DeviceModel::fromJson(Json::parse(text.toStdString()));
        deviceList.clear();
        for (const QString& name : *data->names) {
            // Blank names give no row, and any is set only by a real one. Names "" and "A1" give
            // one row and scanSuccess; two blanks leave the list cleared and go to noResult.
            if (name.isEmpty()) continue;
            DeviceConnectModel row;
            row.connectMode = ConnectMode::bluetooth;
            row.name = name;
            // A machine that is already connected starts as success, because rebuilding the list
            // has discarded its earlier status.
            for (const auto& d : dm.devices)
                if (d.connectInfo && d.connectInfo->isBle() && d.bleName == name) row.connectStatus = ConnectStatus::success;
            deviceList.append(row);
            any = true;
        }
    }
    if (any) connectType = ConnectType::scanSuccess;
    else noResult();
    update({kRefreshId});
}

void DeviceConnectController::onDiscover(const QString& text) {
    debugLog(QStringLiteral("initDeviceDiscoverSubscription: RCV: ") + text);
    isResearch = false;
    std::optional<DeviceModelData> data;
    try {
        data = resultData(text);
    } catch (const std::exception&) {
    }
    if (!data) return;
    auto& dm = DeviceManager::instance();
    if (!data->devices->isEmpty()) {
        dm.lastDiscoverModel = DeviceModel::fromJson(Json::parse(text.toStdString()));
        deviceList.clear();
        for (const ActiveDevice& a : *data->devices) {
            DeviceConnectModel row;
            row.connectMode = ConnectMode::usb;
            row.sn = a.productSn;
            row.id = a.deviceId;
            row.product = a.productName;
            for (const auto& d : dm.devices)
                if (d.connectInfo && d.connectInfo->isUsb() && d.deviceSn == row.sn) row.connectStatus = ConnectStatus::success;
            deviceList.append(row);
        }
        // No entry is skipped in the loop above, so a non-empty device list is enough for success
        // and needs no flag like the one in onScan.
        connectType = ConnectType::scanSuccess;
    } else {
        noResult();
    }
    update({kRefreshId});
}

void DeviceConnectController::onConnected(const QString& text, const std::optional<ActiveDevice>& device) {
    debugLog(QStringLiteral("deviceConnectSubscription:DeviceConnectEvent--connect RCV: ") + text);
    if (!device) return;
    DeviceManager::instance().cutDeviceListUpdate(DeviceInfoModel::fromActiveDevice(*device));
    const bool ble = device->isBle();
    for (auto& r : deviceList) {
        // Bluetooth rows match by name and USB rows by serial number. The tests for a present
        // value matter, since two empty optionals compare equal and would mark the wrong row as
        // connected.
        if (ble ? (r.name && r.name == device->bleName) : (device->isUsb() && r.sn && r.sn == device->productSn)) {
            r.connectStatus = ConnectStatus::success;
            break;
        }
    }
    // Posted even when no row matched, for instance when the machine was not in the last search.
    DeviceRecords::postDeviceConnect(*device);
    update({kRefreshId});
}

void DeviceConnectController::onDisconnected(const QString& text, const std::optional<ActiveDevice>& device) {
    debugLog(QStringLiteral("收到Dev.Disconnect设备断开的响应22: RCV: ") + text);
    try {
        const auto model = DeviceConnectionModel::fromJson(Json::parse(text.toStdString()));
        // Other statuses can arrive on this event; they and unreadable text leave the rows
        // untouched.
        if (model.connectStatus != QLatin1String("DisConnection")) return;
    } catch (const std::exception&) {
        return;
    }
    // A disconnected USB machine loses its row, while a Bluetooth one keeps its row and returns to
    // normal, so it can be chosen again. Requiring an id keeps rows that have none from being
    // removed.
    if (device && device->isUsb() && device->deviceId) {
        deviceList.removeIf([&](const DeviceConnectModel& r) { return r.id == device->deviceId; });
    } else if (device && device->isBle() && device->bleName) {
        for (auto& r : deviceList)
            if (r.name == device->bleName) r.connectStatus = ConnectStatus::normal;
    }
    update({kRefreshId});
    DeviceManager::instance().cutDeviceListUpdate(std::nullopt);
}

void DeviceConnectController::onConnectFailed(const QString& text) {
    debugLog(QStringLiteral("deviceConnectFail:DeviceConnectEvent RCV: ") + text);
    for (auto& r : deviceList) {
        // The text is only logged and is not used to find the machine, so each row still pending
        // is taken as failed. Rows that are connected or idle keep their status.
        if (r.connectStatus != ConnectStatus::pending) continue;
        r.connectStatus = ConnectStatus::failure;
        openMessage(StringExt::localString(QStringLiteral("DEVICE_CONNECTION_FAILURE")));
    }
    update({kRefreshId});
}
