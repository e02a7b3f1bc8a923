/*
 * Draws the selection frame with its eight handles and a text bubble, and tells which scale or
 * rotate mode the pointer is over. The create method lays out frame and handles around a selection
 * and can run again for a new one. The handles exist twice, as child shapes for painting and as
 * handlePaths for the hover test, so transform has to move both, along with bounds and
 * targetBounds. handleGap compares those two rectangles.
 */
#include "core/graphic/layer/feature/nv_tools_overlayer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "core/graphic/layer/shape_layer.h"
#include "core/tool_handler/layer_handler.h"
#include "core/utils/mouse_cursor_config.h"
#include "localization/string_ext.h"

namespace {

// The order in which create adds the handles; handleGap searches the same list, so a handle left
// out here would be neither drawn nor found.
constexpr MouseHoverAction kHandleOrder[] = {
    MouseHoverAction::topLeft,    MouseHoverAction::topCenter,    MouseHoverAction::topRight,
    MouseHoverAction::bottomLeft, MouseHoverAction::bottomCenter, MouseHoverAction::bottomRight,
    MouseHoverAction::centerLeft, MouseHoverAction::centerRight,
};

QPointF handlePoint(MouseHoverAction action, const QRectF& r) {
    const QPointF c = r.center();
    switch (action) {
    case MouseHoverAction::topLeft: return {r.left(), r.top()};
    case MouseHoverAction::topCenter: return {c.x(), r.top()};
    case MouseHoverAction::topRight: return {r.right(), r.top()};
    case MouseHoverAction::bottomLeft: return {r.left(), r.bottom()};
    case MouseHoverAction::bottomCenter: return {c.x(), r.bottom()};
    case MouseHoverAction::bottomRight: return {r.right(), r.bottom()};
    case MouseHoverAction::centerLeft: return {r.left(), c.y()};
    case MouseHoverAction::centerRight: return {r.right(), c.y()};
    }
    return c;
}

MouseHoverMode scaleMode(MouseHoverAction action) {
    switch (action) {
    case MouseHoverAction::topLeft: return MouseHoverMode::scaleTopLeft;
    case MouseHoverAction::topCenter: return MouseHoverMode::scaleTopCenter;
    case MouseHoverAction::topRight: return MouseHoverMode::scaleTopRight;
    case MouseHoverAction::bottomLeft: return MouseHoverMode::scaleBottomLeft;
    case MouseHoverAction::bottomCenter: return MouseHoverMode::scaleBottomCenter;
    case MouseHoverAction::bottomRight: return MouseHoverMode::scaleBottomRight;
    case MouseHoverAction::centerLeft: return MouseHoverMode::scaleCenterLeft;
    case MouseHoverAction::centerRight: return MouseHoverMode::scaleCenterRight;
    }
    return MouseHoverMode::none;
}

// Only the corners have a rotate mode; the side handles give nullopt, which the hover test takes
// as no rotation.
std::optional<MouseHoverMode> rotateMode(MouseHoverAction action) {
    switch (action) {
    case MouseHoverAction::topLeft: return MouseHoverMode::rotateTopLeft;
    case MouseHoverAction::topRight: return MouseHoverMode::rotateTopRight;
    case MouseHoverAction::bottomLeft: return MouseHoverMode::rotateBottomLeft;
    case MouseHoverAction::bottomRight: return MouseHoverMode::rotateBottomRight;
    default: return std::nullopt;
    }
}

// The 6 x 6 square centred on the point.
Path generateControlNode(const QPointF& p) {
    const double half = NVToolsOverlayer::kHandleSide / 2;
    Path path;
    path.addRect(QRectF(p.x() - half, p.y() - half, NVToolsOverlayer::kHandleSide, NVToolsOverlayer::kHandleSide));
    return path;
}

}  // namespace

// A side of at least kMinSide grows by 2, one unit beyond the selection at each end; a shorter one
// becomes exactly kMinSide. Both stay centred on the selection, so a zero-width line still gets a
// frame with its handles apart.
void NVToolsOverlayer::create(const QRectF& selectionBounds) {
    targetBounds = selectionBounds;
    const double w = selectionBounds.width() >= kMinSide ? selectionBounds.width() + 2 : kMinSide;
    const double h = selectionBounds.height() >= kMinSide ? selectionBounds.height() + 2 : kMinSide;
    const QPointF c = selectionBounds.center();
    bounds = QRectF(c.x() - w / 2, c.y() - h / 2, w, h);

    children.clear();
    handlePaths.clear();
    Path frame;
    frame.addRect(bounds);
    addChild(std::make_shared<ShapeLayer>(std::move(frame), accentStrokeStyle()));
    for (MouseHoverAction action : kHandleOrder) {
        Path handle = generateControlNode(handlePoint(action, bounds));
        // The shape takes a copy of the path, because the next line moves the original into
        // handlePaths.
        addChild(std::make_shared<ShapeLayer>(handle, handleStyle()));
        handlePaths[action] = std::move(handle);
    }
}

void NVToolsOverlayer::paint(QPainter& canvas, const QSizeF& size, const std::optional<LayerOutlineStyle>& style) {
    paintChildren(canvas, size, style);
    paintTooltip(canvas, size);
}

