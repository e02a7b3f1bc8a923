#include "pages/canvas_design/layer_tool_bar/tool_row_scroll.h"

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
