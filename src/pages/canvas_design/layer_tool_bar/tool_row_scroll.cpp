#include "pages/canvas_design/layer_tool_bar/tool_row_scroll.h"

#include <QPainter>
#include <QScrollArea>
#include <algorithm>

void ToolRowScroll::attach(QScrollBar* bar) {
    if (_bar == bar) return;
    if (_bar) disconnect(_bar, nullptr, this, nullptr);
    _bar = bar;
    if (!bar) return;
    connect(bar, &QScrollBar::valueChanged, this, [this] { recompute(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this] { recompute(); });
    recompute();
}

void ToolRowScroll::jumpLeft(int distance) {
    if (!_bar) return;
    _bar->setValue(std::max(_bar->value() - distance, _bar->minimum()));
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

void placeRowArrows(QWidget* left, QWidget* right, QScrollArea* area, ScrollPositionBar at) {
    const QScrollBar* bar = area->horizontalScrollBar();
    const bool overflows = bar->maximum() > bar->minimum();
    left->setVisible(overflows && at != ScrollPositionBar::left);
    right->setVisible(overflows && at != ScrollPositionBar::right);
    left->move(0, 0);
    right->move(std::max(0, area->width() - right->width()), 0);
    left->raise();
    right->raise();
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
