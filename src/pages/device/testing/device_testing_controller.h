#pragma once
// The new-device test dialog's controller: the machine under test, the instruction pages, the
// test cut of the logo drawing and its progress. One per dialog, registered by type while it is open.
#include <QList>
#include <QString>
#include <functional>
#include <nlohmann/json_fwd.hpp>

#include "core/device/model/device_info_model.h"
#include "pages/device/connect/device_connect_model.h"
#include "platform/event_bus.h"
#include "platform/rx.h"
#include "platform/screen_controller.h"

class FolderLayer;

namespace device_testing {
enum class DeviceTestingStep { machineChoose, machineConnect, machineSure, information, cutting, returnMaterial, complete };
enum class ErrorType { normal, cutting };
}  // namespace device_testing

class DeviceTestingController : public ScreenController {
    Q_OBJECT
public:
    using DeviceTestingStep = device_testing::DeviceTestingStep;
    using ErrorType = device_testing::ErrorType;

    static inline const QString kRefreshId = QStringLiteral("DeviceTestingView");
    static inline const QString kSureId = QStringLiteral("MachineSureView");
    static inline const QString kCuttingId = QStringLiteral("DeviceTestingCuttingView");
    // The logo's width on the page: 5.4 of the page's 12 inches of 863.9999999999882 units.
    static constexpr double kLogoWidth = 388.7999999999947;

    struct InformationPage {
        QString text;
        QString image;
    };

    explicit DeviceTestingController(QObject* parent = nullptr);
    ~DeviceTestingController() override;

    void onInit() override;
    void onClose() override;

    void setStep(DeviceTestingStep s);
    void machineConnectSure();
    void setMachineItem(const DeviceConnectModel& row);
    void machineChange(const QString& label);
    void swipeRight();
    void swipeLeft();
    void cutting();
    void handleMessage(const QString& text);
    void closeDialog();
    // The tips bar's reconnect link.
    void reconnect();

    DeviceInfoModel* currentDevice() const;
    bool devicePaperStatus() const;

    // The scale that makes a drawing `width` units wide the logo's width.
    static double logoScale(double width) { return kLogoWidth / width; }
    // The cut document around the layers' SVG text.
    static QString testDocument(const QString& body);
    // The "Ctrl.Task.RunSvg" text of the test cut: the template with the device, the document, the
    // origin and the pressure set; everything else (its mid too) as the template has it.
    static QString testCutTask(const QString& deviceId, const QString& document);

    DeviceTestingStep step = DeviceTestingStep::machineChoose;
    QList<DeviceConnectModel> machineList;
    DeviceConnectModel machineSelected;
    double progress = 0;
    bool isCutting = false;
    EventSubscription subscription;
    ErrorType errorType = ErrorType::normal;
    Rx<int> pageIndex{0};
    QList<InformationPage> informationList;

    // Seams.
    std::function<void()> closer;             // closes the dialog (set by the view)
    std::function<void(int page)> carouselTo;  // moves the carousel (set by the view)
    QString logoPath = QStringLiteral(":/assets/svg/logo_test.svg");

private:
    void rebuild() { update({kRefreshId}); }
    bool isOwnMessage(const nlohmann::ordered_json& json) const;
    // Ends a test cut that cannot start: the cut is no longer under way, back to the pages.
    void abandonCut(const QString& why);
};

QString deviceTestingStepName(device_testing::DeviceTestingStep step);
