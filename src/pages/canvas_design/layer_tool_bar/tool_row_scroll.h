#pragma once
// The scroll state of a tool bar's row: where its offset stands (for the end arrows) and whether
// its thin thumb shows. The arrows jump by a distance within the range; `changed` runs after each
// change so the bar refreshes. Also the row's scrolling area and its end arrows.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <functional>

// Where the row's scroll offset stands.
enum class ScrollPositionBar { left, center, right };

class ToolRowScroll : public QObject {
public:
    explicit ToolRowScroll(std::function<void()> changed, QObject* parent = nullptr)
        : QObject(parent), _changed(std::move(changed)) {}

    void attach(QScrollBar* bar);
    QScrollBar* bar() const { return _bar; }
    ScrollPositionBar position() const { return _position; }
    bool thumbShown() const { return _thumb; }
    void jumpLeft(int distance);
    void jumpRight(int distance);
    void recompute();
    void showThumb(bool flag);

private:
    std::function<void()> _changed;
    QPointer<QScrollBar> _bar;
    ScrollPositionBar _position = ScrollPositionBar::left;
    bool _thumb = false;
};

// The scrolling part of a tool row. An arrow stands in room kept free beside the viewport, never
// over the row: a control at the edge is cut by the viewport rather than hidden under the arrow.
class ToolRowArea : public QScrollArea {
public:
    // The row is moved by its arrows, a drag or the wheel; it takes no focus, so that a click on
    // it leaves the keys to the canvas shortcuts (its arrow keys would scroll it as well).
    explicit ToolRowArea(QWidget* parent = nullptr) : QScrollArea(parent) { setFocusPolicy(Qt::NoFocus); }
    // Keeps `left` and `right` pixels free at the ends; the same room again changes nothing.
    void keepEnds(int left, int right);
    // Whether the row is wider than the area, whatever room the arrows take now.
    bool rowOverflows() const;
};

// Shows the arrow at each end of `area` behind which the row goes on (none when the row fits,
// whatever the language or the window's width) and keeps the room of each shown arrow free.
void placeRowArrows(QWidget* left, QWidget* right, ToolRowArea* area, ScrollPositionBar at);

// An arrow over an end of a tool row: the picture filling the box, or at `imageSize` centred on a
// white box; a press scrolls the row.
class ToolRowArrow : public QWidget {
public:
    ToolRowArrow(const QString& path, QSize box, std::function<void()> onClick, QWidget* parent,
                 QSize imageSize = {});

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QImage _image;
    QSize _imageSize;
    std::function<void()> _onClick;
};
