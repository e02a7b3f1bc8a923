#pragma once
// The machine connection dialog: choose the machine type, the medium, look at the preparation
// tutorial, search, connect, and see the connected machines. Opened from the device menu; it makes
// a new controller per opening and registers it by type while open.
#include <QList>
#include <QPointer>
#include <QWidget>

#include "pages/device/connect/device_connect_model.h"
#include "widgets/dialog_content/dialog_common_content_widget.h"

#include "pages/device/connect/device_connect_controller.h"
#include "pages/device/connect/tutorial_carousel.h"
class PelSwiperPaginationBuilder;
class QPropertyAnimation;
class QPushButton;
class QVBoxLayout;



// The connected machines: one line per machine with its medium's icon, or the no-machine picture.
class AlreadyConnectDeviceWidget : public QWidget {
    Q_OBJECT
public:
    AlreadyConnectDeviceWidget(DeviceConnectController* controller, const QList<DeviceConnectModel>& rows,
                               QWidget* parent = nullptr);
};

class DeviceConnectWidget : public DialogCommonContentWidget {
    Q_OBJECT
public:
    explicit DeviceConnectWidget(QWidget* parent = nullptr);
    ~DeviceConnectWidget() override;

    DeviceConnectController* controller() const { return _controller; }
    // Parts of the current build (nullptr when the step has none).
    QWidget* stepHead() const { return _head; }
    QWidget* bottomButton() const { return _bottom; }
    QWidget* doneButton() const { return _done; }
    QWidget* banner() const { return _banner; }
    QWidget* stepContent() const { return _stepContent; }
    TutorialCarousel* carousel() const { return _carousel; }
    QPushButton* leftArrow() const { return _left; }
    QPushButton* rightArrow() const { return _right; }
    // The medium tiles of the medium step, USB first.
    QList<QWidget*> mediumTiles() const { return _tiles; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build();
    QString _getContentTitle() const;
    bool _hiddenTopTitleAndBottomBtn() const;
    QString _getBottomButtonTitle() const;
    QWidget* _connectContentWidget();
    QWidget* _selectConnectTypeWidget();
    QWidget* _connectReadyWidget();
    void updateArrows();

    QPointer<DeviceConnectController> _controller;
    QVBoxLayout* _layout = nullptr;
    QWidget* _body = nullptr;
    QWidget* _head = nullptr;
    QWidget* _bottom = nullptr;
    QWidget* _done = nullptr;
    QWidget* _banner = nullptr;
    QWidget* _stepContent = nullptr;
    TutorialCarousel* _carousel = nullptr;
    QPushButton* _left = nullptr;
    QPushButton* _right = nullptr;
    QList<QWidget*> _tiles;
};
