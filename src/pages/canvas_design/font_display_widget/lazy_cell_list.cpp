/*
 * Keeps cells for the rows in view and places them by the scroll bar's value. A new count, a
 * resize and a scroll all lead to layoutCells(), which sets the bar's range, deletes cells that
 * left the view, builds missing ones and moves the rest. The map from row index to cell is the
 * record of what is built.
 */
#include "pages/canvas_design/font_display_widget/lazy_cell_list.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

LazyCellList::LazyCellList(int rowHeight, Builder build, std::function<void(QWidget*, int)> refresh, QWidget* parent)
    : QWidget(parent), _rowHeight(rowHeight), _build(std::move(build)), _refresh(std::move(refresh)),
      _viewport(new QWidget(this)), _bar(new QScrollBar(Qt::Vertical, this)) {
    _bar->setSingleStep(rowHeight / 2);
    connect(_bar, &QScrollBar::valueChanged, this, [this] { layoutCells(); });
}

void LazyCellList::setCount(int count) {
    for (auto& [i, cell] : _cells) delete cell;
    _cells.clear();
    _count = std::max(0, count);
    layoutCells();
}

void LazyCellList::refreshCells() {
    if (!_refresh) {
        setCount(_count);
        return;
    }
    for (auto& [i, cell] : _cells) _refresh(cell, i);
}

QWidget* LazyCellList::cellAt(int index) const {
    auto it = _cells.find(index);
    return it == _cells.end() ? nullptr : it->second;
}

void LazyCellList::scrollToRow(int index) { _bar->setValue(index * _rowHeight); }

void LazyCellList::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutCells();
}

void LazyCellList::wheelEvent(QWheelEvent* e) {
    // One wheel notch is 120 units and moves one row: at a row height of 64, a delta of -120 adds
    // 64 to the bar. The bar keeps the value in its range.
    _bar->setValue(_bar->value() - e->angleDelta().y() * _rowHeight / 120);
    e->accept();
}

void LazyCellList::layoutCells() {
    const int total = _count * _rowHeight;
    const bool scrolls = total > height();
    const int barWidth = scrolls ? _bar->sizeHint().width() : 0;
    _bar->setVisible(scrolls);
    _bar->setGeometry(width() - barWidth, 0, barWidth, height());
    // A smaller range can clamp the value, which emits valueChanged and runs this method again
    // inside itself, so the offset is read only afterwards.
    _bar->setRange(0, std::max(0, total - height()));
    _bar->setPageStep(std::max(1, height()));
    _viewport->setGeometry(0, 0, width() - barWidth, height());

    const int offset = scrolls ? _bar->value() : 0;
    const int first = _count ? std::clamp(offset / _rowHeight, 0, _count - 1) : 0;
    // With rows of 64, a height of 200 and an offset of 100, rows 1 to 4 are kept, row 1 starting
    // at -36. For an empty list last is -1, so all cells are dropped and none is built.
    const int last = _count ? std::clamp((offset + height()) / _rowHeight, 0, _count - 1) : -1;
    for (auto it = _cells.begin(); it != _cells.end();) {
        if (it->first < first || it->first > last) {
            delete it->second;
            it = _cells.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = first; i <= last; ++i) {
        QWidget*& cell = _cells[i];
        if (!cell) {
            cell = _build(i, _viewport);
            cell->show();
        }
        cell->setGeometry(0, i * _rowHeight - offset, _viewport->width(), _rowHeight);
    }
}
