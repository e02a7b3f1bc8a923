#pragma once
// Floating panels over the still-visible screen: CustomPopupRoute opens a transparent modal route
// that fades its page in and out over 250 ms and closes on any press its page does not take;
// PelDialogWidget is that page: a background filling the route and one panel at an offset,
// optionally draggable while it keeps to the insets.
#include <QMarginsF>
#include <QPointF>
#include <QSizeF>
#include <QWidget>
#include <functional>

#include "platform/rx.h"

class ModalRoute;

namespace CustomPopupRoute {
inline constexpr int kTransitionMs = 250;
// Pushes the route over the application window of `opener` with the page the builder returns.
ModalRoute* push(QWidget* opener, const std::function<QWidget*()>& pageBuilder);
}  // namespace CustomPopupRoute

class PelDialogWidget : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of `background` (laid first, filling the page; may be null) and `child` (the
    // panel, shown at its child size). `insets` are the left, top, right and bottom margins a drag
    // keeps to.
    PelDialogWidget(QWidget* background, QWidget* child, QSizeF childSize, QMarginsF insets, QPointF initialOffset,
                    bool draggable, QWidget* parent = nullptr);

    double top() const { return _top.value(); }
    double left() const { return _left.value(); }
    Rx<double>& topValue() { return _top; }
    Rx<double>& leftValue() { return _left; }
    QWidget* panel() const { return _panel; }

    // Where a tool bar's panel opens: the bottom-left corner of the button that opened it in window
    // coordinates, or (0, 0) when the button cannot be measured.
    static QPointF offsetBelow(const QWidget* opener);

    // One drag step by (dx, dy): refused as a whole when the panel is already past a limit in the
    // step's direction; the limits are tested on the position before the step.
    void dragUpdate(QPointF delta);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void placePanel();

    QWidget* _background = nullptr;
    QWidget* _panel = nullptr;
    QSizeF _childSize;
    QMarginsF _insets;
    bool _draggable;
    Rx<double> _top;
    Rx<double> _left;
};
