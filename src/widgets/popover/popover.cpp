/*
 * Opens a panel beside an anchor control in a modal route, then lays it out and paints it as the
 * route's animation advances. The entry points turn their arguments into a request and size
 * limits; pushPopover builds the page, pushes the route and ties the handle's shared state to the
 * route's closing. The page measures the anchor and hands a layout and a scale to the position
 * widget, which sizes the panel, chooses its side and paints the shadow. Below scale 1 a picture
 * stands in for the hidden panel widget. The page must be attached after the push, because the
 * route supplies the scale.
 */
#include "widgets/popover/popover.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ticker.h"
#include "widgets/modal_route/modal_route.h"

namespace {

constexpr int kTransitionMs = 200;
constexpr double kMenuEdgeMargin = 10;

// Fast at first and slow at the end: half of the time gives 0.75 of the way.
double easeOut(double t) { return 1.0 - (1.0 - t) * (1.0 - t); }

bool expands(const QWidget* w, Qt::Orientation o) {
    const QSizePolicy p = w->sizePolicy();
    const QSizePolicy::Policy pol = o == Qt::Horizontal ? p.horizontalPolicy() : p.verticalPolicy();
    // True for Expanding and MinimumExpanding; Preferred and Ignored do not carry this flag.
    return pol & QSizePolicy::ExpandFlag;
}

// Filling needs a finite upper limit; otherwise the hint is used, cut to the limits. The lower
// limit is applied last and wins if the two cross.
double pick(double hint, double lo, double hi, bool fill) {
    if (fill && std::isfinite(hi)) return hi;
    return std::max(lo, std::min(hint, hi));
}

// One box blur pass of radius r along rows (or columns) of an 8-bit alpha plane, by running sums.
void boxPass(std::vector<int>& a, int w, int h, int r, bool rows) {
    const int n = rows ? w : h, lines = rows ? h : w;
    std::vector<int> line(static_cast<size_t>(n)), out(static_cast<size_t>(n));
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < n; ++i) line[size_t(i)] = a[size_t(rows ? l * w + i : i * w + l)];
        int sum = 0;
        // Positions beyond the ends repeat the edge value, so the sum has 2r + 1 terms from the
        // start and the division below holds at the borders too.
        for (int i = -r; i <= r; ++i) sum += line[size_t(std::clamp(i, 0, n - 1))];
        for (int i = 0; i < n; ++i) {
            out[size_t(i)] = sum / (2 * r + 1);
            sum += line[size_t(std::min(i + r + 1, n - 1))] - line[size_t(std::max(i - r, 0))];
        }
        for (int i = 0; i < n; ++i) a[size_t(rows ? l * w + i : i * w + l)] = out[size_t(i)];
    }
}

// A Gaussian blur of the shadow's coverage (three box passes each way), then painted in `color`.
QImage blurredShadow(const QImage& coverage, double sigma, const QColor& color) {
    const int w = coverage.width(), h = coverage.height();
    std::vector<int> a(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(coverage.constScanLine(y));
        // Just the alpha is kept, so the colour the shape was drawn in does not matter. The cast
        // above needs a 32-bit image, which both callers create.
        for (int x = 0; x < w; ++x) a[size_t(y) * w + x] = qAlpha(line[x]);
    }
    if (sigma > 0) {
        // Box radius whose three passes match the Gaussian's variance.
        const int r = std::max(1, int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)));
        // The default blur of 5 gives a sigma of about 3.39 and r = 3, so three passes spread the
        // edge by 9 pixels, within the margin of 12 that the callers leave around the shape.
        for (int i = 0; i < 3; ++i) {
            boxPass(a, w, h, r, true);
            boxPass(a, w, h, r, false);
        }
    }
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int cov = a[size_t(y) * w + x];
            // The coverage scales the shadow's own alpha: 31 at a coverage of 128 gives 15.
            const int alpha = color.alpha() * cov / 255;
            line[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), alpha));
        }
    }
    return out;
}

