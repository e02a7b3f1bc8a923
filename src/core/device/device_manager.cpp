/*
 * Turns the driver's message texts into bus events and keeps the list of machines with the last
 * scan and discover results. routeMessage is the way in: scan and discover replies are only
 * published, while other messages first update the stored records through syncCommonMsgData. The
 * request methods work the other way, building a text with DeviceMessage and handing it to
 * Cutterlink without returning a result. A newly connected machine is announced by an event here,
 * but enters the list only through cutDeviceListUpdate.
 */
#include "core/device/device_manager.h"

#include <nlohmann/json.hpp>

#include "core/application/application.h"
#include "core/device/device_event.h"
#include "core/device/device_message.h"
#include "core/device/model/device_json.h"
#include "cutterlink_plugin_ffi/cutterlink_lib.h"
#include "foundation/log/log.h"
#include "foundation/log/logger_manager.h"
#include "core/provider/cut_task_provider.h"
#include "core/provider/output_provider.h"

using Json = nlohmann::ordered_json;

namespace {
DeviceManager* g_instance = nullptr;
const QString kDeviceManagerTag = QStringLiteral("DeviceManager");
// Kept outside the manager, so the callback survives dispose() and serves the next instance too.
std::function<void()>& mainWindowRefresh() {
    static std::function<void()> refresh;
    return refresh;
}
// "button_paper" of a stored status: true, false or absent.
std::optional<bool> paperFlag(const std::optional<DeviceStatusModel>& s) {
    // Absent differs from false, so a first status that reports false after none was stored counts
    // as a change.
    if (!s || !s->content || !s->content->status) return std::nullopt;
    return s->content->status->buttonPaper;
}
}  // namespace

DeviceManager& DeviceManager::instance() {
    // Built on first use. A reference obtained earlier is invalid after dispose(), so fetch it
    // anew rather than keeping it.
    if (!g_instance) g_instance = new DeviceManager();
    return *g_instance;
}

void DeviceManager::dispose() {
    LoggerManager::instance().error(QStringLiteral("设备管理器销毁了..."));
    delete g_instance;
    g_instance = nullptr;
}

void DeviceManager::routeMessage(const QString& text) {
    // With exceptions turned off, malformed text yields a discarded value, which is not an object
    // either; the check below thus catches both cases.
    const Json j = Json::parse(text.toStdString(), nullptr, false);
    if (!j.is_object()) {
        Log::e(kDeviceManagerTag, QStringLiteral("device message is not a JSON object; skipped: ") + text.left(200));
        return;
    }
    // The kind is found by searching the whole text, not a field, so the first match wins: a text
    // with both names counts as a scan reply.
    if (text.contains(QLatin1String("Dev.BleScan"))) {
        eventBus().fireNew<DeviceScanEvent>(text);
    } else if (text.contains(QLatin1String("Dev.Discover"))) {
        eventBus().fireNew<DeviceDiscoverEvent>(text);
    } else {
        // Runs before the event so that listeners find the records up to date. If it throws, the
        // event is not fired.
        instance().syncCommonMsgData(text, j);
        eventBus().fireNew<CutterlinkEvent>(text);
    }
}

