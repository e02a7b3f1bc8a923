#pragma once
// The parameter reset dialog's controller: the connected machine to reset, the two values to set
// back to zero, the commands and their replies. One per dialog, registered by type while it is open.
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

#include "core/device/model/device_info_model.h"
#include "foundation/manager/user_info.h"
#include "platform/event_bus.h"
#include "platform/screen_controller.h"

class DeviceSearchController;

namespace reset_parameters {
enum class ConnectType { selectDeviceType, selectConnectType, resetMachineParameters, updateSuccess };
}  // namespace reset_parameters

class ResetParametersController : public ScreenController {
    Q_OBJECT
public:
    using ConnectType = reset_parameters::ConnectType;
    static inline const QString kRefreshId = QStringLiteral("ResetParametersView");
    static inline const QString kMachineCommand = QStringLiteral("$CMV 0,0,0,0,0");
    static inline const QString kPressureCommand = QStringLiteral("$CZV 0");

    explicit ResetParametersController(QObject* parent = nullptr);

    void onInit() override;
    void onClose() override;

    void updateDeviceType();
    void deviceInfoShow();
    void bottomButtonOnPressed();
    void restoreDefault();
    void selectMachineCalibrationValue();
    void selectCalibrationValueForCuttingPressure();
    void changedDevice(const SelectValue& item);
    void onBackConnectType();
    void handleMessage(const QString& text);
    bool canRestore() const { return resetMachineValues || resetPressureValue; }

    // The label of a connected machine, as the cut task list shows it.
    static QString deviceLabel(const DeviceInfoModel& d);

    ConnectType step = ConnectType::selectDeviceType;
    DeviceSearchController* searchController = nullptr;
    bool resetMachineValues = false;
    bool resetPressureValue = false;
    QList<DeviceInfoModel> devices;
    QList<SelectValue> deviceItems;
    std::optional<SelectValue> selectedDevice;
    QString deviceId;
    bool resetFailed = false;
    bool noDevice = false;
    EventSubscription busSubscription;

    // Closes the dialog (set by the view).
    std::function<void()> closer;

private:
    void rebuild() { update({kRefreshId}); }
    // Commands of the last press still waiting for their reply.
    int _awaiting = 0;
};

QString resetStepName(reset_parameters::ConnectType step);
