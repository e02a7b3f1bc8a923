#pragma once
// The connect dialog's controller: the wizard's step, the chosen machine type and medium, the
// tutorial pages, the rows of the last search and their connections, and the failure banner.
// One per opening, registered by type while the dialog is open.
#include <QList>
#include <QString>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "core/device/model/active_device.h"
#include "core/device/model/device_type_response_model.h"
#include "pages/device/connect/device_connect_model.h"
#include "platform/event_bus.h"
#include "platform/rx.h"
#include "platform/screen_controller.h"

enum class ConnectType {
    selectDeviceType,
    selectConnectType,
    ready,
    scanDevice,
    scanFail,
    scanSuccess,
    scanSuccessFailed,
    alreadyConnectDevice
};

// Moves the tutorial carousel; the view animates to the page asked for.
class SwiperController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    int page() const { return _page; }
    void move(int index) {
        _page = index;
        emit moveRequested(index);
    }

signals:
    void moveRequested(int index);

private:
    int _page = 0;
};

// One tutorial page: a picture address and its caption.
struct TutorialStep {
    QString picPath;
    QString describe;
};

struct TutorialEntry {
    QString deviceId;
    QString type;  // "0" USB, "1" Bluetooth
    QList<TutorialStep> stepInfo;
};

class DeviceConnectController : public ScreenController {
    Q_OBJECT
public:
    static inline const QString kRefreshId = QStringLiteral("CalibrationView");

    explicit DeviceConnectController(QObject* parent = nullptr);
    ~DeviceConnectController() override;

    void onInit() override;
    void onReady() override;
    void onClose() override;

    void initSubscription();
    void getDeviceTypeList();
    void getDeviceTutorial();
    void updateDeviceType(int index);
    void selectConnectMode(ConnectMode mode);
    void bottomButtonOnPressed();
    void onBackConnectType();
    void searchDevice();
    void deviceOperation(DeviceConnect action, const DeviceConnectModel& row);
    QList<TutorialStep> renderTutorialList() const;
    void swipeLeft();
    void swipeRight();
    void openMessage(const QString& text);
    void debugLog(const QString& text);

    // The connected machines as rows, made afresh from the device manager.
    static QList<DeviceConnectModel> connectedRows();
    // Whether the bottom button is disabled in the current step.
    bool bottomButtonDisabled() const;

    ConnectType connectType = ConnectType::selectDeviceType;
    ConnectMode connectMode = ConnectMode::usb;
    Rx<int> currentIndex{0};
    SwiperController swiperController;
    QList<DeviceConnectModel> deviceList;
    int deviceTypeIndex = 0;
    QList<DeviceTypeInfoModel> deviceTypeList;
    QList<TutorialEntry> tutorialList;
    bool isResearch = false;
    QString message;
    bool isShowMessage = false;

private:
    void onScan(const QString& text);
    void onDiscover(const QString& text);
    void onConnected(const QString& text, const std::optional<ActiveDevice>& device);
    void onDisconnected(const QString& text, const std::optional<ActiveDevice>& device);
    void onConnectFailed(const QString& text);
    void noResult();

    EventSubscription scanSubscription, discoverSubscription, connectSubscription, disconnectSubscription,
        connectFailSubscription;
};

QString connectTypeName(ConnectType t);
