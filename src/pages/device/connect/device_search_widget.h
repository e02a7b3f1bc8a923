#pragma once
// The machine search panel, embedded by the maintenance dialogs with a controller of their own, and
// the dialog around it that the output page opens.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "widgets/dialog_content/dialog_common_content_widget.h"

#include "pages/device/connect/device_search_controller.h"
class QVBoxLayout;

class CustomDeviceSearchWidget : public QWidget {
    Q_OBJECT
public:
    // `purpose` is "firmware_update" or ""; the controller is the owner's.
    CustomDeviceSearchWidget(std::function<void()> onTap, const QString& label, const QString& purpose,
                             DeviceSearchController* controller, QWidget* parent = nullptr);

    QWidget* header() const { return _header; }
    QWidget* content() const { return _content; }
    QWidget* mainButton() const { return _button; }

private:
    void rebuild();
    void rebuildContent();

    std::function<void()> _onTap;
    QString _label, _purpose;
    QPointer<DeviceSearchController> _controller;
    QVBoxLayout* _layout = nullptr;
    QVBoxLayout* _contentLayout = nullptr;
    QWidget* _header = nullptr;
    QWidget* _contentBox = nullptr;
    QWidget* _content = nullptr;
    QWidget* _guide = nullptr;
    QWidget* _button = nullptr;
};

class DeviceSearchWidget : public DialogCommonContentWidget {
    Q_OBJECT
public:
    // `label` defaults to the translation of "COMPLETE_CONNECTION".
    explicit DeviceSearchWidget(std::function<void()> onComplete, const QString& label = QString(),
                                QWidget* parent = nullptr);
    ~DeviceSearchWidget() override;
    DeviceSearchController* controller() const { return _controller; }
    CustomDeviceSearchWidget* panel() const { return _panel; }

private:
    QPointer<DeviceSearchController> _controller;
    CustomDeviceSearchWidget* _panel = nullptr;
};
