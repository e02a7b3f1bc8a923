/*
 * Takes one picture of the application's windows and reads colours out of it as the pointer moves.
 * The layer sits in a modal route; the first move with no button held queues the grab, and later
 * moves sample the stored image, keep the result in `_state.sampledColor` and pass it to the hover
 * callback. A left press hands that stored colour to the pick callback without sampling again,
 * then closes the route. The picture is not refreshed while the layer is open, so later changes on
 * screen are not seen.
 */
#include "widgets/color_picker/color_sucker.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <cmath>
#include <stdexcept>

#include "foundation/log/log.h"
#include "theme/icon_font.h"
#include "widgets/color_picker/root_key.h"
#include "widgets/modal_route/modal_route.h"

namespace {
// The hot spot belongs 14 px above the glyph, which Qt cannot express: the glyph is padded
// with that many transparent rows instead.
constexpr int kCursorTopPad = 14;
// Row 0 is the top of the transparent padding, so a hot spot of (14, 0) lies 14 rows above the box
// the glyph is drawn in.
constexpr int kCursorHotX = 14;
constexpr double kSampleDx = -7;
constexpr double kSampleDy = 35;

QPoint globalTopLeft(const QWidget* w) { return w->mapToGlobal(QPoint(0, 0)); }
}  // namespace

ColorSucker::ColorSucker(ColorCallback onHoverColor, ColorCallback onPickColor, QWidget* parent)
    : QWidget(parent), _onHoverColor(std::move(onHoverColor)), _onPickColor(std::move(onPickColor)) {
    setObjectName(QStringLiteral("colorSucker"));
    // Without tracking, Qt delivers moves only while a button is held, and those are exactly the
    // moves that `mouseMoveEvent` does not sample.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    _state.cursor = makeCursor();
    setCursor(*_state.cursor);
}

ModalRoute* ColorSucker::open(QWidget* opener, ColorCallback onHoverColor, ColorCallback onPickColor) {
    ModalRouteOptions o;
    o.barrierColor = Qt::transparent;
    o.barrierDismissible = true;  // Escape; presses never reach the barrier under the eyedropper
    o.transitionMs = 0;
    return showKitDialog(opener, new ColorSucker(std::move(onHoverColor), std::move(onPickColor)), o);
}

// The queued first report reads `_onHoverColor` when it runs, so callbacks replaced before then
// receive it.
void ColorSucker::setCallbacks(ColorCallback onHoverColor, ColorCallback onPickColor) {
    _onHoverColor = std::move(onHoverColor);
    _onPickColor = std::move(onPickColor);
}

QCursor ColorSucker::makeCursor() {
    const QFont font = IconFont::font(32);
    const QFontMetrics fm(font);
    const QString text = IconFont::glyph(IconFont::eyedropper);
    const int w = std::max(32, fm.horizontalAdvance(text));
    const int h = std::max(32, fm.height());
    QPixmap pm(w, h + kCursorTopPad);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(0, kCursorTopPad, w, h), Qt::AlignLeft | Qt::AlignTop, text);
    p.end();
    return QCursor(pm, kCursorHotX, 0);
}

// Taking the focus on show lets Escape reach `keyPressEvent` without a click first, which would
// pick a colour.
void ColorSucker::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    setFocus(Qt::OtherFocusReason);
}

