#pragma once
// The developer page of the device link: buttons that send the basic device messages over USB or
// Bluetooth, and every device message that arrives printed to the debug console (standard output,
// not the log). Reached only by its route name.
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/event_bus.h"
#include "platform/screen_controller.h"
#include "widgets/dialog_content/dialog_common_content_widget.h"

class DeviceTestController : public ScreenController {
    Q_OBJECT
public:
    static inline const QString kRefreshId = QStringLiteral("DeviceTestController");

    explicit DeviceTestController(QObject* parent = nullptr);

    void onInit() override;
    void onClose() override;
    void handleMessage(const QString& text);

    // The buttons.
    void usbSearch();
    void usbConnect();
    void bleSearch();
    void bleConnect();
    void bladeReset();
    void load();
    void unload();
    // The test cut from the task template: over USB its "mid" is the device id too.
    void cut(bool usb);

    std::optional<QString> deviceId;
    std::optional<QString> bleName;
    EventSubscription busSubscription;

    // The debug console (default: a line on standard output).
    std::function<void(const QString& line)> print;
    QString templatePath = QStringLiteral(":/assets/models/run_svg.json");
};

class DeviceTestBinding {
public:
    static ScreenController* dependencies() { return new DeviceTestController(); }
};

class DeviceTestView : public DialogCommonContentWidget {
    Q_OBJECT
public:
    explicit DeviceTestView(DeviceTestController* controller, QWidget* parent = nullptr);
    DeviceTestController* controller() const { return _controller; }

private:
    DeviceTestController* _controller;
};
