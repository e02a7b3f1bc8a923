#pragma once
// Small panels that show where a machine search or job stands: the idle, searching and
// nothing-found panels, the line of one connected machine, a turning indicator and a cut's progress.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "pages/device/connect/device_connect_model.h"

#include <QVariantAnimation>

// Turns its child once per `duration` ms for as long as it is shown; the animation is created on
// showing and released on hiding, so a new showing starts from a fresh turn.
class DeviceAnimationWdiegt : public QWidget {
    Q_OBJECT
public:
    DeviceAnimationWdiegt(QWidget* child, int duration, QWidget* parent = nullptr);
    ~DeviceAnimationWdiegt() override;
    QVariantAnimation* animation() const { return _animation; }
    double turn() const { return _turn; }
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void release();
    QWidget* _child;
    int _duration;
    double _turn = 0;
    QPointer<QVariantAnimation> _animation;
};

// The progress of a running cut: a 440 x 10 rounded bar and the whole percentage below it.
class DeviceCuttingView : public QWidget {
    Q_OBJECT
public:
    explicit DeviceCuttingView(double progress, QWidget* parent = nullptr);
    // Floor of progress x 100, then "%".
    static QString percentText(double progress);
    QString text() const;
    // The filled width of the bar, clipped to the bar.
    double filledWidth() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    double _progress;
};

namespace DeviceCommonWidget {
// The idle panel: the search glyph button and the SEARCH link, both calling `onSearch`.
QWidget* notConnectWidget(std::function<void()> onSearch, QWidget* parent = nullptr);
// The searching panel: a turning indicator and a SEARCH text that does nothing.
QWidget* connecttingWidget(QWidget* parent = nullptr);
// The nothing-found panel with the medium's message; inert while `isResearch`.
QWidget* searchFailWidget(ConnectMode mode, bool isResearch, std::function<void()> onResearch,
                          QWidget* parent = nullptr);
// One connected machine, always in the connected look.
QWidget* connectDeviceItem(const DeviceConnectModel& row, std::function<void(const DeviceConnectModel&)> onDisconnect,
                           QWidget* parent = nullptr);
}  // namespace DeviceCommonWidget
