#pragma once
// The all-materials page of the library tab: the filter panel on the left; on the right the strip
// of removable filter tags, the result count with the sort drop-down and the column toggle, and
// the grid of material cards that loads further pages when scrolled to its end. All lasting state
// is the MaterialNewAllController's; the page keeps its layout and the double-tap time.
#include <QAbstractScrollArea>
#include <QDateTime>
#include <QMap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "pages/material/material_new_controller.h"
#include "pages/material/material_scroll_item.h"
#include "platform/clock.h"

class MaterialNewAllController;
class QLabel;
class QPushButton;
class QScrollArea;
class QVariantAnimation;
class DropdownMenuButton;

// A removable tag: a pill with the title and the close glyph; reports its width after each layout.
class MaterialFilterTag : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 26;
    static constexpr int kAfter = 10;
    MaterialFilterTag(const QString& title, std::function<void()> onDelete, std::function<void(double)> onWidth,
                      QWidget* parent = nullptr);
    QRect closeRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QString _title;
    std::function<void()> _onDelete;
    std::function<void(double)> _onWidth;
};

// The tag strip: the tags in a horizontal scroll, with fade masks and arrows at both ends.
class MaterialTopTag : public QWidget {
    Q_OBJECT
public:
    static constexpr int kArrowStep = 50;
    static constexpr int kArrowMs = 250;
    explicit MaterialTopTag(MaterialNewAllController* controller, QWidget* parent = nullptr);
    void rebuild();
    QScrollArea* scroll() const { return _scroll; }
    QPushButton* leftArrow() const { return _left; }
    QPushButton* rightArrow() const { return _right; }
    QWidget* leftMask() const { return _leftMask; }
    QWidget* rightMask() const { return _rightMask; }
    QList<MaterialFilterTag*> tags() const { return _tags; }
    // Window width used for the arrows' rule.
    static double windowWidth();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void refreshArrows();
    void scrollBy(int dx);
    QPointer<MaterialNewAllController> _controller;
    QScrollArea* _scroll = nullptr;
    QList<MaterialFilterTag*> _tags;
    QPushButton* _left = nullptr;
    QPushButton* _right = nullptr;
    QWidget* _leftMask = nullptr;
    QWidget* _rightMask = nullptr;
    QVariantAnimation* _anim = nullptr;
};

// The grid: only the cards in view are widgets.
class MaterialGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr double kRatio = 0.8359375;
    static constexpr int kRowGap = 15;
    static constexpr int kColumnGap = 16;
    static constexpr int kSide = 66;
    using CardMaker = std::function<MaterialScrollItem*(int index, QWidget* parent)>;

    explicit MaterialGrid(QWidget* parent = nullptr);
    void setColumns(int columns);
    int columns() const { return _columns; }
    void setCards(const QList<MaterialListRecords>& list, bool joining, CardMaker make);
    void setJoining(bool joining);
    QSizeF cellSize() const;
    const QMap<int, MaterialScrollItem*>& cards() const { return _cards; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateRange();
    void placeCards();
    int _columns = 7;
    QList<MaterialListRecords> _list;
    bool _joining = false;
    CardMaker _make;
    QMap<int, MaterialScrollItem*> _cards;
};

class MaterialNewAllWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFilterWidth = 242;
    static constexpr int kSortWidth = 132;

    explicit MaterialNewAllWidget(QWidget* parent = nullptr);
    ~MaterialNewAllWidget() override;

    MaterialNewAllController* controller() const { return _controller; }
    // Columns for the window width `w`.
    static int columnCountFor(double w, bool moreColumns);
    int columnCount() const { return _columnCount; }
    double gridWidth() const { return _gridWidth; }
    void handleTap(const QString& id);

    QScrollArea* filterPanel() const { return _filters; }
    MaterialTopTag* topTag() const { return _topTag; }
    QLabel* totalLabel() const { return _total; }
    DropdownMenuButton* sortDropdown() const { return _sort; }
    QPushButton* columnToggle() const { return _toggle; }
    MaterialGrid* grid() const { return _grid; }
    QWidget* loadingView() const { return _loading; }
    QWidget* emptyView() const { return _empty; }

    // Seams.
    Clock clock = systemClock();
    MaterialDetailOpener detailOpener;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void rebuildFilters();
    void rebuildHeader();
    void rebuildGrid();
    void refreshGridArea();
    void relayout();

    QPointer<MaterialNewAllController> _controller;
    double _gridWidth = 1600;
    int _columnCount = 7;
    std::optional<QDateTime> _lastTapTime;
    bool _filtersDirty = false;
    QScrollArea* _filters = nullptr;
    QWidget* _main = nullptr;
    MaterialTopTag* _topTag = nullptr;
    QLabel* _total = nullptr;
    DropdownMenuButton* _sort = nullptr;
    QPushButton* _toggle = nullptr;
    MaterialGrid* _grid = nullptr;
    QWidget* _loading = nullptr;
    QWidget* _empty = nullptr;
};
