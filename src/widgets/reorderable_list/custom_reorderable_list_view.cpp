/*
 * Shows a vertical list whose rows can be dragged to a new place, creating row widgets only when
 * they are needed. setRows checks the row specs and reuses widgets by key, layoutRows turns
 * heights into positions, placeRows applies them with the drag's gap, and showRowsInView creates
 * and shows what is near the viewport. The event filter on the content carries a press through
 * startDrag, moveDrag and endDrag, while ticker frames scroll the list near its edges. A drop only
 * reports the move through _onMoveRow; new rows arrive by calling setRows again.
 */
#include "widgets/reorderable_list/custom_reorderable_list_view.h"

#include <QApplication>
#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/log/log.h"
#include "platform/ticker.h"

namespace {
// Within this distance of an edge the list scrolls while a row is dragged.
constexpr int kAutoScrollEdge = 40;

// An ease-in-out curve, built once on first use; progress outside 0 to 1 is clamped.
double liftCurve(double t) {
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve.valueForProgress(std::clamp(t, 0.0, 1.0));
}
}  // namespace

CustomReorderAbleListView::CustomReorderAbleListView(int rowCount, RowBuilder buildRow, MoveRow onMoveRow,
                                                     QWidget* parent)
    : QScrollArea(parent), _onMoveRow(std::move(onMoveRow)), _content(new QWidget), _lift(new TickerAnimation(this)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // layoutRows sets the content's size itself, so the scroll area must not resize it.
    setWidgetResizable(false);
    setWidget(_content);
    // Presses that a row's widgets ignore travel up to the content, where the filter sees them.
    _content->installEventFilter(this);
    connect(_lift, &TickerAnimation::valueChanged, this, &CustomReorderAbleListView::setElevation);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CustomReorderAbleListView::showRowsInView);
    setRows(rowCount, std::move(buildRow));
}

CustomReorderAbleListView::~CustomReorderAbleListView() {
    // The list may be destroyed in mid-drag, and the ticker's retain must still be paired with a
    // release.
    if (_tickerHeld) Ticker::instance().release();
}

// Creates the widget if the row has none yet, hence the const_cast; null means an index out of
// range. madeRowWidget only looks.
QWidget* CustomReorderAbleListView::rowWidget(int index) const {
    if (index < 0 || index >= rowCount()) return nullptr;
    if (QWidget* w = _rows[size_t(index)].widget) return w;
    return const_cast<CustomReorderAbleListView*>(this)->makeRowWidget(index);
}

QWidget* CustomReorderAbleListView::madeRowWidget(int index) const {
    return index >= 0 && index < rowCount() ? _rows[size_t(index)].widget : nullptr;
}

QWidget* CustomReorderAbleListView::makeRowWidget(int index) {
    Row& r = _rows[size_t(index)];
    QWidget* w = r.create ? r.create() : nullptr;
    if (!w) w = new QWidget;
    // The factory is used once; dropping it also frees whatever it captured.
    r.create = nullptr;
    // Hidden until showRowsInView shows it.
    w->setParent(_content);
    w->resize(viewport()->width(), r.height);
    // A value of -1 means the row has not been placed since the last layout, so its resting top is
    // used.
    const int y = _placed[size_t(index)];
    w->move(0, y >= 0 ? y : _tops[size_t(index)]);
    r.widget = w;
    // Registered by key so that the next setRows can reuse or delete it.
    _byKey.insert(r.key, w);
    return w;
}

QString CustomReorderAbleListView::rowKey(int index) const {
    return index >= 0 && index < rowCount() ? _rows[size_t(index)].key : QString();
}

double CustomReorderAbleListView::elevation() const { return kMaxElevation * liftCurve(_lift->value()); }

