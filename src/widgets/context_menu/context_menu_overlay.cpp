/*
 * Opens a caller-built menu over a child widget at the last noted press and closes it again.
 * Presses reach onPress() through PointerRoute and set the anchor, so a press must be noted before
 * show() runs. show() lays a barrier over the overlay, wraps the menu in a measuring widget and
 * leaves it at opacity 0. The measured size comes back through the event loop, and place() then
 * positions the menu and makes it opaque. The barrier and any change of the overlay's size lead to
 * hide(), which drops the guarded pointers the other methods test.
 */
#include "widgets/context_menu/context_menu_overlay.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QTimer>
#include <stdexcept>

#include "platform/pointer_route.h"

// ---- MeasuredSizeWidget

MeasuredSizeWidget::MeasuredSizeWidget(std::function<void(QSize)> onChange, QWidget* child, QWidget* parent)
    : QWidget(parent), _onChange(std::move(onChange)), _child(child) {
    if (child) {
        child->setParent(this);
        child->move(0, 0);
    }
}

QSize MeasuredSizeWidget::sizeHint() const { return _child ? _child->sizeHint() : QSize(0, 0); }

void MeasuredSizeWidget::resizeEvent(QResizeEvent*) {
    if (_child) _child->resize(size());
    const QSize s = _child ? _child->size() : QSize(0, 0);
    // An unset optional equals no size, so the first size is reported even when it is empty.
    if (_reported == s) return;
    _reported = s;
    // Reported after the frame that laid it out.
    QTimer::singleShot(0, this, [this, s] {
        if (_onChange) _onChange(s);
    });
}

// ---- the layer that takes every press while the menu is up

class ContextMenuBarrier : public QWidget {
public:
    explicit ContextMenuBarrier(ContextMenuOverlayState* overlay) : QWidget(overlay), _overlay(overlay) {
        setObjectName(QStringLiteral("contextMenuBarrier"));
        setAttribute(Qt::WA_NoSystemBackground);
        setMouseTracking(true);
    }

protected:
    // Presses are accepted here so that they do not travel on to the overlay and its parents. A
    // right press closes at once; other buttons wait for a release or a drag.
    void mousePressEvent(QMouseEvent* e) override {
        e->accept();
        _pressAt = e->position();
        if (e->button() == Qt::RightButton) _overlay->hide();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        e->accept();
        // The start of a drag.
        if (_pressAt && (e->position() - *_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            // Mouse tracking delivers moves with no button held too, so only a remembered press
            // can count as a drag. Clearing it keeps the release that follows from closing again.
            _pressAt.reset();
            _overlay->hide();
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        if (_pressAt) {
            _pressAt.reset();
            _overlay->hide();
        }
    }
    // Qt sends the second press of a quick pair as a double click, so it is handled as a press.
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }

private:
    ContextMenuOverlayState* _overlay;
    std::optional<QPointF> _pressAt;
};

// ---- ContextMenuOverlayState

ContextMenuOverlayState::ContextMenuOverlayState(QWidget* child, MenuBuilder menu, QWidget* parent)
    : QWidget(parent), _child(child), _menuBuilder(std::move(menu)) {
    setObjectName(QStringLiteral("ContextMenuOverlay"));
    if (_child) _child->setParent(this);
    connect(&PointerRoute::instance(), &PointerRoute::pressed, this, &ContextMenuOverlayState::onPress);
}

// The search starts at the widget itself, so an overlay passed in is its own answer.
ContextMenuOverlayState* ContextMenuOverlayState::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* o = qobject_cast<ContextMenuOverlayState*>(const_cast<QWidget*>(w))) return o;
    }
    throw std::logic_error("ContextMenuOverlay.of: no overlay above this widget");
}

void ContextMenuOverlayState::onPress(const PointerPress& press) {
    if (!isVisible()) return;
    const QPointF local = mapFromGlobal(press.globalPosition);
    // A press outside the overlay leaves the earlier anchor as it was.
    if (QRectF(rect()).contains(local)) _pointer = local;
}

bool ContextMenuOverlayState::menuVisible() const { return _menu && !_menuSize.isEmpty(); }

void ContextMenuOverlayState::show() {
    // An open menu is taken down first, so at most one is current; a builder that returns null
    // then leaves the overlay closed.
    hide();
    QWidget* menu = _menuBuilder ? _menuBuilder() : nullptr;
    if (!menu) return;
    _menuSize = QSize(0, 0);
    auto* barrier = new ContextMenuBarrier(this);
    barrier->setGeometry(rect());
    _barrier = barrier;
    _menu = menu;
    QPointer<ContextMenuOverlayState> self(this);
    auto* measured = new MeasuredSizeWidget(
        [self](QSize s) {
            // A size that arrives while no menu is open is dropped.
            if (!self || !self->_measured) return;
            self->_menuSize = s;
            self->place();
        },
        menu, this);
    _measured = measured;
    auto* fade = new QGraphicsOpacityEffect(measured);
    // Transparent rather than hidden, since a hidden widget gets no resize event until it is shown
    // and so would not report its size.
    fade->setOpacity(0);
    measured->setGraphicsEffect(fade);
    barrier->show();
    measured->show();
    place();
}

void ContextMenuOverlayState::hide() {
    if (_measured) {
        _measured->hide();
        // Deletion is deferred because hide() can be called from the barrier's own mouse handler,
        // which still has to return.
        _measured->deleteLater();
    }
    if (_barrier) {
        _barrier->hide();
        _barrier->deleteLater();
    }
    _measured = nullptr;
    _barrier = nullptr;
    _menu = nullptr;
    update();
}

// The menu opens away from the half of the overlay the press is in, then y is clamped. In an 800 ×
// 600 overlay with a 200 × 400 menu, a press at (700, 350) gives (500, −50), raised to (500, 0); a
// press at (100, 290) gives (100, 290), pulled up to (100, 200).
QPointF ContextMenuOverlayState::menuPosition(QPointF p, QSizeF m, QSizeF s) {
    const double dx = p.x() > s.width() / 2 ? -m.width() : 0;
    const double dy = p.y() > s.height() / 2 ? -m.height() : 0;
    QPointF pos = p + QPointF(dx, dy);
    if (pos.y() < 0) pos.setY(0);
    // A menu at least as tall as the overlay is pinned to the top, so its first entries stay in
    // sight.
    if (s.height() <= m.height()) pos.setY(0);
    else if (pos.y() > s.height() - m.height()) pos.setY(s.height() - m.height());
    return pos;
}

void ContextMenuOverlayState::place() {
    if (!_measured) return;
    const QSize intrinsic = _measured->sizeHint();
    const QPointF pos = menuPosition(_pointer, QSizeF(_menuSize), QSizeF(size()));
    // The first call sets the size that triggers the report. The second call sets the same size at
    // the final position, which only moves the widget, so no further report follows.
    _measured->setGeometry(QRect(pos.toPoint(), intrinsic));
    if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(_measured->graphicsEffect()))
        fade->setOpacity(_menuSize.isEmpty() ? 0 : 1);
    _measured->raise();
}

void ContextMenuOverlayState::resizeEvent(QResizeEvent*) {
    const QSize s = size();
    // A new size closes an open menu.
    if (!_overlaySize || *_overlaySize != s) hide();
    // Stored after the comparison; a later resize event with the same size keeps the menu open and
    // place() sets it anew.
    _overlaySize = s;
    if (_child) _child->setGeometry(rect());
    if (_barrier) _barrier->setGeometry(rect());
    place();
}