// The shadow of a rounded rectangle as a small blurred tile whose edges are stretched along the
// panel (nine slices), so its cost does not grow with the panel. The tile's core is wide enough
// that the blur of one edge never reaches the opposite one.
QImage roundedShadowTile(double radius, double sigma, const QColor& color, int margin, int* sliceOut) {
    // From the outside in: room for the blur, the corner, and the blur's reach past the corner.
    // With radius 8 and margin 12 the slice is 32 and the side 65, which leaves a single middle
    // row and column, untouched by the corners, to be stretched.
    const int slice = margin + int(std::ceil(radius)) + margin;
    const int side = 2 * slice + 1;
    QImage coverage(side, side, QImage::Format_ARGB32_Premultiplied);
    coverage.fill(Qt::transparent);
    QPainter p(&coverage);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(margin, margin, side - 2 * margin, side - 2 * margin), radius, radius);
    p.end();
    *sliceOut = slice;
    return blurredShadow(coverage, sigma, color);
}

}  // namespace

// ---- style

PopoverStyle PopoverStyle::menu(QColor color) {
    PopoverStyle s;
    s.color = std::move(color);
    // Zero width means no arrow tip, which lets paintEvent use the shadow tile; the height below
    // still counts as the gap between anchor and panel.
    s.arrowWidth = 0;
    s.arrowHeight = 10;
    s.placement = Placement::centredMenu;
    s.shrinkWrap = true;
    return s;
}

// ---- handle

struct PopoverHandle::State {
    // Two levels of optional: the outer one is empty while the popover is open, the inner one is
    // empty when it closed without a value.
    std::optional<Result> result;
    struct Waiter {
        // Tells a caller who gave no context, whose callback runs regardless, from one whose
        // context has since been destroyed, whose callback is skipped. The null pointer alone
        // looks the same in both cases.
        bool hasContext;
        QPointer<QObject> context;
        std::function<void(const Result&)> fn;
    };
    std::vector<Waiter> waiting;
    QPointer<ModalRoute> route;

    void complete(const Result& r) {
        // The first result stands; later calls change nothing and run no callbacks.
        if (result) return;
        result = r;
        // The list is emptied before the callbacks run. As the result is already stored, a
        // callback that calls then() again is served at once and does not alter the list being
        // walked.
        auto list = std::move(waiting);
        waiting.clear();
        for (auto& w : list) {
            if (w.hasContext && !w.context) continue;
            w.fn(r);
        }
    }
};

void PopoverHandle::then(QObject* context, std::function<void(const Result&)> fn) const {
    // A handle without state drops the callback silently.
    if (!state || !fn) return;
    if (state->result) {
        fn(*state->result);
        return;
    }
    state->waiting.push_back({context != nullptr, context, std::move(fn)});
}

bool PopoverHandle::isDone() const { return state && state->result.has_value(); }
std::optional<PopoverHandle::Result> PopoverHandle::result() const {
    return state ? state->result : std::nullopt;
}
ModalRoute* PopoverHandle::route() const { return state ? state->route.data() : nullptr; }

// ---- layout

BoxConstraints PopoverPositionRenderObject::childConstraints() const {
    BoxConstraints c = additionalConstraints;
    return c.enforce({0, windowSize.width(), 0, windowSize.height()});
}

QPointF PopoverPositionRenderObject::calculateOffset(QSizeF size) const {
    const double W = windowSize.width(), H = windowSize.height();
    const QRectF& a = attachRect;
    if (style.placement == PopoverStyle::Placement::centredMenu) {
        const double arrowH = style.arrowHeight;
        // Below is also chosen when neither side has room. In a window 800 high, with the anchor
        // from 660 to 700, a gap of 10 and a panel 120 high, below would end at 830, while above
        // starts at 530, so the panel goes above.
        const bool below = a.bottom() + arrowH + size.height() <= H || a.top() - arrowH - size.height() < 0;
        const double y = below ? a.bottom() + arrowH : a.top() - arrowH - size.height();
        const double half = size.width() / 2;
        const double cx = a.center().x();
        double x;
        // Centred when half the panel plus the margin fits on both sides. In a window 1000 wide, a
        // panel of 200 around a centre at 950 does not fit; if the anchor starts at 930, the last
        // branch puts the panel at 790.
        if (cx - kMenuEdgeMargin >= half && W - cx - kMenuEdgeMargin >= half) x = cx - half;
        else if (a.left() < half) x = kMenuEdgeMargin;
        else x = W - size.width() - kMenuEdgeMargin;
        return {x, y};
    }
    const PopoverDirection d = PopoverUtils::popoverDirection(a, size, direction, windowSize);
    // An anchor that reaches or passes the right window edge gets a panel flush with that edge.
    double x = W > a.right() ? a.left() : W - size.width();
    double y;
    if (d == PopoverDirection::bottom) {
        y = a.bottom();
        // On overflow the right edges of panel and anchor are lined up: an anchor from 850 to 950
        // in a window of 1000 puts a panel 200 wide at 750.
        if (a.left() + size.width() > W) x = a.right() - size.width();
    } else {
        y = a.top() - size.height();
    }
    return {x, y};
}

