/*
 * Keeps a panel at an offset held in two observable values and moves it when either one changes. A
 * drag starts in the detector wrapped around the panel, passes through dragUpdate, which tests the
 * limits and writes the values, and ends in placePanel through their change signals. Code that
 * writes the values through topValue or leftValue reaches placePanel the same way, but without the
 * limit test.
 */
#include "widgets/pel_dialog/pel_dialog_widget.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include "widgets/modal_route/modal_route.h"
#include "widgets/popover/popover_utils.h"

ModalRoute* CustomPopupRoute::push(QWidget* opener, const std::function<QWidget*()>& pageBuilder) {
    ModalRouteOptions o;
    o.barrierColor = Qt::transparent;
    o.barrierDismissible = true;
    o.transitionMs = kTransitionMs;
    // The builder runs before the push, so the page is built while its route does not exist yet.
    return ModalRoute::push(opener, pageBuilder(), std::move(o));
}

namespace {
// Around the panel: takes every press on it, its empty parts too, and turns mouse moves with the
// button held into drag steps.
class PanelDetector : public QWidget {
public:
    PanelDetector(QWidget* child, std::function<void(QPointF)> onDrag, QWidget* parent)
        : QWidget(parent), _onDrag(std::move(onDrag)) {
        auto* lay = new QVBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(child);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        e->accept();
        // Global coordinates are needed because the panel moves under the pointer; a local
        // position would shift along with it.
        _last = e->globalPosition();
        _dragging = e->button() == Qt::LeftButton;
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        e->accept();
        if (!_dragging) return;
        const QPointF now = e->globalPosition();
        const QPointF delta = now - _last;
        // Updated even when dragUpdate refuses the step, so movement past a limit is not saved up
        // and the panel follows as soon as the pointer turns back.
        _last = now;
        if (!delta.isNull()) _onDrag(delta);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        _dragging = false;
    }

private:
    std::function<void(QPointF)> _onDrag;
    QPointF _last;
    bool _dragging = false;
};
}  // namespace

PelDialogWidget::PelDialogWidget(QWidget* background, QWidget* child, QSizeF childSize, QMarginsF insets,
                                 QPointF initialOffset, bool draggable, QWidget* parent)
    : QWidget(parent),
      _background(background),
      _childSize(childSize),
      _insets(insets),
      _draggable(draggable),
      _top(initialOffset.y()),
      _left(initialOffset.x()) {
    setObjectName(QStringLiteral("PelDialogWidget"));
    if (_background) _background->setParent(this);
    _panel = new PanelDetector(child, [this](QPointF d) { dragUpdate(d); }, this);
    _panel->setObjectName(QStringLiteral("pelDialogPanel"));
    _panel->resize(childSize.toSize());
    // Hard-edge clipping: the panel never paints outside the page.
    connect(&_top, &RxBase::changed, this, &PelDialogWidget::placePanel);
    connect(&_left, &RxBase::changed, this, &PelDialogWidget::placePanel);
    // The initial offset was set before the connections existed, so the first placement is made by
    // hand.
    placePanel();
}

QPointF PelDialogWidget::offsetBelow(const QWidget* opener) {
    const auto origin = PopoverUtils::getWidgetLocalToGlobal(opener);
    const auto bounds = PopoverUtils::getWidgetBounds(opener);
    if (!origin || !bounds) return {0, 0};
    return {origin->x(), origin->y() + bounds->height()};
}

void PelDialogWidget::dragUpdate(QPointF d) {
    if (!_draggable) return;
    const double W = width(), H = height();
    const double w = _childSize.width(), h = _childSize.height();
    const double top = _top.value(), left = _left.value();
    // With a top inset of 10 and the panel at 12, a step of -5 is accepted and leaves it at 7; the
    // next upward step is refused together with its sideways part.
    if (top < _insets.top() && d.y() < 0) return;
    if (left < _insets.left() && d.x() < 0) return;
    if (top > H - h - _insets.bottom() && d.y() > 0) return;
    if (left > W - w - _insets.right() && d.x() > 0) return;
    _top.set(top + d.y());
    _left.set(left + d.x());
}

void PelDialogWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (_background) _background->setGeometry(rect());
    placePanel();
}

void PelDialogWidget::placePanel() {
    // Rounding happens here and not in the stored values, so fractions of a pixel add up over a
    // slow drag.
    _panel->move(qRound(_left.value()), qRound(_top.value()));
    _panel->raise();
}
