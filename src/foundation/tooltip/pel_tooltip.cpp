/*
 * Wraps a child widget and shows a tip near it on hover or long press. Enter, leave and touch
 * events end in scheduleShow() or scheduleDismiss(), which share one timer and drive one fade.
 * Showing creates a separate tip window and fades it in; when the fade has run back to dismissed,
 * the window is destroyed. A list shared by all tooltips lets one that is entered dismiss its
 * neighbours, and a pointer press reported by PointerRoute dismisses a shown or pending tip.
 */
#include "foundation/tooltip/pel_tooltip.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/pointer_route.h"
#include "platform/ticker.h"

namespace {

// How far a finger may drift from where it landed before the touch stops counting as a long press
// or tap.
constexpr double kTouchSlop = 18;

// The tooltips that have a tip window at the moment: createTip() adds them and destroyTip()
// removes them. A tip that is fading out is still in the list.
QList<PelTooltip*>& openList() {
    static QList<PelTooltip*> list;
    return list;
}

std::function<void()>& feedbackSlot() {
    static std::function<void()> f;
    return f;
}

// A Leave event carries no device, so enter and leave are both booked on the primary pointing
// device. Using the same key lets the leave undo the enter in _hovering.
const QPointingDevice* mouseDevice() { return QPointingDevice::primaryPointingDevice(); }

bool touchLike(const QInputDevice* d) {
    if (!d) return true;  // unknown
    switch (d->type()) {
        case QInputDevice::DeviceType::Mouse: return false;
        default: return true;
    }
}

// The window root the tips are laid over.
QWidget* overlayOf(const QWidget* w) {
    // window() stops at a dialog, so the loop goes on through its parent: for a dialog owned by
    // the main window, the result is the main window.
    QWidget* top = w->window();
    while (top->parentWidget()) top = top->parentWidget()->window();
    return top;
}

// The tip's window: the message in the grey bubble, or the caller's control.
class TipWindow : public QWidget {
public:
    // Without content the window paints the message itself; with content a layout takes the
    // control over as a child. A tip that is not interactive lets mouse input through, so it does
    // not take the hover away from what lies under it.
    TipWindow(QWidget* content, const QString& message, bool interactive, QWidget* parentWindow)
        : QWidget(parentWindow, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                                    (interactive ? Qt::WindowFlags() : Qt::WindowTransparentForInput)),
          _message(message),
          _bubble(content == nullptr) {
        setObjectName(QStringLiteral("PelTooltipTip"));
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        if (!interactive) setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(message);
        // On the offscreen platform the opacity is painted into the bubble instead of being set on
        // the window.
        _offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
        QFont f = font();
        f.setPixelSize(12);
        setFont(f);
        if (content) {
            auto* lay = new QVBoxLayout(this);
            lay->setContentsMargins(0, 0, 0, 0);
            lay->addWidget(content);
        }
        setMinimumHeight(PelTooltip::kDefaultHeight);
    }

    QSize sizeHint() const override {
        if (!_bubble) return QWidget::sizeHint().expandedTo({0, PelTooltip::kDefaultHeight});
        const QFontMetrics fm(font());
        // The text gets 8 pixels on both sides and 4 above and below: a message 100 pixels wide
        // needs 116. paintEvent() uses the same side margins.
        return {fm.horizontalAdvance(_message) + 2 * 8, std::max(PelTooltip::kDefaultHeight, fm.height() + 2 * 4)};
    }

    void setOpacityValue(double v) {
        _opacity = v;
        // The value is kept in both cases, since paintEvent() reads it on the offscreen platform;
        // elsewhere the bubble is painted opaque and the window fades as a whole.
        if (!_offscreen) setWindowOpacity(v);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!_bubble) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(_offscreen ? _opacity : 1.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x61, 0x61, 0x61, 230));
        p.drawRoundedRect(QRectF(rect()), 4, 4);
        p.setPen(Qt::white);
        p.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignCenter, _message);
    }

private:
    QString _message;
    bool _bubble;
    bool _offscreen = false;
    double _opacity = 0;
};

}  // namespace