void DeviceManager::syncCommonMsgData(const QString& text, const Json& json) {
    // The three tests are independent, so one text may pass through several of them.
    if (text.contains(QLatin1String("Event.Dev.ConnectStatus"))) subDeviceConnectStatus(text, json);

    if (text.contains(QLatin1String("Event.Dev.DevStatus"))) {
        const DeviceStatusModel status = DeviceStatusModel::fromJson(json);
        if (!status.content) throw DeviceRecordError("device status without \"content\"");
        if (const auto& id = status.content->deviceId) {
            // Only the first entry with this id takes the status; a status for an unlisted machine
            // is dropped.
            for (auto& d : devices) {
                if (d.deviceId && *d.deviceId == *id) {
                    // A change of the material flag changes what the task list page offers.
                    if (paperFlag(d.status) != paperFlag(status)) {
                        Application* app = Application::instance();
                        CutTaskProvider* queue = app ? app->cutTaskProvider() : nullptr;
                        if (queue && queue->refreshCallback) queue->refreshCallback();
                    }
                    d.status = status;
                    break;
                }
            }
        }
    }

    // The closing quote in the second pattern limits it to the exact subject "Dev.Conn", so longer
    // subjects starting the same way do not match it.
    if (text.contains(QLatin1String("Dev.ConnectBleDevice")) ||
        text.contains(QLatin1String("\"reply_subject\":\"Dev.Conn\""))) {
        const DeviceConnectStateModel reply = DeviceConnectStateModel::fromJson(json);
        if (!reply.content || !reply.content->data) throw DeviceRecordError("connect reply without \"content\".\"data\"");
        const DeviceConnectStateData& data = *reply.content->data;
        // A reply that names no device at all means the request failed. One that names a device
        // needs no action here, as ConnectStatus messages report the connection.
        if (!data.deviceId && (!data.activeDevice || data.activeDevice->isEmpty())) {
            eventBus().fireNew<DeviceConnectStateEvent>(text);
        }
    }
}

void DeviceManager::subDeviceConnectStatus(const QString& text, const Json& json) {
    const DeviceConnectionModel msg = DeviceConnectionModel::fromJson(json);
    // Both ids must be present: plain optional comparison would treat two absent ids as equal and
    // match an entry without an id.
    const auto isMsgDevice = [&](const std::optional<QString>& id) { return id && msg.deviceId && *id == *msg.deviceId; };
    if (msg.connectStatus == QStringLiteral("DisConnection")) {
        std::optional<ActiveDevice> removed;
        if (!devices.isEmpty()) {
            for (auto it = devices.begin(); it != devices.end();) {
                if (isMsgDevice(it->deviceId)) {
                    // A Bluetooth machine is also taken out of the last scan's names, so that the
                    // stored result no longer offers it.
                    if (it->connectInfo && it->connectInfo->isBle() && lastScanModel) {
                        if (!lastScanModel->content || !lastScanModel->content->data || !lastScanModel->content->data->names)
                            throw DeviceRecordError("stored scan result without names");
                        lastScanModel->content->data->names->removeAll(it->bleName.value_or(QString()));
                    }
                    // Copied before the erase destroys the entry; the disconnect event carries it.
                    // It stays empty when the machine was not listed.
                    removed = it->connectInfo;
                    // erase returns the next position, so the iterator advances only in the other
                    // branch.
                    it = devices.erase(it);
                } else {
                    ++it;
                }
            }
            if (lastDiscoverModel && lastDiscoverModel->content && lastDiscoverModel->content->data &&
                lastDiscoverModel->content->data->devices) {
                auto& found = *lastDiscoverModel->content->data->devices;
                found.removeIf([&](const ActiveDevice& a) { return isMsgDevice(a.deviceId); });
            }
        }
        if (Application* app = Application::instance(); app && app->outputProvider()) {
            // The output side is told directly and before the event, so it has already reacted
            // when the bus listeners run.
            app->outputProvider()->handleDeviceDisconnect();
        }
        eventBus().fireNew<DeviceDisConnectEvent>(text, removed);
    } else if (msg.connectStatus == QStringLiteral("Connection")) {
        // Without connection details the message is ignored: no homing command and no event.
        if (!msg.connectInfo) return;
        Cutterlink::sendDriverMessage(DeviceMessage::devGoHomeString(msg.deviceId));
        // A listed machine just gets its details renewed, without a connect event; only an
        // unlisted one reaches the event below.
        for (auto& d : devices) {
            if (isMsgDevice(d.deviceId)) {
                d.connectInfo = msg.connectInfo;
                return;
            }
        }
        eventBus().fireNew<DeviceConnectEvent>(text, msg.connectInfo);
    }
}

