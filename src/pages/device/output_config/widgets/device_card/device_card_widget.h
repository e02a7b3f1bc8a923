#pragma once
// The machine card at the top of the output page's side column: whether a machine is connected,
// which of the connected machines the tasks go to, and the way into the search and connection
// dialog. The machines are the device manager's list (newest first); the card keeps none.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/device/model/device_info_model.h"
#include "platform/event_bus.h"

#include "widgets/modal_route/modal_route.h"

enum class _DeviceConnectStatus { connected, connecting, disConnected };

// The bordered 302 × 38 machine selector.
class _DeviceSelectButton : public QWidget {
    Q_OBJECT
public:
    _DeviceSelectButton(const QString& label, bool isPopOpen, std::function<void()> onTap, QWidget* parent = nullptr);
    QString label() const { return _label; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QString _label;
    bool _open;
    std::function<void()> _onTap;
};

class _DeviceCardWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 122;

    explicit _DeviceCardWidget(QWidget* parent = nullptr);

    _DeviceConnectStatus connectStatus = _DeviceConnectStatus::disConnected;
    bool isPopOpen = false;

    // "K_5678(USB)", or the Bluetooth name with the translated "BLUETOOTH" in parentheses.
    static QString _getDeviceName(const std::optional<DeviceInfoModel>& machine);
    bool connectedLook() const;

    void update();
    void rebuild();
    void connectDevice();
    void updateSelectedDevice(const DeviceInfoModel& machine);
    void openButtonPop();
    void closeButtonPop();
    // The search dialog's completion.
    void onConnectComplete();

    _DeviceSelectButton* selector() const { return _selector; }
    QWidget* changeButton() const { return _change; }
    QWidget* connectButton() const { return _connect; }
    ModalRoute* dialogRoute() const { return _dialog; }

    // How the search dialog is shown (tests replace it); default: DeviceSearchWidget in a modal
    // route a press outside does not close.
    static std::function<ModalRoute*(QWidget* opener, std::function<void()> onComplete)>& dialogOpener();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void _initDeviceStatus();
    // A machine connected elsewhere (the Machine menu's connection dialog) while the page is open.
    void onConnectedElsewhere();
    EventSubscription _connects;
    QPointer<QWidget> _body;
    QPointer<_DeviceSelectButton> _selector;
    QPointer<QWidget> _change, _connect;
    QPointer<ModalRoute> _dialog;
};