PopoverDirection PopoverRenderShiftedBox::direction(QSizeF nodeSize, QSizeF windowSize) const {
    return PopoverUtils::popoverDirection(attachRect, nodeSize, style.preferredDirection, windowSize);
}

QRectF PopoverRenderShiftedBox::arrowRect(QPointF p, QSizeF node, PopoverDirection d) const {
    // Subtracting the panel's position turns window coordinates into panel coordinates. An anchor
    // from 100 to 140, an arrow of 24 and a panel at 100 give 100 + 20 - 12 - 100 = 8.
    const double left = attachRect.left() + attachRect.width() / 2 - style.arrowWidth / 2 - p.x();
    const double contentHeight = node.height() - style.arrowHeight;
    if (d == PopoverDirection::bottom) return {left, 0, style.arrowWidth, style.arrowHeight};
    return {left, contentHeight, style.arrowWidth, style.arrowHeight};
}

QPointF PopoverRenderShiftedBox::scaleOrigin(QPointF p, QSizeF node, PopoverDirection d) const {
    const QRectF arrow = arrowRect(p, node, d);
    // Adding half the arrow back gives the anchor's centre, 20 in the example above, on the panel
    // edge that faces the anchor, so the panel seems to grow out of the control.
    return {arrow.left() + style.arrowWidth / 2, d == PopoverDirection::bottom ? 0.0 : node.height()};
}

// ---- panel

PopoverContext::PopoverContext(QWidget* content, PopoverStyle style, QWidget* parent)
    : QWidget(parent), _content(content), _style(std::move(style)) {
    setObjectName(QStringLiteral("PopoverContext"));
    if (_content) _content->setParent(this);
}

void PopoverContext::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (!_content) return;
    _content->setGeometry(rect());
    // The panel paints its own smooth rounded edge; the content is clipped inside it.
    if (width() > 0 && height() > 0) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), _style.radius, _style.radius);
        // A mask does not follow the widget's geometry, so it is built again for each new size. It
        // cuts at whole pixels, which is why the smooth edge comes from the background.
        _content->setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
}

void PopoverContext::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_style.color);
    p.drawRoundedRect(QRectF(rect()), _style.radius, _style.radius);
}

// Qt hands an unaccepted press on to the parent; accepting it keeps a press on the panel from
// counting as one outside, which would close the route.
void PopoverContext::mousePressEvent(QMouseEvent* e) { e->accept(); }

// ---- position

PopoverPositionWidget::PopoverPositionWidget(PopoverContext* panel, QWidget* parent) : QWidget(parent), _panel(panel) {
    setObjectName(QStringLiteral("PopoverPositionWidget"));
    _panel->setParent(this);
}

void PopoverPositionWidget::setLayoutState(const PopoverPositionRenderObject& layout, double scale) {
    // A slice of 0 means no tile exists yet. The new style is compared with the stored one, so
    // this must run before _layout is replaced; animation steps with an unchanged style then reuse
    // the tile.
    if (_tileSlice == 0 || !(layout.style.shadowColor == _layout.style.shadowColor) ||
        layout.style.shadowBlur != _layout.style.shadowBlur || layout.style.radius != _layout.style.radius) {
        const double sigma = PopoverRenderShiftedBox::blurSigma(layout.style.shadowBlur);
        const int margin = int(std::ceil(sigma * 3)) + 1;
        _tile = QPixmap::fromImage(
            roundedShadowTile(layout.style.radius, sigma, layout.style.shadowColor, margin, &_tileSlice));
    }
    _layout = layout;
    _scale = scale;
    relayout();
}