bool CustomReorderAbleListView::setRows(int rowCount, RowBuilder buildRow) {
    std::vector<ReorderableRow> specs;
    specs.reserve(size_t(std::max(0, rowCount)));
    // All specs are checked before anything changes, so on a missing or repeated key the old rows
    // and even a running drag stay as they were.
    QSet<QString> seen;
    seen.reserve(rowCount);
    for (int i = 0; i < rowCount; ++i) {
        ReorderableRow r = buildRow ? buildRow(i) : ReorderableRow{};
        if (r.key.isEmpty() || seen.contains(r.key)) {
            Log::e(this, QStringLiteral("row %1 has %2").arg(i).arg(r.key.isEmpty() ? QStringLiteral("no key")
                                                                                   : QStringLiteral("a repeated key")));
            return false;
        }
        seen.insert(r.key);
        specs.push_back(std::move(r));
    }
    if (_drag.active) {
        _drag.gap = _drag.index;  // the rows change under the drag: it ends without a move
        // Runs while the old rows are still in place, because endDrag looks up the dragged row and
        // lays the list out again.
        endDrag();
    }
    // Also forgets a press that has not become a drag, since its index may now mean another row.
    _drag = Drag{};
    _buildRow = std::move(buildRow);

    QHash<QString, QWidget*> kept;
    kept.reserve(rowCount);
    std::vector<Row> rows;
    rows.reserve(specs.size());
    for (ReorderableRow& s : specs) {
        // Taking reused widgets out leaves in _byKey only those whose keys are gone, which are
        // deleted below.
        QWidget* w = _byKey.take(s.key);
        if (w) {
            if (s.update) s.update(w);
        } else if (s.height <= 0) {
            // Without a given height the widget must exist now, because its size hint supplies the
            // height.
            w = s.create ? s.create() : nullptr;
            if (!w) w = new QWidget;
            // Shown by showRowsInView once placed: a list of tens of thousands of shown rows
            // costs the window a pass over all of them at every row it moves.
            w->setParent(_content);
        }
        if (w) kept.insert(s.key, w);
        // A widget is certain to exist whenever the height is not positive, so the dereference
        // holds. The minimum of 1 gives the row a band that can be hit.
        const int height = s.height > 0 ? s.height : std::max(1, w->sizeHint().height());
        rows.push_back({s.key, w, height, w ? nullptr : std::move(s.create)});
    }
    for (QWidget* gone : std::as_const(_byKey)) delete gone;
    _byKey = std::move(kept);
    _rows = std::move(rows);
    layoutRows();
    return true;
}

void CustomReorderAbleListView::layoutRows() {
    // Holds one entry more than there are rows: heights 30, 50 and 20 give 0, 30, 80, 100, the
    // last being the total height.
    _tops.assign(_rows.size() + 1, 0);
    for (size_t i = 0; i < _rows.size(); ++i) _tops[i + 1] = _tops[i] + _rows[i].height;
    const int w = viewport()->width();
    // At least the viewport's height, so presses below the last row still reach the list.
    _content->resize(w, std::max(_tops.back(), viewport()->height()));
    // Forgetting the old positions makes placeRows move every existing widget again.
    _placed.assign(_rows.size(), -1);
    for (const Row& r : _rows)
        if (r.widget && (r.widget->width() != w || r.widget->height() != r.height)) r.widget->resize(w, r.height);
    placeRows();
}

void CustomReorderAbleListView::placeRows() {
    const int n = rowCount();
    const int d = _drag.active ? _drag.index : -1;
    const int hd = d >= 0 ? _rows[size_t(d)].height : 0;
    // The gap in the list without the dragged row.
    const int g = d < 0 ? -1 : (_drag.gap <= d ? _drag.gap : _drag.gap - 1);
    for (int i = 0; i < n; ++i) {
        int y;
        if (i == d) {
            // The pointer is kept in viewport coordinates, so the scroll offset is added to get a
            // content position.
            const int contentY = _drag.pointer.y() + verticalScrollBar()->value();
            y = contentY - _drag.grabOffset;
        } else if (d < 0) {
            y = _tops[size_t(i)];
        } else {
            // Closes the hole the dragged row left, then opens one of its height at the gap. With
            // three rows of 40, row 0 dragged and the gap at 2, g is 1: row 1 moves to 0, row 2
            // stays at 80, and 40 to 80 is free.
            const int k = i > d ? i - 1 : i;
            y = _tops[size_t(i)] - (i > d ? hd : 0) + (k >= g ? hd : 0);
        }
        if (_placed[size_t(i)] != y) {
            if (QWidget* w = _rows[size_t(i)].widget) w->move(0, y);
            // Recorded even for a row without a widget, so makeRowWidget can put it in the right
            // place later.
            _placed[size_t(i)] = y;
        }
    }
    showRowsInView();
}

