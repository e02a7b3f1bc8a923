/*
 * Lays out keyed cells in a scrolling grid and keeps widgets just for the rows that reach into the
 * viewport. A change of columns, ratio, entries or size first recomputes the scroll range and then
 * places the cards, because placement reads a scroll value that the new range may have clamped.
 * Scrolling runs placement alone. The maker is stored and called again on later scrolling, so what
 * it captures must outlive the call to setEntries.
 */
#include "pages/space/space_component/space_grid.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <cmath>

SpaceGrid::SpaceGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("spaceGrid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(40);
}

void SpaceGrid::setColumns(int columns) {
    columns = std::max(1, columns);
    if (columns == _columns) return;
    _columns = columns;
    updateRange();
    placeCards();
}

void SpaceGrid::setRatio(double ratio) {
    _ratio = ratio;
    updateRange();
    placeCards();
}

void SpaceGrid::setEntries(const QStringList& keys, Maker make) {
    QHash<QString, int> seen;
    _keys.clear();
    _keys.reserve(keys.size());
    for (const QString& k : keys) {
        // The list a, b, a becomes a, b, a#1. The suffix follows list order, not the identity of
        // the entry.
        const int n = seen[k]++;
        _keys << (n == 0 ? k : k + QLatin1Char('#') + QString::number(n));
    }
    // A card whose key survives is not made again, so it keeps showing what the earlier maker gave
    // it.
    _make = std::move(make);
    // A key gone from the list loses its widget; one that moved is placed anew below.
    const QSet<QString> now(_keys.begin(), _keys.end());
    for (auto it = _cards.begin(); it != _cards.end();) {
        if (!now.contains(it.key())) {
            delete it.value();
            it = _cards.erase(it);
        } else {
            ++it;
        }
    }
    updateRange();
    placeCards();
}

QSizeF SpaceGrid::cellSize() const {
    // With 7 columns in a width of 1000, six gaps take 96 and each cell gets 904 / 7, about 129.1.
    const double w = (viewport()->width() - (_columns - 1) * double(kColumnGap)) / _columns;
    return QSizeF(std::max(1.0, w), std::max(1.0, w / _ratio));
}

QList<QWidget*> SpaceGrid::cards() const {
    QList<QWidget*> out;
    for (const QString& k : _keys)
        if (QWidget* w = _cards.value(k)) out << w;
    return out;
}

QWidget* SpaceGrid::cardAt(int index) const { return index >= 0 && index < _keys.size() ? _cards.value(_keys[index]) : nullptr; }

void SpaceGrid::updateRange() {
    const QSizeF cell = cellSize();
    // Rounds up: 15 entries in 7 columns give (15 + 6) / 7 = 3 rows.
    const int rows = (int(_keys.size()) + _columns - 1) / _columns;
    const double content = rows > 0 ? rows * cell.height() + (rows - 1) * kRowGap : 0;
    verticalScrollBar()->setPageStep(std::max(1, viewport()->height()));
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(content)) - viewport()->height()));
}

void SpaceGrid::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    updateRange();
    placeCards();
}

// The deltas are not needed, since cards are positioned from the scroll bar's absolute value.
void SpaceGrid::scrollContentsBy(int, int) { placeCards(); }

void SpaceGrid::placeCards() {
    if (!_make || _keys.isEmpty()) {
        qDeleteAll(_cards);
        _cards.clear();
        return;
    }
    const QSizeF cell = cellSize();
    const double rowH = cell.height() + kRowGap;
    const int top = verticalScrollBar()->value();
    const int firstRow = std::max(0, int(std::floor(top / rowH)));
    const int lastRow = int(std::floor((top + viewport()->height()) / rowH));
    const int first = firstRow * _columns;
    // lastRow can lie beyond the entries or in a partly filled row, so the index is capped at the
    // last entry.
    const int last = std::min(int(_keys.size()) - 1, (lastRow + 1) * _columns - 1);
    QSet<QString> shown;
    for (int i = first; i <= last; ++i) shown.insert(_keys[i]);
    for (auto it = _cards.begin(); it != _cards.end();) {
        if (!shown.contains(it.key())) {
            delete it.value();
            it = _cards.erase(it);
        } else {
            ++it;
        }
    }
    const QSize size = cell.toSize();
    for (int i = first; i <= last; ++i) {
        // A missing key gets a null slot here, filled just below. The maker must not change the
        // entries, as this reference points into the hash.
        QWidget*& card = _cards[_keys[i]];
        if (!card) {
            card = _make(i, viewport());
            ++_made;
            card->setFixedSize(size);
            card->show();
        } else if (card->size() != size) {
            card->setFixedSize(size);
        }
        const int r = i / _columns, c = i % _columns;
        card->move(int(std::lround(c * (cell.width() + kColumnGap))), int(std::lround(r * rowH - top)));
    }
}