void DeviceManager::disCoverDevice() { Cutterlink::sendDriverMessage(DeviceMessage::devDispDisCoverString()); }
void DeviceManager::scanDevDispDiscoverAllComm() { Cutterlink::sendDriverMessage(DeviceMessage::devAllComm()); }
void DeviceManager::findNearbyDevice() { Cutterlink::sendDriverMessage(DeviceMessage::devBleScanString()); }

void DeviceManager::connectDevice(const std::optional<QString>& idOrName, bool isBleDevice) {
    Cutterlink::sendDriverMessage(isBleDevice ? DeviceMessage::devConnectBleDeviceString(idOrName)
                                              : DeviceMessage::devConnectByUsb(idOrName, QStringLiteral("USB")));
}

void DeviceManager::cancelConnectedDevice(const std::optional<QString>& idOrName) {
    for (const auto& d : devices) {
        // The presence checks keep an absent argument from matching entries that lack an id or a
        // name. The message uses the entry's id even when the name matched, and the entry stays
        // listed until a disconnection is reported.
        if ((d.deviceId && d.deviceId == idOrName) || (d.bleName && d.bleName == idOrName)) {
            Cutterlink::sendDriverMessage(DeviceMessage::devDisConnectString(d.deviceId));
            return;
        }
    }
}

void DeviceManager::deviceBoundary(const std::optional<QString>& deviceId) {
    Cutterlink::sendDriverMessage(DeviceMessage::devSeekMarkString(deviceId));
}

void DeviceManager::deviceCalibration(const std::optional<QString>& gcommand, const std::optional<QString>& deviceId) {
    Cutterlink::sendDriverMessage(DeviceMessage::deviceGCommandString(gcommand, deviceId));
}

void DeviceManager::pressureCutting(const std::optional<QString>& deviceId, const std::optional<QString>& pressure,
                                    const std::optional<QString>& speed) {
    Cutterlink::sendDriverMessage(DeviceMessage::devPressureCuttingString(deviceId, pressure, speed));
}

void DeviceManager::firmwareUpdate(const std::optional<QString>& binPath, const std::optional<QString>& version,
                                   const std::optional<QString>& classify, const std::optional<QString>& ports) {
    Cutterlink::sendDriverMessage(DeviceMessage::devFirmwareUpdate(binPath, version, classify, ports));
}

void DeviceManager::cutDeviceListUpdate(const std::optional<DeviceInfoModel>& device) {
    if (device) {
        // Disconnect each replaced entry while it is still listed, so the message finds it.
        for (const auto& d : QList<DeviceInfoModel>(devices)) {
            // Same serial number under a new id means the machine came back differently. With S1/A
            // and S2/B listed, an update S1/C disconnects A and leaves S1/C, S2/B; an update S1/A
            // disconnects nothing and only moves S1 to the front.
            if (d.deviceSn == device->deviceSn && d.deviceId != device->deviceId) {
                cancelConnectedDevice(d.deviceId.value_or(QString()));
            }
        }
        devices.removeIf([&](const DeviceInfoModel& d) { return d.deviceSn == device->deviceSn; });
        devices.prepend(*device);
    }
    // Also runs when no device was given, so an empty call is a pure refresh request.
    if (mainWindowRefresh()) mainWindowRefresh()();
}

void DeviceManager::setMainWindowRefresh(std::function<void()> refresh) { mainWindowRefresh() = std::move(refresh); }

void DeviceManager::disconnectedDevices() {
    // Only sends the requests; the entries stay in the list.
    for (const auto& d : devices) Cutterlink::sendDriverMessage(DeviceMessage::devDisConnectString(d.deviceId));
}

void DeviceManager::clearAllDeviceData() {
    // Must come before the list is cleared, since the ids to disconnect are read from it.
    disconnectedDevices();
    lastScanModel.reset();
    lastDiscoverModel.reset();
    devices.clear();
}