QSizeF PopoverPositionWidget::panelSize(const BoxConstraints& c) const {
    QWidget* content = _panel->content();
    if (!content) return c.constrain({0, 0});
    // A widget without a layout reports hints of -1, which pick raises to the lower limit.
    const QSize hint = content->sizeHint().expandedTo(content->minimumSizeHint());
    const bool wrap = _layout.style.shrinkWrap;
    // Arrow height (kept free outside the panel for the menu facility) leaves the maximum height.
    return {pick(hint.width(), c.minWidth, c.maxWidth, !wrap && expands(content, Qt::Horizontal)),
            pick(hint.height(), c.minHeight, c.maxHeight, !wrap && expands(content, Qt::Vertical))};
}

void PopoverPositionWidget::relayout() {
    // The window size is taken from this widget and not from the caller, and must be set first,
    // since both the limits and the offset are computed from it.
    _layout.windowSize = QSizeF(size());
    const QSizeF s = panelSize(_layout.childConstraints());
    _panelRect = QRectF(_layout.calculateOffset(s), s);
    const QRect g(qRound(_panelRect.x()), qRound(_panelRect.y()), qRound(s.width()), qRound(s.height()));
    // The picture shows the panel as it was at its old geometry, so any change drops it; otherwise
    // one picture serves the whole animation.
    if (_panel->geometry() != g) {
        _panel->setGeometry(g);
        _grab = QPixmap();
    }
    const bool scaling = _scale < 1.0;
    if (scaling && _grab.isNull() && g.width() > 0 && g.height() > 0) {
        // The content may not have been shown yet, with its layout still pending; without this the
        // picture could show children in their unplaced positions.
        if (QLayout* l = _panel->content() ? _panel->content()->layout() : nullptr) l->activate();
        _grab = _panel->grab();
    }
    _panel->setVisible(!scaling);
    update();
}

void PopoverPositionWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
}

void PopoverPositionWidget::paintEvent(QPaintEvent*) {
    // At scale 0 there is nothing to see, and the transform could not be inverted.
    if (_panelRect.isEmpty() || _scale <= 0) return;
    PopoverRenderShiftedBox box{_layout.attachRect, _scale, _layout.style};
    const QSizeF node = _panelRect.size();
    const PopoverDirection d = box.direction(node, QSizeF(size()));
    const QPointF P = _panelRect.topLeft();
    const QRectF arrow = box.arrowRect(P, node, d).translated(P);
    const QPointF origin = box.scaleOrigin(P, node, d) + P;
    // Qt applies these calls to a point in reverse order: move the origin to zero, scale, move
    // back. With the origin at (120, 50) and a scale of 0.5, the point (140, 90) lands on (130,
    // 70).
    QTransform t;
    t.translate(origin.x(), origin.y());
    t.scale(_scale, _scale);
    t.translate(-origin.x(), -origin.y());

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Shadow: the outline filled in the shadow colour and blurred, under the transform.
    const double sigma = PopoverRenderShiftedBox::blurSigma(_layout.style.shadowBlur);
    // Must match the margin in setLayoutState; with another value the tile's edges would no longer
    // line up with the panel.
    const int margin = int(std::ceil(sigma * 3)) + 1;
    const QRectF outlineBounds = _panelRect.adjusted(-margin, -margin, margin, margin);
    // The key holds size, side and the arrow's place relative to the panel, but not the panel's
    // position: the image is drawn relative to the outline, so a mere move keeps the blurred
    // result.
    const QString key = QStringLiteral("%1x%2/%3/%4")
                            .arg(node.width())
                            .arg(node.height())
                            .arg(int(d))
                            .arg(arrow.left() - P.x());
    // With no arrow tip the outline is the rounded rectangle: its shadow is drawn from a tile.
    const bool rounded = _layout.style.arrowWidth == 0 || _layout.style.arrowHeight == 0;
    // The four corner slices need room beside each other. With radius 8 and blur 5 the bounds must
    // be at least 65 each way, so a panel of at least 41; smaller ones take the full blur below.
    if (rounded && _tileSlice > 0 && outlineBounds.width() >= 2 * _tileSlice + 1 &&
        outlineBounds.height() >= 2 * _tileSlice + 1) {
        p.setTransform(t);
        const QMargins m(_tileSlice, _tileSlice, _tileSlice, _tileSlice);
        qDrawBorderPixmap(&p, outlineBounds.toRect(), m, _tile);
    } else {
        if (key != _shadowKey) {
            // The blur is the costly part: kept while the panel's shape stays.
            _shadowKey = key;
            _shadow = QImage(outlineBounds.size().toSize(), QImage::Format_ARGB32_Premultiplied);
            _shadow.fill(Qt::transparent);
            QPainter sp(&_shadow);
            sp.setRenderHint(QPainter::Antialiasing);
            // Shifts window positions so that the outline, with its blur margin, starts at the
            // image's corner.
            sp.translate(-outlineBounds.topLeft());
            sp.fillPath(PopoverPath::draw(d, arrow, _panelRect, _layout.style.radius), Qt::black);
            sp.end();
            _shadow = blurredShadow(_shadow, sigma, _layout.style.shadowColor);
        }
        p.setTransform(t);
        p.drawImage(outlineBounds.topLeft(), _shadow);
    }
    if (_scale >= 1.0) return;  // the panel widget paints itself
    // While scaling: the panel's picture, clipped to the (unscaled) outline.
    p.resetTransform();
    // A clip is taken under the transform in force when it is set, so it comes after the reset and
    // before the scaling is put back.
    p.setClipPath(PopoverPath::draw(d, arrow, _panelRect, _layout.style.radius));
    p.setTransform(t);
    // Lies behind the picture, so the outline has the panel's colour even when no picture could be
    // taken.
    p.fillRect(_panelRect, _layout.style.color);
    // The source is given in the picture's own pixels: on a screen with a ratio of 2, a panel of
    // 200 x 100 has a picture of 400 x 200.
    if (!_grab.isNull()) p.drawPixmap(_panelRect, _grab, QRectF(_grab.rect()));
}

