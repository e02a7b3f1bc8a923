/*
 * Walks a connected machine through a parameter reset, with step deciding what the dialog shows
 * and what its bottom button does. onInit opens the device event subscription that feeds
 * handleMessage, and onClose ends it. restoreDefault sends a command for each ticked value and
 * counts them in _awaiting; handleMessage counts the replies down and moves to updateSuccess once
 * they have all succeeded. deviceId ties the two together: it addresses the commands and picks out
 * their replies.
 */
#include "pages/device/reset/reset_parameters_controller.h"

#include <QPointer>
#include <nlohmann/json.hpp>

#include "core/device/device_manager.h"
#include "foundation/log/log.h"
#include "pages/device/connect/device_search_controller.h"
#include "pages/device/cut_task/cut_task_list_controller.h"

using Json = nlohmann::ordered_json;

QString resetStepName(reset_parameters::ConnectType step) {
    switch (step) {
    case reset_parameters::ConnectType::selectDeviceType: return QStringLiteral("selectDeviceType");
    case reset_parameters::ConnectType::selectConnectType: return QStringLiteral("selectConnectType");
    case reset_parameters::ConnectType::resetMachineParameters: return QStringLiteral("resetMachineParameters");
    case reset_parameters::ConnectType::updateSuccess: return QStringLiteral("updateSuccess");
    }
    return {};
}

ResetParametersController::ResetParametersController(QObject* parent) : ScreenController(parent) {
    searchController = new DeviceSearchController(this);
}

void ResetParametersController::onInit() {
    // The QPointer turns null when the controller is destroyed, so an event delivered after that
    // does nothing.
    QPointer<ResetParametersController> self(this);
    busSubscription = DeviceManager::instance().initSubscription<DeviceEvent>(
        [self](const QString& text, const std::optional<ActiveDevice>&) {
            if (self) self->handleMessage(text);
        });
}

void ResetParametersController::onClose() {
    DeviceManager::cancelSubscription(&busSubscription);
    if (searchController) searchController->onClose();
}

QString ResetParametersController::deviceLabel(const DeviceInfoModel& d) { return CutTaskListController::_getDeviceName(d); }

void ResetParametersController::updateDeviceType() {
    devices = DeviceManager::instance().devices;
    if (!devices.isEmpty()) {
        deviceInfoShow();
        step = ConnectType::resetMachineParameters;
    } else {
        step = ConnectType::selectConnectType;
    }
    // The search controller's subscription is opened here, not in onInit; onClose closes that
    // controller again.
    if (searchController) searchController->initSubscription();
    rebuild();
}

void ResetParametersController::deviceInfoShow() {
    devices = DeviceManager::instance().devices;
    if (devices.isEmpty()) return;
    deviceItems.clear();
    for (const DeviceInfoModel& d : devices) {
        SelectValue item;
        item.deviceId = d.deviceId;
        item.value = deviceLabel(d);
        if (d.connectInfo && d.connectInfo->deviceType && d.connectInfo->deviceType->cuttingMachine)
            item.versionType = d.connectInfo->deviceType->cuttingMachine->mainctrl;
        if (d.connectInfo && d.connectInfo->productFv) item.fileVersion = d.connectInfo->productFv->toStdString();
        item.productSn = d.deviceSn;
        deviceItems.append(item);
    }
    // Rows are appended in the order of devices, so both first() calls mean the same machine, and
    // the early return above keeps them off an empty list. A machine without an id gives an empty
    // deviceId, which handleMessage does not accept as a match.
    selectedDevice = deviceItems.first();
    deviceId = devices.first().deviceId.value_or(QString());
}

void ResetParametersController::bottomButtonOnPressed() {
    switch (step) {
    case ConnectType::selectDeviceType: updateDeviceType(); break;
    case ConnectType::selectConnectType:
        step = ConnectType::resetMachineParameters;
        deviceInfoShow();
        rebuild();
        break;
    case ConnectType::resetMachineParameters:
        if (canRestore()) restoreDefault();
        break;
    case ConnectType::updateSuccess:
        if (closer) closer();
        break;
    }
}

// Starts a fresh attempt by clearing the outcome of the last one. With both values ticked
// _awaiting becomes 2; two "ok" replies take it to 1 and then 0, which ends in updateSuccess. If
// either reply is not "ok", resetFailed stays set and the count still reaches 0, but the step does
// not change.
void ResetParametersController::restoreDefault() {
    resetFailed = false;
    noDevice = false;
    _awaiting = 0;
    if (deviceItems.isEmpty()) {
        noDevice = true;
        rebuild();
        return;
    }
    auto& dm = DeviceManager::instance();
    if (resetMachineValues) {
        dm.deviceCalibration(kMachineCommand, deviceId);
        ++_awaiting;
    }
    if (resetPressureValue) {
        dm.deviceCalibration(kPressureCommand, deviceId);
        ++_awaiting;
    }
    rebuild();
}

void ResetParametersController::selectMachineCalibrationValue() {
    resetMachineValues = !resetMachineValues;
    rebuild();
}

void ResetParametersController::selectCalibrationValueForCuttingPressure() {
    resetPressureValue = !resetPressureValue;
    rebuild();
}

void ResetParametersController::changedDevice(const SelectValue& item) {
    selectedDevice = item;
    deviceId = item.deviceId.value_or(QString());
}

void ResetParametersController::onBackConnectType() {
    // The first and last steps have nothing to go back to and stay as they are.
    if (step == ConnectType::selectConnectType) step = ConnectType::selectDeviceType;
    else if (step == ConnectType::resetMachineParameters) step = ConnectType::selectConnectType;
    rebuild();
}

void ResetParametersController::handleMessage(const QString& text) {
    const Json json = Json::parse(text.toStdString(), nullptr, false);
    // Parsing with exceptions off turns malformed text into a discarded value, which is not an
    // object and ends here.
    if (!json.is_object()) return;
    if (text.contains(QLatin1String("Action.RunCmd"))) {
        // Only the replies to this press's commands count: they carry the chosen machine's id.
        const auto mid = json.find("reply_mid");
        const bool own = mid != json.end() && mid->is_string() && !deviceId.isEmpty() &&
                         QString::fromStdString(mid->get<std::string>()) == deviceId;
        if (own && _awaiting > 0) {
            // value() throws on anything but an object, hence the check on content before message
            // is read. A missing or non-string message counts as a failure, like any text other
            // than "ok".
            const Json content = json.value("content", Json::object());
            const Json message = content.is_object() ? content.value("message", Json()) : Json();
            if (!(message.is_string() && message.get<std::string>() == "ok")) resetFailed = true;
            // Done only when every command of the press has answered "ok".
            if (--_awaiting == 0 && !resetFailed) step = ConnectType::updateSuccess;
        }
    }
    rebuild();
}