PelTooltip::PelTooltip(QWidget* child, Options options, QWidget* parent)
    : QWidget(parent), _child(child), _o(std::move(options)) {
    setObjectName(QStringLiteral("PelTooltip"));
    setAttribute(Qt::WA_AcceptTouchEvents);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    if (_child) {
        lay->addWidget(_child);
        // For accessibility the message describes the child (a Qt tool tip would show a second tip).
        _child->setAccessibleDescription(_o.message);
    }
    if (_o.content) {
        // The content is kept hidden and without a parent between showings; createTip() puts it
        // into a tip window and destroyTip() takes it out again.
        _o.content->setParent(nullptr);
        _o.content->hide();
    }
    _timer = new TickerTimer(this);
    _longPress = new TickerTimer(this);
    _fade = new TickerAnimation(this);
    connect(_fade, &TickerAnimation::valueChanged, this, [this](double v) {
        if (auto* tip = static_cast<TipWindow*>(_tip)) tip->setOpacityValue(v);
        // Placing the tip at every fade step lets it follow a child that moves or resizes during
        // the fade.
        placeTip();
    });
    connect(_fade, &TickerAnimation::finished, this, [this](TickerAnimation::Status s) {
        // Reaching dismissed is what ends a tip's life, so the dismissal paths just start the
        // reverse fade and leave the removal to this handler.
        if (s == TickerAnimation::Status::dismissed) destroyTip();
    });
    connect(&PointerRoute::instance(), &PointerRoute::pressed, this, &PelTooltip::onPointerPress);
}

// An open tip window holds its own copy of the message, so the new text shows in the next tip that
// is created.
void PelTooltip::setMessage(const QString& message) {
    _o.message = message;
    if (_child) _child->setAccessibleDescription(message);
}

// The timers and the fade stop first, so that their callbacks cannot run on a half-destroyed
// object. The tip window is a child of the overlay, not of this widget, and needs its own removal.
// That step also detaches the content, which is then deleted here unless something else has become
// its parent.
PelTooltip::~PelTooltip() {
    _timer->stop();
    _longPress->stop();
    _fade->stop();
    destroyTip();
    openList().removeAll(this);
    if (_o.content && !_o.content->parent()) delete _o.content;
}

QList<PelTooltip*> PelTooltip::openTooltips() { return openList(); }

void PelTooltip::setLongPressFeedback(std::function<void()> feedback) { feedbackSlot() = std::move(feedback); }

double PelTooltip::tipOpacity() const { return _fade->value(); }

// Places the tip around t, the child's centre, in overlay coordinates. Below is preferred; above
// is used when below does not fit and above does. With H 600, margin 10, tip height 32, v 24 and
// t.y 580, below would end at 636, past 590, so the tip goes above at 580 - 24 - 32 = 524.
QPointF PelTooltip::tipPosition(QSizeF overlay, QSizeF tip, QPointF t, double v, double horizontalOffset) {
    const double H = overlay.height(), W = overlay.width(), h = tip.height(), w = tip.width(), m = kMargin;
    const bool fitsBelow = t.y() + v + h <= H - m;
    const bool fitsAbove = t.y() - v - h >= m;
    const bool above = fitsAbove && !fitsBelow;
    const double y = above ? std::max(t.y() - v - h, m) : std::min(t.y() + v, H - m);
    const double free = W - w;
    // When the free width is no more than two margins, the tip is centred, because std::clamp
    // needs its lower bound not to exceed its upper one. Otherwise, with W 800, w 100, margin 10
    // and t.x 20, the wanted -30 is clamped to 10.
    const double x = free <= 2 * m ? free / 2 : std::clamp(t.x() - w / 2, m, W - w - m);
    // The horizontal offset is added after the clamping, so it can carry the tip into the margin.
    return {x + horizontalOffset, y};
}

// One timer serves both the delay before showing and the delay before closing; _timerShows tells
// which of the two is running.
bool PelTooltip::showPending() const { return _timer->isActive() && _timerShows; }

bool PelTooltip::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::Enter: handleMouseEnter(mouseDevice()); break;
        case QEvent::Leave: handleMouseExit(mouseDevice()); break;
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        // Accepting the touch keeps its later events coming here, but it also means Qt makes no
        // mouse events from it. That is why handleTouch() replays a short touch as a click.
        case QEvent::TouchCancel: handleTouch(e); return true;
        default: break;
    }
    return QWidget::event(e);
}

// Treats the tip as part of the hover area. Leaving the child starts the exit delay, and entering
// the tip within that time goes through handleMouseEnter(), whose scheduleShow() takes the shared
// timer over from the pending dismissal.
bool PelTooltip::eventFilter(QObject* watched, QEvent* e) {
    if (watched == _tip && _o.keepOpenOnHover) {
        if (e->type() == QEvent::Enter) handleMouseEnter(mouseDevice());
        else if (e->type() == QEvent::Leave) handleMouseExit(mouseDevice());
    }
    return QWidget::eventFilter(watched, e);
}