void CustomReorderAbleListView::showRowsInView() {
    // The rows within a screen of the viewport, and the dragged one, are shown; the others wait
    // hidden, so that moving and showing rows costs what is on screen, whatever the list holds.
    const int margin = viewport()->height();
    // At scroll position 1000 with a viewport of 600, rows between 400 and 2200 count as near.
    const int top = verticalScrollBar()->value() - margin;
    const int bottom = verticalScrollBar()->value() + viewport()->height() + margin;
    for (int i = 0; i < rowCount(); ++i) {
        const int y = _placed[size_t(i)];
        const bool near = (y + _rows[size_t(i)].height > top && y < bottom) || (_drag.active && i == _drag.index);
        QWidget* w = _rows[size_t(i)].widget;
        if (!w) {
            if (!near) continue;
            w = makeRowWidget(i);
        }
        // True just when the state has to change. isHidden is used because isVisible is also false
        // while a parent is not shown.
        if (w->isHidden() == near) w->setVisible(near);
    }
}

int CustomReorderAbleListView::rowAtContentY(int y) const {
    if (_rows.empty() || y < 0 || y >= _tops.back()) return -1;
    // Finds the first top beyond y and steps back one. With tops 0, 30, 80, 100, y = 30 gives row
    // 1, so a shared border belongs to the lower row.
    auto it = std::upper_bound(_tops.begin(), _tops.end(), y);
    return int(it - _tops.begin()) - 1;
}

bool CustomReorderAbleListView::eventFilter(QObject* watched, QEvent* e) {
    if (watched != _content) return QScrollArea::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() != Qt::LeftButton) break;
        // Viewport coordinates stay valid for a resting pointer while the content scrolls beneath
        // it.
        const QPoint vp = _content->mapTo(viewport(), me->position().toPoint());
        const int row = rowAtContentY(me->position().toPoint().y());
        if (row < 0) break;
        _drag = Drag{};
        _drag.pressed = true;
        _drag.index = row;
        _drag.pressPos = vp;
        _drag.pointer = vp;
        // Remembers where in the row it was grabbed, so the row does not jump under the pointer.
        _drag.grabOffset = me->position().toPoint().y() - _tops[size_t(row)];
        e->accept();  // the content takes the pointer until the release
        return true;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (!_drag.pressed) break;
        const QPoint vp = _content->mapTo(viewport(), me->position().toPoint());
        if (!_drag.active) {
            // Small movements are consumed without effect, so a slightly shaky click does not lift
            // the row.
            if ((vp - _drag.pressPos).manhattanLength() < QApplication::startDragDistance()) return true;
            startDrag();
        }
        moveDrag(vp);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() != Qt::LeftButton || !_drag.pressed) break;
        if (_drag.active) {
            // Brings the gap up to date with the release point before the drop uses it.
            moveDrag(_content->mapTo(viewport(), me->position().toPoint()));
            endDrag();
        } else {
            _drag = Drag{};
        }
        return true;
    }
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, e);
}

void CustomReorderAbleListView::startDrag() {
    _drag.active = true;
    _drag.gap = _drag.index;
    QWidget* w = rowWidget(_drag.index);
    // Puts the row above its siblings, which it overlaps while moving.
    w->raise();
    _shadow = new QGraphicsDropShadowEffect;
    _shadow->setColor(QColor(0, 0, 0, 60));
    w->setGraphicsEffect(_shadow);  // owned by the row from here
    _lift->setValue(0);
    _lift->forward(kElevationMs);
    // Marks that there is no earlier frame to measure elapsed time from.
    _lastFrameMs = -1;
    _scrollCarry = 0;
    setElevation(0);
    if (!_tickerHeld) {
        connect(&Ticker::instance(), &Ticker::frame, this, &CustomReorderAbleListView::onFrame, Qt::UniqueConnection);
        Ticker::instance().retain();
        _tickerHeld = true;
    }
}