void NVToolsOverlayer::paintTooltip(QPainter& canvas, const QSizeF& size) {
    // Fetched only while unset: a text that is already there stays, and a fetched one is reused by
    // later paints.
    if (!tooltip) tooltip = LayerHandler::overLayerTooltip();
    const std::optional<QRectF> box = childrenBounds();
    if (!box) return;

    QFont font = canvas.font();
    font.setPixelSize(16);
    const QFontMetricsF metrics(font, canvas.device());
    const QString& text = *tooltip;
    const double tw = metrics.horizontalAdvance(text);
    const double th = metrics.height();

    // The 16 is 8 of padding on both sides of the text. On a canvas 200 wide, a bubble of 60
    // centred at 190 would start at 160 and is held at 140.
    const double bubbleWidth = tw + 16;
    // Centred over the frame, but kept on the canvas when the frame is near its side.
    const double left = std::clamp(box->center().x() - bubbleWidth / 2, 0.0, std::max(0.0, size.width() - bubbleWidth));
    // The bubble is the text height plus 8, set 23 away from the frame. With a text height of 20
    // and a frame top of 100 it spans 49 to 77; with a frame top of 40 it would start at -11, so
    // it goes below.
    double bubbleTop = box->top() - (th + 8) - 23;
    double bubbleBottom;
    if (bubbleTop >= 0) {
        bubbleBottom = box->top() - 23;
    } else {
        // No room above the frame on the canvas: the bubble goes below it.
        bubbleTop = box->bottom() + 23;
        bubbleBottom = bubbleTop + th + 8;
    }
    const double textTop = bubbleTop + 4;

    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(left, bubbleTop, bubbleWidth, bubbleBottom - bubbleTop), 4, 4);
    canvas.fillPath(bubble, QColor::fromRgba(0x33131A20));
    canvas.setFont(font);
    canvas.setPen(Qt::white);
    canvas.setLayoutDirection(Qt::LeftToRight);
    canvas.drawText(QRectF(left + 8, textTop, tw, th), Qt::AlignCenter | Qt::TextDontClip, text);
    canvas.restore();
}

void NVToolsOverlayer::transform(const std::optional<Matrix4>& m, const std::optional<QPointF>&) {
    if (!m) return;
    transformSelfAndChildren(m);
    updateProperties(m);
    // What the pointer is tested against goes where the handles are drawn (a scroll moves the
    // frame without making it again).
    for (auto& [action, path] : handlePaths) path.transform(*m);
    const QTransform t = m->toTransform();
    // mapRect returns the upright box around the mapped rectangle, so under a rotation bounds
    // grows rather than turns: a 100 x 100 square turned by 45 degrees gives about 141 x 141. The
    // handle paths above keep their true shape.
    bounds = t.mapRect(bounds);
    targetBounds = t.mapRect(targetBounds);
}

std::optional<QRectF> NVToolsOverlayer::boundingBox(bool ignoreVisible) const {
    return childrenBounds(ignoreVisible);
}

bool NVToolsOverlayer::hitTest(const QPointF& point) const {
    return std::any_of(children.begin(), children.end(), [&](const LayerPtr& c) { return c->hitTest(point); });
}

// Scaling wins over rotation. A handle hit sets the mode even if an earlier corner had already set
// a rotation, while a rotation is taken only when nothing has been found yet. If handles overlap,
// the last one hit in map order decides.
MouseHoverMode NVToolsOverlayer::hitTestForMouseHover(const QPointF& position) const {
    MouseHoverMode mode = MouseHoverMode::none;
    for (const auto& [action, path] : handlePaths) {
        const QRectF handle = path.tightBounds();
        if (pointerBingo(handle, position)) {
            mode = scaleMode(action);
            continue;
        }
        const bool rotates = std::find(rotateActions.begin(), rotateActions.end(), action) != rotateActions.end();
        const std::optional<MouseHoverMode> rotation = rotateMode(action);
        // The corner must be listed in rotateActions and have a rotate mode, and both pointer
        // tests must agree.
        if (rotates && rotation && mode == MouseHoverMode::none && checkRotate(bounds, position) &&
            pointerRotateBingo(action, handle, position))
            mode = *rotation;
    }
    return mode;
}

// The offset of a handle from where it would sit on the selection grown by 1 on each side. Right
// after create it is zero along a side of at least kMinSide. For a side 6 shorter than kMinSide,
// the right handle is off by 2 and the left by -2. A mode that is not a scale mode gives a zero
// offset.
QPointF NVToolsOverlayer::handleGap(MouseHoverMode mode) const {
    for (MouseHoverAction action : kHandleOrder) {
        if (scaleMode(action) != mode) continue;
        return handlePoint(action, bounds) - handlePoint(action, targetBounds.adjusted(-1, -1, 1, 1));
    }
    return {};
}

// Copies no frame, handles, bounds or tooltip, just the two ids when asked; the copy needs its own
// create call to surround a selection.
LayerPtr NVToolsOverlayer::copyWith(bool reserveId) const {
    auto copy = std::make_shared<NVToolsOverlayer>();
    if (reserveId) {
        copy->id = id;
        copy->ancestorId = ancestorId;
    }
    return copy;
}

QString NVToolsOverlayer::toString() const { return StringExt::localString(QStringLiteral("TOOL_LAYER")); }