void PelTooltip::handleMouseEnter(const QPointingDevice* device) {
    _hovering.insert(device);
    bool otherDismissed = false;
    for (PelTooltip* t : openList()) {
        if (t == this) continue;
        // Hovered only by this device, or just left by it and waiting for its exit delay.
        const bool onlyThisDevice = t->_hovering.size() == 1 && t->_hovering.contains(device);
        const bool justLeft = t->_hovering.isEmpty() && t->_exitingDevice == device && t->_timer->isActive() &&
                              !t->_timerShows;
        if (onlyThisDevice || justLeft) {
            otherDismissed = true;
            // Moving straight from one tooltip to the next closes the old tip at once, and the new
            // one then appears without its usual wait.
            t->scheduleDismiss(0);
        }
    }
    _exitingDevice = nullptr;
    scheduleShow(otherDismissed ? 0 : _o.waitDurationMs);
}

void PelTooltip::handleMouseExit(const QPointingDevice* device) {
    // The set is empty here when a pointer press has cleared it. The dismissal has already begun
    // then, and a second one with the exit delay is not wanted.
    if (_hovering.isEmpty()) return;
    _hovering.remove(device);
    // With several devices over the widget, the last one to leave starts the dismissal. It is
    // remembered so that a neighbour it enters during the delay can recognise it.
    if (_hovering.isEmpty()) {
        scheduleDismiss(kHoverExitDelayMs);
        _exitingDevice = device;
    }
}

// Follows the first touch point. Holding it long enough shows the tip, moving it too far ends the
// attempt, and lifting it early is passed to the child as a click.
void PelTooltip::handleTouch(QEvent* e) {
    auto* te = static_cast<QTouchEvent*>(e);
    e->accept();
    if (te->pointCount() == 0) return;
    const QEventPoint& pt = te->point(0);
    switch (e->type()) {
        case QEvent::TouchBegin:
            if (!touchLike(te->device())) return;
            _touchActive = true;
            _longPressActivated = false;
            _touchStart = pt.position();
            _touchGlobalStart = pt.globalPosition();
            _longPress->start(kLongPressMs, [this] {
                _longPressActivated = true;
                // Read before scheduleShow(0), which creates the window. Feedback is thus given
                // when the long press brings up a new tip, not when one is already there.
                const bool created = _tip == nullptr;
                scheduleShow(0);
                if (created && _o.enableFeedback && feedbackSlot()) feedbackSlot()();
            });
            break;
        case QEvent::TouchUpdate:
            // A move from (10, 10) to (25, 22) is about 19.2 long, above 18, and stops the timer.
            // TouchEnd then finds it inactive and does not count the touch as a tap.
            if (_touchActive && !_longPressActivated && QLineF(pt.position(), _touchStart).length() > kTouchSlop) {
                _longPress->stop();
            }
            break;
        case QEvent::TouchEnd: {
            const bool wasLongPress = _longPressActivated;
            // Both flags must be read before the resets below. A timer still running means the
            // finger was lifted early and had not moved too far.
            const bool wasTap = _touchActive && _longPress->isActive();
            _longPress->stop();
            _touchActive = false;
            _longPressActivated = false;
            if (wasLongPress) {
                // After a long press the tip stays for kShowDurationMs beyond the release, or for
                // as long as a pointer also hovers.
                if (_hovering.isEmpty()) scheduleDismiss(kShowDurationMs);
            } else if (wasTap) {
                // A short touch is the child's tap.
                QWidget* target = childAt(_touchStart.toPoint());
                // childAt() gives null where no child lies under the point; the click then goes to
                // this widget.
                if (!target) target = this;
                const QPointF local = target->mapFrom(this, _touchStart.toPoint());
                QMouseEvent press(QEvent::MouseButtonPress, local, _touchGlobalStart, Qt::LeftButton, Qt::LeftButton,
                                  Qt::NoModifier);
                QMouseEvent release(QEvent::MouseButtonRelease, local, _touchGlobalStart, Qt::LeftButton,
                                    Qt::NoButton, Qt::NoModifier);
                // sendEvent() delivers before it returns, so events on the stack are enough, and
                // the press arrives before the release.
                QCoreApplication::sendEvent(target, &press);
                QCoreApplication::sendEvent(target, &release);
            }
            break;
        }
        case QEvent::TouchCancel:
            _longPress->stop();
            if (_longPressActivated) scheduleDismiss(0);
            _touchActive = false;
            _longPressActivated = false;
            break;
        default: break;
    }
}