void CustomReorderAbleListView::moveDrag(const QPoint& viewportPos) {
    _drag.pointer = viewportPos;
    const int d = _drag.index;
    const int hd = _rows[size_t(d)].height;
    const int contentY = viewportPos.y() + verticalScrollBar()->value();
    const int proxyTop = contentY - _drag.grabOffset;
    // The gap moves past a neighbour once the lifted row's leading edge passes the neighbour's
    // middle (its top edge going up; its bottom edge, with the neighbour moved down, going down):
    // the count of the other rows, laid out without the dragged one, whose middle is above its top.
    int lo = 0, hi = rowCount() - 1;  // positions in the list without the dragged row
    // With three rows of 40, row 0 dragged and its top at 25, the middles of the others are 20 and
    // 60. Only the first is passed, so lo ends at 1 and the gap in the full list is 2.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int i = mid >= d ? mid + 1 : mid;
        const int top = _tops[size_t(i)] - (i > d ? hd : 0);
        if (top + _rows[size_t(i)].height / 2 < proxyTop)
            lo = mid + 1;
        else
            hi = mid;
    }
    const int gapWithout = lo;
    // Back to numbering that counts the dragged row; its own place comes out as d, never as d + 1.
    _drag.gap = gapWithout <= d ? gapWithout : gapWithout + 1;
    placeRows();
}

void CustomReorderAbleListView::endDrag() {
    // Copied first, because _drag is reset before the move is reported.
    const int from = _drag.index;
    const int gap = _drag.gap;
    // Qt deletes the shadow effect when it is removed from the row.
    if (QWidget* w = rowWidget(from)) w->setGraphicsEffect(nullptr);
    _lift->stop();
    _lift->setValue(0);
    if (_tickerHeld) {
        disconnect(&Ticker::instance(), &Ticker::frame, this, &CustomReorderAbleListView::onFrame);
        Ticker::instance().release();
        _tickerHeld = false;
    }
    _drag = Drag{};
    placeRows();
    // A gap directly before or after the row means it stays put. The callback comes last, with the
    // drag already cleared, so it may call setRows.
    if (gap != from && gap != from + 1 && _onMoveRow) _onMoveRow(from, gap);
}

void CustomReorderAbleListView::onFrame() {
    if (!_drag.active) return;
    const int y = _drag.pointer.y();
    const int h = viewport()->height();
    // Signed distance into the edge zone: with a height of 600 and the pointer at 590, it is 590 -
    // 560 = 30, three quarters of full speed.
    double over = 0;
    if (y < kAutoScrollEdge) over = -(kAutoScrollEdge - y);
    else if (y > h - kAutoScrollEdge) over = y - (h - kAutoScrollEdge);
    const qint64 now = Ticker::instance().nowMs();
    const qint64 elapsed = _lastFrameMs < 0 ? 16 : now - _lastFrameMs;
    // Updated even when nothing scrolls, so time spent away from the edges does not cause a jump
    // on reaching one.
    _lastFrameMs = now;
    if (over == 0) return;
    // Up to the scalar's pixels per 16 ms at the very edge; the remainder carries to the next frame.
    _scrollCarry += kAutoScrollVelocityScalar * std::clamp(over / kAutoScrollEdge, -1.0, 1.0) * double(elapsed) / 16.0;
    // Truncates towards zero, so both directions work alike: -2.6 scrolls by -2 and carries -0.6.
    const int step = int(_scrollCarry);
    _scrollCarry -= step;
    if (step == 0) return;
    QScrollBar* bar = verticalScrollBar();
    const int before = bar->value();
    bar->setValue(before + step);
    // The content moved under a still pointer, so the row and gap are worked out again. At the end
    // of the range the bar does not move and this is skipped.
    if (bar->value() != before) moveDrag(_drag.pointer);
}

// The signal's argument is ignored; elevation() reads the animation's value and applies the curve.
void CustomReorderAbleListView::setElevation(double) {
    if (!_shadow) return;
    const double e = elevation();
    _shadow->setBlurRadius(2 * e);
    _shadow->setOffset(0, e / 2);
}

void CustomReorderAbleListView::resizeEvent(QResizeEvent* e) {
    // The base class goes first so that layoutRows reads the viewport's new size.
    QScrollArea::resizeEvent(e);
    layoutRows();
}