// ---- item

PopoverItem::PopoverItem(PopoverRequest request, BoxConstraints requested, QWidget* parent)
    : QWidget(parent), _request(std::move(request)), _requested(requested), _anchor(_request.context) {
    setObjectName(QStringLiteral("PopoverItem"));
    QWidget* content = _request.bodyBuilder ? _request.bodyBuilder() : nullptr;
    _position = new PopoverPositionWidget(new PopoverContext(content, _request.style, nullptr), this);
    // Watches the window for resizes. Qt removes the filter when either object is destroyed, so no
    // matching removal is needed.
    if (QWidget* win = PopoverUtils::window(_anchor)) win->installEventFilter(this);
    configureRect();
    configureConstraints();
}

void PopoverItem::attach(ModalRoute* route) {
    _route = route;
    connect(route, &ModalRoute::animationValueChanged, this, [this] { rebuild(); });
    rebuild();
    // Measured again after the first frame.
    QTimer::singleShot(0, this, [this] {
        configureRect();
        rebuild();
    });
}

void PopoverItem::configureRect() {
    const auto origin = PopoverUtils::getWidgetLocalToGlobal(_anchor);
    const auto bounds = PopoverUtils::getWidgetBounds(_anchor);
    if (!origin || !bounds) return;
    // Here the offset moves the rectangle, while the menu case below enlarges it. A 40 x 30
    // control at (100, 50) with an offset of (10, 6) gives 40 x 30 at (110, 56) here and 50 x 36
    // at (100, 50) for the menu.
    _attachRect = QRectF(origin->x() + _request.arrowDxOffset, origin->y() + _request.arrowDyOffset,
                         bounds->width(), bounds->height());
    if (_request.style.placement == PopoverStyle::Placement::centredMenu) {
        // The menu facility grows the control's rectangle by the offset.
        _attachRect = QRectF(origin->x(), origin->y(), bounds->width() + _request.arrowDxOffset,
                             bounds->height() + _request.arrowDyOffset);
    }
}

void PopoverItem::configureConstraints() {
    const QSizeF win = PopoverUtils::physicalSize(_anchor);
    BoxConstraints c{0, win.width(), 0, win.height()};
    // A finite request replaces the starting limit; an infinite one means no wish and leaves it as
    // it is.
    if (std::isfinite(_requested.minWidth)) c.minWidth = _requested.minWidth;
    if (std::isfinite(_requested.maxWidth)) c.maxWidth = _requested.maxWidth;
    if (std::isfinite(_requested.minHeight)) c.minHeight = _requested.minHeight;
    if (std::isfinite(_requested.maxHeight)) c.maxHeight = _requested.maxHeight;
    // The arrow takes no room of the standard panel (height 0); the menu keeps it outside.
    if (_request.style.placement == PopoverStyle::Placement::anchored) c.maxHeight += _request.style.arrowHeight;
    _constraints = c;
}