void PelTooltip::onPointerPress(const PointerPress& press) {
    // All tooltips hear all reported presses, so those with nothing shown or pending leave here.
    if (!_tip && !showPending()) return;
    // The touch this tooltip's own long press is following.
    if (_touchActive && press.deviceType != QInputDevice::DeviceType::Mouse && press.receiver) {
        // Without this exception the press that begins a long press on this widget or its child
        // would also dismiss the tip.
        if (auto* w = qobject_cast<QWidget*>(press.receiver.data()); w && (w == this || isAncestorOf(w))) return;
    }
    // Forgets the hover, so that the later Leave returns early in handleMouseExit(); the tip comes
    // back at the next enter.
    _hovering.clear();
    scheduleDismiss(0);
}

// Shows at once for a delay of 0, otherwise after the delay. A given showDurationMs also starts
// the closing countdown on the same timer, which is then marked as not showing.
void PelTooltip::scheduleShow(int delayMs, std::optional<int> showDurationMs) {
    auto show = [this, showDurationMs] {
        // Checked when the delay has run out, since the child may be gone or the widget hidden by
        // then.
        if (!_child || !isVisible()) return;
        // Cancels a dismissal that is still counting down, so an open tip stays open and its
        // window is reused.
        _timer->stop();
        if (!_tip) createTip();
        _fade->forward(kFadeInMs);
        if (showDurationMs) {
            _timerShows = false;
            _timer->start(*showDurationMs, [this] { _fade->reverse(kFadeOutMs); });
        }
    };
    if (delayMs > 0) {
        // A show countdown already running is left alone, so repeated enters do not put the tip
        // off. A countdown to dismissal is replaced.
        if (!showPending()) {
            _timerShows = true;
            _timer->start(delayMs, show);
        }
    } else {
        show();
    }
}

void PelTooltip::scheduleDismiss(int delayMs) {
    // Also cancels a show that is still pending, so a tip whose wait was cut short does not
    // appear.
    _timer->stop();
    _timerShows = false;
    if (delayMs > 0) _timer->start(delayMs, [this] { _fade->reverse(kFadeOutMs); });
    else _fade->reverse(kFadeOutMs);
}

void PelTooltip::createTip() {
    QWidget* overlay = overlayOf(this);
    auto* tip = new TipWindow(_o.content, _o.message, _o.keepOpenOnHover, overlay);
    _tip = tip;
    if (_o.content) _o.content->show();
    tip->installEventFilter(this);
    // The new window takes the fade's current value and its place before it is shown, so it does
    // not flash at full opacity or in the wrong spot.
    tip->setOpacityValue(_fade->value());
    if (!openList().contains(this)) openList().append(this);
    placeTip();
    tip->show();
    // Announces the tip to assistive technology, with the accessible name set to the message; the
    // event is built when a client is active.
    if (QAccessible::isActive()) {
        QAccessibleEvent ev(tip, QAccessible::Alert);
        QAccessible::updateAccessibility(&ev);
    }
}

void PelTooltip::destroyTip() {
    openList().removeAll(this);
    if (!_tip) return;
    QWidget* tip = _tip;
    // Cleared before the steps below, so that events they cause find no current tip in
    // eventFilter() or placeTip().
    _tip = nullptr;
    if (_o.content && _o.content->parent() == tip) {
        // The content outlives its tip window: it is shown again at the next hover.
        _o.content->hide();
        // Qt deletes children with their parent, so the content must be detached before the window
        // goes.
        _o.content->setParent(nullptr);
    }
    tip->hide();
    // This can run inside the fade's finished signal, so the window is deleted later, from the
    // event loop.
    tip->deleteLater();
}

void PelTooltip::placeTip() {
    if (!_tip || !_child) return;
    QWidget* overlay = overlayOf(this);
    const QSizeF area(overlay->size());
    // The size is limited to the overlay first and raised to the minimum afterwards, so the
    // minimum wins in a very small window.
    const QSize hint = _tip->sizeHint().boundedTo(overlay->size());
    const QSize size(std::max(hint.width(), _tip->minimumWidth()), std::max(hint.height(), kDefaultHeight));
    const QPointF t = QPointF(mapTo(overlay, QPoint(0, 0))) + QPointF(width() / 2.0, height() / 2.0);
    const double v = _o.verticalOffset.value_or(kDefaultVerticalOffset);
    const QPointF pos = tipPosition(area, QSizeF(size), t, v, _o.horizontalOffset);
    // The position is worked out in overlay coordinates, but the tip is a window of its own and
    // needs global ones.
    _tip->setGeometry(QRect(overlay->mapToGlobal(pos.toPoint()), size));
}
