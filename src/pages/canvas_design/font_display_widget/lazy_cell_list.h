#pragma once
// A vertical list of rows of one height whose cells are built only while they are in view: a
// thousand fonts cost as many cells as fit in the panel.
#include <QWidget>
#include <functional>
#include <map>

class QScrollBar;

class LazyCellList : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(int index, QWidget* parent)>;
    // `refresh` brings a built cell up to date without rebuilding it (may be empty).
    LazyCellList(int rowHeight, Builder build, std::function<void(QWidget*, int)> refresh, QWidget* parent = nullptr);

    // A new row count: every cell is built anew.
    void setCount(int count);
    // The same rows with new state: built cells are refreshed in place.
    void refreshCells();
    int count() const { return _count; }
    int rowHeight() const { return _rowHeight; }
    QScrollBar* scrollBar() const { return _bar; }
    // The cell of row `index` when it is built, else nullptr.
    QWidget* cellAt(int index) const;
    int builtCount() const { return int(_cells.size()); }
    // Scrolls so that row `index` is at the top (as far as the list allows).
    void scrollToRow(int index);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void layoutCells();
    int _rowHeight;
    Builder _build;
    std::function<void(QWidget*, int)> _refresh;
    int _count = 0;
    QWidget* _viewport;
    QScrollBar* _bar;
    std::map<int, QWidget*> _cells;
};