void PopoverItem::rebuild() {
    PopoverPositionRenderObject layout;
    layout.attachRect = _attachRect;
    layout.additionalConstraints = _constraints;
    layout.direction = _request.style.preferredDirection;
    layout.style = _request.style;
    // Before attach there is no route, and the panel is laid out at full size.
    const double scale = _route ? _route->animationValue() : 1.0;
    _position->setLayoutState(layout, scale);
}

bool PopoverItem::eventFilter(QObject* watched, QEvent* e) {
    // Lays out at once with the last anchor rectangle, then measures again from the event loop,
    // when the window's own layouts have had the chance to move the anchor. The flag keeps a burst
    // of resizes from queuing more than one timer.
    if (e->type() == QEvent::Resize && !_remeasurePending) {
        configureConstraints();
        rebuild();
        _remeasurePending = true;
        QTimer::singleShot(0, this, [this] {
            _remeasurePending = false;
            configureRect();
            rebuild();
        });
    }
    return QWidget::eventFilter(watched, e);
}

void PopoverItem::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    _position->setGeometry(rect());
}

// ---- entry points

namespace {
PopoverHandle pushPopover(PopoverRequest request, BoxConstraints requested) {
    QWidget* anchor = request.context;
    // Copied out here because the request is moved into the page on the next line.
    auto onPop = request.onPop;
    auto* item = new PopoverItem(std::move(request), requested);
    ModalRouteOptions o;
    o.barrierColor = Qt::transparent;
    o.barrierDismissible = true;
    o.transitionMs = kTransitionMs;
    o.opacityCurve = easeOut;
    ModalRoute* route = ModalRoute::push(anchor, item, std::move(o));
    // What screen readers call the barrier.
    route->setAccessibleName(QObject::tr("Dismiss"));
    item->attach(route);

    PopoverHandle handle;
    handle.state = std::make_shared<PopoverHandle::State>();
    handle.state->route = route;
    // The connection holds the state, so callbacks still get their result when the caller has
    // dropped the handle. The state refers back to the route by a weak pointer, so the two do not
    // keep each other alive.
    auto keep = handle.state;  // the route keeps the state alive until it closes
    QObject::connect(route, &ModalRoute::popped, route, [keep, onPop](const std::optional<QVariant>& r) {
        // Runs before the callbacks registered through then().
        if (onPop) onPop();
        keep->complete(r);
    });
    return handle;
}

}  // namespace

PopoverHandle showPopover(PopoverRequest request) {
    BoxConstraints requested;
    if (request.constraints) {
        // The requested height overrides the one in the constraints, and so does the width when
        // one is given.
        requested = request.constraints->tightenHeight(request.height);
        if (request.width) requested = requested.tightenWidth(*request.width);
    } else {
        // A given width fixes both limits: 200 allows exactly 200. Without one the range is 0 to
        // infinity, and configureConstraints then keeps its own upper limit.
        requested.minWidth = request.width.value_or(0);
        requested.maxWidth = request.width.value_or(BoxConstraints::kInfinity);
        requested.minHeight = requested.maxHeight = request.height;
    }
    return pushPopover(std::move(request), requested);
}

PopoverHandle showMenuPopover(QWidget* anchor, std::function<QWidget*()> bodyBuilder, QPointF grow, QColor color,
                              std::optional<BoxConstraints> constraints) {
    PopoverRequest r;
    r.context = anchor;
    r.bodyBuilder = std::move(bodyBuilder);
    // The growth travels in the arrow offset fields, which configureRect adds to the anchor's size
    // for this placement.
    r.arrowDxOffset = grow.x();
    r.arrowDyOffset = grow.y();
    r.style = PopoverStyle::menu(std::move(color));
    return pushPopover(std::move(r), constraints.value_or(BoxConstraints{}));
}

bool closePopover(const QWidget* entry, std::optional<QVariant> value) { return ModalRoute::popOf(entry, std::move(value)); }
