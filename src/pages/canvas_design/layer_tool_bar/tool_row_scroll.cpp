/*
 * Follows the scroll bar of a tool row and keeps the row's end arrows in step with it. Each value
 * or range change of the attached bar leads to recompute(), which sorts the offset into left,
 * center or right and runs the `changed` callback. placeRowArrows() combines that position with
 * the overflow test and has the area keep room for the arrows shown. New room can change the range
 * and start the chain again from within; keepEnds() cuts repeats short by ignoring margins already
 * in place.
 */
#include "pages/canvas_design/layer_tool_bar/tool_row_scroll.h"

#include <QPainter>
#include <QScrollArea>
#include <algorithm>

void ToolRowScroll::attach(QScrollBar* bar) {
    if (_bar == bar) return;
    if (_bar) disconnect(_bar, nullptr, this, nullptr);
    _bar = bar;
    // A null bar only detaches: the last position stays and the callback does not run.
    if (!bar) return;
    connect(bar, &QScrollBar::valueChanged, this, [this] { recompute(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this] { recompute(); });
    recompute();
}

void ToolRowScroll::jumpLeft(int distance) {
    if (!_bar) return;
    _bar->setValue(std::max(_bar->value() - distance, _bar->minimum()));
    // When the value moved, valueChanged has already run the callback through recompute(), so it
    // must bear being run twice; at the end of the range this is the only run.
    if (_changed) _changed();
}

void ToolRowScroll::jumpRight(int distance) {
    if (!_bar) return;
    _bar->setValue(std::min(_bar->value() + distance, _bar->maximum()));
    if (_changed) _changed();
}

void ToolRowScroll::recompute() {
    if (_bar) {
        const int v = _bar->value();
        // The maximum is tested first, so an empty range of 0 to 0 counts as right. With a range
        // of 0 to 120, 0 is left, 60 is center and 120 is right.
        _position = v >= _bar->maximum()  ? ScrollPositionBar::right
                    : v > _bar->minimum() ? ScrollPositionBar::center
                                          : ScrollPositionBar::left;
    }
    if (_changed) _changed();
}

void ToolRowScroll::showThumb(bool flag) {
    _thumb = flag;
    if (_changed) _changed();
}

void ToolRowArea::keepEnds(int left, int right) {
    const QMargins now = viewportMargins();
    if (now.left() == left && now.right() == right) return;
    setViewportMargins(left, now.top(), right, now.bottom());
}

bool ToolRowArea::rowOverflows() const {
    // Measured against the whole area: room kept for an arrow must not keep that arrow shown.
    return widget() && widget()->width() > width();
}

void placeRowArrows(QWidget* left, QWidget* right, ToolRowArea* area, ScrollPositionBar at) {
    const bool overflows = area->rowOverflows();
    const bool showLeft = overflows && at != ScrollPositionBar::left;
    const bool showRight = overflows && at != ScrollPositionBar::right;
    left->setVisible(showLeft);
    right->setVisible(showRight);
    left->move(0, 0);
    right->move(std::max(0, area->width() - right->width()), 0);
    left->raise();
    right->raise();
    // Last: the new room changes the scroll range, which may place the arrows again from within.
    area->keepEnds(showLeft ? left->width() : 0, showRight ? right->width() : 0);
}

ToolRowArrow::ToolRowArrow(const QString& path, QSize box, std::function<void()> onClick, QWidget* parent,
                           QSize imageSize)
    : QWidget(parent), _image(path), _imageSize(imageSize), _onClick(std::move(onClick)) {
    setFixedSize(box);
    setCursor(Qt::PointingHandCursor);
}

void ToolRowArrow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (_imageSize.isEmpty()) {
        p.drawImage(rect(), _image);
        return;
    }
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF((width() - _imageSize.width()) / 2.0, (height() - _imageSize.height()) / 2.0,
                       _imageSize.width(), _imageSize.height()),
                _image);
}

void ToolRowArrow::mousePressEvent(QMouseEvent*) {
    if (_onClick) _onClick();
}
