#pragma once
// A vertical list whose rows can be dragged to a new place. Rows are widgets the caller builds,
// each with a key; a rebuild with the same keys keeps the row widgets. A row whose height is given
// gets its widget only once it comes within a screen of the view (or is asked for), so that a list
// of tens of thousands of rows costs what is on screen. Pressing a row and moving
// starts the drag at once; the lifted row rises to elevation 6 (ease-in-out, 200 ms) and the list
// scrolls by itself near its edges. A drop at another place reports onMoveRow(old, new), where
// `new` is the gap of the drop counted before the row is taken out (gap k lies directly above row
// k); a drop in its own place reports nothing. The list does not reorder itself: the owner moves
// its data and rebuilds.
#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <vector>

class QGraphicsDropShadowEffect;
class TickerAnimation;

struct ReorderableRow {
    QString key;                               // required, unique in the list
    std::function<QWidget*()> create;          // called only for a key the list does not hold
    std::function<void(QWidget*)> update = {}; // optional: refreshes a kept row widget
    int height = 0;                            // optional: the row's height, known before its widget
};

class CustomReorderAbleListView : public QScrollArea {
    Q_OBJECT
public:
    using RowBuilder = std::function<ReorderableRow(int index)>;
    using MoveRow = std::function<void(int oldIndex, int newIndex)>;

    CustomReorderAbleListView(int rowCount, RowBuilder buildRow, MoveRow onMoveRow, QWidget* parent = nullptr);
    ~CustomReorderAbleListView() override;

    // Builds the rows again (the owner's data changed). A row without a key, or a key used twice,
    // is a programming error: logged, nothing changes, false.
    bool setRows(int rowCount, RowBuilder buildRow);
    bool rebuild(int rowCount) { return setRows(rowCount, _buildRow); }

    int rowCount() const { return int(_rows.size()); }
    // The row's widget, made now if it was not yet.
    QWidget* rowWidget(int index) const;
    // The row's widget if it was made, else null.
    QWidget* madeRowWidget(int index) const;
    QString rowKey(int index) const;
    QWidget* content() const { return _content; }

    bool isDragging() const { return _drag.active; }
    int dragIndex() const { return _drag.active ? _drag.index : -1; }
    // The gap the dragged row would drop into, counted before the row is taken out.
    int dropGap() const { return _drag.active ? _drag.gap : -1; }
    double elevation() const;

    static constexpr double kAutoScrollVelocityScalar = 50;
    static constexpr int kElevationMs = 200;
    static constexpr double kMaxElevation = 6;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    struct Row {
        QString key;
        QWidget* widget = nullptr;
        int height = 0;
        // Makes the widget of a row that has none yet.
        std::function<QWidget*()> create;
    };
    struct Drag {
        bool pressed = false;
        bool active = false;
        int index = -1;
        int gap = -1;
        QPoint pressPos;       // viewport coordinates
        int grabOffset = 0;    // pointer y minus the row's top, content coordinates
        QPoint pointer;        // viewport coordinates
    };

    QWidget* makeRowWidget(int index);
    void layoutRows();
    void placeRows();
    void showRowsInView();
    int rowAtContentY(int y) const;
    void startDrag();
    void moveDrag(const QPoint& viewportPos);
    void endDrag();
    void onFrame();
    void setElevation(double t);

    RowBuilder _buildRow;
    MoveRow _onMoveRow;
    QWidget* _content;
    std::vector<Row> _rows;
    std::vector<int> _tops;  // prefix sums, size rows + 1
    QHash<QString, QWidget*> _byKey;
    std::vector<int> _placed;  // current y of each row widget
    Drag _drag;
    TickerAnimation* _lift;
    QPointer<QGraphicsDropShadowEffect> _shadow;
    bool _tickerHeld = false;
    qint64 _lastFrameMs = -1;
    double _scrollCarry = 0;
};
