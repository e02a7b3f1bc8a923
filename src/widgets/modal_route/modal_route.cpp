/*
 * Runs modal windows over an application window from opening to deletion. push works out which
 * window to cover, builds the route, shows it and starts the animation; pop reports the result at
 * once, then either reverses the animation or goes straight to finishClose. A process-wide list
 * holds the open routes, and the _popped flag lets the close be reported only once, whether by pop
 * or by the destructor. An event filter keeps the route's geometry equal to that of the covered
 * window.
 */
#include "widgets/modal_route/modal_route.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "platform/ticker.h"

namespace {
QList<ModalRoute*>& routes() {
    static QList<ModalRoute*> list;
    return list;
}
// A QPointer turns null when the registered window is destroyed, so applicationWindowOf then falls
// back to the active window.
QPointer<QWidget>& mainWindowSlot() {
    static QPointer<QWidget> w;
    return w;
}
}  // namespace

QWidget* ModalRoute::applicationWindowOf(const QWidget* opener) {
    if (!opener) {
        if (QWidget* main = mainWindowSlot().data()) return main;
        // No window registered: the one the user works in, so a route never lands in a corner.
        opener = QApplication::activeWindow();
        if (!opener) return nullptr;
    }
    // window() stops at the nearest top-level widget, which may itself be a dialog with a parent.
    // Climbing on until no parent is left makes a popover opened from a dialog cover the main
    // window, not the dialog.
    QWidget* w = opener->window();
    while (w->parentWidget()) w = w->parentWidget()->window();
    return w;
}

void ModalRoute::setMainWindow(QWidget* window) { mainWindowSlot() = window; }
QWidget* ModalRoute::mainWindow() { return mainWindowSlot().data(); }

ModalRoute* ModalRoute::push(QWidget* opener, QWidget* page, ModalRouteOptions options) {
    QWidget* covered = applicationWindowOf(opener);
    QWidget* parentWindow = opener ? opener->window() : covered;
    auto* route = new ModalRoute(parentWindow, covered, page, std::move(options));
    route->show();
    route->activateWindow();
    if (route->_options.transitionMs > 0) route->_animation->forward(route->_options.transitionMs);
    else route->_animation->setValue(1.0);
    return route;
}

ModalRoute::ModalRoute(QWidget* parentWindow, QWidget* covered, QWidget* page, ModalRouteOptions options)
    : QWidget(parentWindow, Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      _options(std::move(options)),
      _covered(covered),
      _page(page) {
    setObjectName(QStringLiteral("ModalRoute"));
    setAttribute(Qt::WA_TranslucentBackground);
    // finishClose owns the deletion, through deleteLater, so closing the window must not delete it
    // as well.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowModality(Qt::ApplicationModal);
    setFocusPolicy(Qt::StrongFocus);
    _offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    _animation = new TickerAnimation(this);
    // The curve shapes only the opacity; listeners of animationValueChanged get the linear value.
    connect(_animation, &TickerAnimation::valueChanged, this, [this](double v) {
        const double o = _options.opacityCurve ? _options.opacityCurve(v) : v;
        // Only a compositing window system fades whole windows; the offscreen one says so each time.
        if (!_offscreen) setWindowOpacity(o);
        update();
        emit animationValueChanged(v);
    });
    // Reaching zero closes the route only after a pop.
    connect(_animation, &TickerAnimation::finished, this, [this](TickerAnimation::Status s) {
        if (_popped && s == TickerAnimation::Status::dismissed) finishClose();
    });
    // The route takes over the page, which is destroyed with it. Changing the parent hides a
    // widget, hence the explicit show.
    if (_page) {
        _page->setParent(this);
        _page->show();
    }
    if (_covered) _covered->installEventFilter(this);
    followCoveredWindow();
    routes().append(this);
}

// Destruction while open emits popped with no value and never closed, so cleanup that must always
// run cannot hang on closed alone.
ModalRoute::~ModalRoute() {
    routes().removeAll(this);
    if (!_popped) {
        // Destroyed with its parent window while open: still report the close once.
        _popped = true;
        emit popped(std::nullopt);
    }
}

double ModalRoute::animationValue() const { return _animation->value(); }

void ModalRoute::pop(std::optional<QVariant> result) {
    if (_popped) return;
    // Set the flag and leave the list before emitting: a slot that calls pop again then returns
    // early, and openRoutes no longer counts this route.
    _popped = true;
    _result = std::move(result);
    routes().removeAll(this);
    emit popped(_result);
    // At value 0 there is nothing to fade, so the route closes directly.
    if (_options.transitionMs > 0 && _animation->value() > 0) _animation->reverse(_options.transitionMs);
    else finishClose();
}

// Can run inside the finished signal of the animation, a child of this route; deleteLater keeps
// the emitter alive until that signal returns.
void ModalRoute::finishClose() {
    emit closed();
    hide();
    deleteLater();
}

ModalRoute* ModalRoute::of(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* r = qobject_cast<ModalRoute*>(const_cast<QWidget*>(p))) return r;
    }
    return nullptr;
}

bool ModalRoute::popOf(const QWidget* w, std::optional<QVariant> result) {
    ModalRoute* r = of(w);
    if (!r || r->_popped) return false;
    r->pop(std::move(result));
    return true;
}

QList<ModalRoute*> ModalRoute::openRoutes() { return routes(); }

void ModalRoute::followCoveredWindow() {
    if (!_covered) return;
    // Mapping the origin gives the client area without the title bar, in the global coordinates a
    // top-level geometry uses.
    const QRect g(_covered->mapToGlobal(QPoint(0, 0)), _covered->size());
    if (geometry() != g) setGeometry(g);
}

bool ModalRoute::eventFilter(QObject* watched, QEvent* e) {
    if (watched == _covered && (e->type() == QEvent::Resize || e->type() == QEvent::Move)) followCoveredWindow();
    return QWidget::eventFilter(watched, e);
}

void ModalRoute::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (_page) _page->setGeometry(rect());
}

void ModalRoute::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Source mode writes the barrier's alpha as it is instead of blending it, so repeated paints
    // do not darken it.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), _options.barrierColor);
}

void ModalRoute::mousePressEvent(QMouseEvent* e) {
    // Presses no control took end here: the barrier.
    e->accept();
    if (_options.barrierDismissible && !_popped) pop();
}

void ModalRoute::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }

void ModalRoute::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        if (_options.barrierDismissible && !_popped) pop();
        return;
    }
    QWidget::keyPressEvent(e);
}

ModalRouteOptions kitDialogOptions() {
    ModalRouteOptions o;
    o.barrierColor = QColor(0, 0, 0, 0x8A);
    o.barrierDismissible = true;
    o.transitionMs = 200;
    // Halfway through, t = 0.5 gives 1 - 0.25 = 0.75 opacity.
    o.opacityCurve = [](double t) { return 1.0 - (1.0 - t) * (1.0 - t); };
    return o;
}

ModalRoute* showKitDialog(QWidget* opener, QWidget* body, ModalRouteOptions options) {
    return ModalRoute::push(opener, body, std::move(options));
}
