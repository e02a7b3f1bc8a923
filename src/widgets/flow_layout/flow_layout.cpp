/*
 * Breaks items into left-aligned runs and centres the block they form. One routine, arrange, both
 * measures for heightForWidth and places for setGeometry, so the height answered for a width
 * matches the placing. The layout owns its listed items until takeAt hands one out.
 */
#include "widgets/flow_layout/flow_layout.h"

#include <QWidget>
#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent, int spacing, int runSpacing)
    : QLayout(parent), _spacing(spacing), _runSpacing(runSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

// takeAt answers null once the list is empty, which ends the loop.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { _items.append(item); }
int FlowLayout::count() const { return static_cast<int>(_items.size()); }
// An index out of range answers null, which Qt relies on to end its walk over the items.
QLayoutItem* FlowLayout::itemAt(int index) const { return _items.value(index); }
QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}
Qt::Orientations FlowLayout::expandingDirections() const { return {}; }
bool FlowLayout::hasHeightForWidth() const { return true; }
int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const {
    QSize s;
    for (const QLayoutItem* item : _items) s = s.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    // Preferably everything in one run.
    int w = 0;
    int h = 0;
    for (const QLayoutItem* item : _items) {
        if (item->isEmpty()) continue;
        w += (w ? _spacing : 0) + item->sizeHint().width();
        h = std::max(h, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Splits into runs first, then places them, as the left edge depends on the widest run. In a room
// 300 wide, with three items of 100 x 30 and both spacings 20, the third would need 340 and starts
// a second run. The widest run is 220, so both start at x = 40, and the height is 30 + 20 + 30 =
// 80.
int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect room = rect.marginsRemoved(contentsMargins());
    struct Run {
        QList<QLayoutItem*> items;
        int width = 0;
        int height = 0;
    };
    QList<Run> runs(1);
    for (QLayoutItem* item : _items) {
        if (item->isEmpty()) continue;
        const QSize s = item->sizeHint();
        Run* run = &runs.last();
        // An empty run takes its item whatever the width, so one wider than the room still gets
        // placed.
        if (!run->items.isEmpty() && run->width + _spacing + s.width() > room.width()) {
            runs.append(Run{});
            run = &runs.last();
        }
        run->width += (run->items.isEmpty() ? 0 : _spacing) + s.width();
        run->height = std::max(run->height, s.height());
        run->items.append(item);
    }
    int widest = 0;
    for (const Run& r : runs) widest = std::max(widest, r.width);
    const int left = room.x() + std::max(0, (room.width() - widest) / 2);
    int y = room.y();
    for (const Run& r : runs) {
        if (r.items.isEmpty()) continue;
        int x = left;
        for (QLayoutItem* item : r.items) {
            const QSize s = item->sizeHint();
            if (apply) item->setGeometry(QRect(QPoint(x, y), s));
            x += s.width() + _spacing;
        }
        y += r.height + _runSpacing;
    }
    const QMargins m = contentsMargins();
    // Each run has added a gap below itself, so the last gap is taken off.
    return y - room.y() - (y > room.y() ? _runSpacing : 0) + m.top() + m.bottom();
}