QImage ColorSucker::captureApplication(QWidget* root, const QWidget* exclude) {
    if (!root) return {};
    const QPixmap rootShot = root->grab();
    if (rootShot.isNull()) return {};
    QImage image(root->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Grabs of a high-density screen are scaled down to one pixel per logical pixel.
    p.drawPixmap(QRect(QPoint(0, 0), root->size()), rootShot);
    // Window positions are global; subtracting this origin places them in the picture. A window at
    // (150, 80) over a root at (100, 50) is drawn at (50, 30), and whatever falls outside the
    // root's size is cut off.
    const QPoint origin = globalTopLeft(root);
    // The whole window that holds `exclude` is left out, not just the widget itself.
    const QWidget* excludeWindow = exclude ? exclude->window() : nullptr;
    // Plain windows first, then the kit's routes (dialogs, popovers) oldest first: their stacking.
    QList<QWidget*> windows;
    const QList<ModalRoute*> routes = ModalRoute::openRoutes();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == root || w == excludeWindow || !w->isVisible() || w->windowType() == Qt::Desktop) continue;
        if (!routes.contains(qobject_cast<ModalRoute*>(w))) windows << w;
    }
    for (ModalRoute* r : routes) {
        if (r != excludeWindow && r->isVisible()) windows << r;
    }
    for (QWidget* w : windows) {
        const QPixmap shot = w->grab();
        if (shot.isNull()) continue;
        p.drawPixmap(QRect(globalTopLeft(w) - origin, w->size()), shot);
    }
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QRgb ColorSucker::sampleAt(const QImage& image, QPointF position) {
    // Truncated toward zero: 6.5 − 7 is column 0.
    const int x = int(std::trunc(position.x() + kSampleDx));
    // With the offsets of −7 and 35, a pointer at (100, 50) reads pixel (93, 85).
    const int y = int(std::trunc(position.y() + kSampleDy));
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return 0x00000000;
    return image.pixel(x, y);
}

void ColorSucker::captureScreen() {
    // Counted before the attempt, so a failed grab counts too.
    ++_captureCount;
    try {
        QWidget* root = RootKey::get();
        if (!root) throw std::runtime_error("rootKey has no element");
        QImage image = captureApplication(root, this);
        if (image.isNull()) throw std::runtime_error("the application picture is empty");
        _state.capturedImage = std::move(image);
        // Cleared only after the picture is stored; from here on the stored picture alone keeps
        // `hover` from starting another grab.
        _state.capturing = false;
    } catch (const std::exception& e) {
        // No picture for this opening: `capturing` stays set, so no second try.
        Log::e(this, QString::fromUtf8(e.what()));
    }
}

void ColorSucker::calculatePixel(QPointF position) {
    // Without a picture the last colour stands, which is the initial opaque white if nothing has
    // been sampled yet.
    if (!_state.capturedImage) return;
    _state.sampledColor = sampleAt(*_state.capturedImage, position);
}

void ColorSucker::hover(QPointF position) {
    // Both tests are needed: `capturing` blocks a second grab while one is queued or after one
    // failed, and the stored picture blocks it after success. Moves in the first two cases fall
    // through and report the colour already held.
    if (!_state.capturedImage && !_state.capturing) {
        _state.capturing = true;
        _waitingMove = position;
        // Queued, so the grab runs from the event loop after this move has been handled. With
        // `this` as the context object, Qt drops the call if the eyedropper is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                captureScreen();
                const QPointF at = _waitingMove.value_or(QPointF());
                _waitingMove.reset();
                calculatePixel(at);
                if (_onHoverColor) _onHoverColor(_state.sampledColor);
            },
            Qt::QueuedConnection);
        return;
    }
    calculatePixel(position);
    if (_onHoverColor) _onHoverColor(_state.sampledColor);
}

void ColorSucker::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    if (e->buttons() == Qt::NoButton) hover(e->position());
}

void ColorSucker::mousePressEvent(QMouseEvent* e) {
    // Every press is the eyedropper's; only exactly the primary button picks.
    e->accept();
    // `buttons()` is the full set held down, so a left press while the right button is still down
    // picks nothing.
    if (e->buttons() != Qt::LeftButton) return;
    const QRgb picked = _state.sampledColor;
    if (_onPickColor) _onPickColor(picked);
    ModalRoute::popOf(this);
}

void ColorSucker::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }

void ColorSucker::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        ModalRoute::popOf(this);
        return;
    }
    QWidget::keyPressEvent(e);
}
