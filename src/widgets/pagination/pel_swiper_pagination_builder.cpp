/*
 * Draws a row of page dots in which the current page is a wider pill. build stores the count and
 * current index and asks for a new layout and repaint; sizeHint and dotRect then derive the same
 * row width from them, so a change to one formula must be made in both.
 */
#include "widgets/pagination/pel_swiper_pagination_builder.h"

#include <QPainter>
#include <cmath>

#include "foundation/log/log.h"

PelSwiperPaginationBuilder::PelSwiperPaginationBuilder(QWidget* parent) : PelSwiperPaginationBuilder(parent, Colors{}) {}

PelSwiperPaginationBuilder::PelSwiperPaginationBuilder(QWidget* parent, Colors colors)
    : QWidget(parent), _colors(std::move(colors)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PelSwiperPaginationBuilder::build(int count, int current) {
    if (count > 20)
        Log::d(this, QStringLiteral("%1 pages: a numeric page indicator suits more than 20 pages better than dots")
                         .arg(count));
    _count = std::max(0, count);
    // Kept unclamped: an index outside the row simply means no dot is widened.
    _current = current;
    updateGeometry();
    update();
}

QSize PelSwiperPaginationBuilder::sizeHint() const {
    const double w = _count * (kSize + 2 * kSpace) + (_current >= 0 && _current < _count ? kActiveWidth - kSize : 0);
    return {int(std::ceil(w)) + 30, int(kSize)};
}

QRectF PelSwiperPaginationBuilder::dotRect(int i) const {
    const bool hasActive = _current >= 0 && _current < _count;
    const double rowWidth = _count * (kSize + 2 * kSpace) + (hasActive ? kActiveWidth - kSize : 0);
    // A centred row 15 in from the left and right edges, on the bottom edge.
    const double areaLeft = 15, areaWidth = std::max(0.0, width() - 30.0);
    // A row wider than the area gives a negative remainder and overflows equally on both sides.
    double x = areaLeft + (areaWidth - rowWidth) / 2;
    // With current 1, dot 2 starts after one normal dot, one wide dot and two double gaps.
    for (int k = 0; k < i; ++k) x += (k == _current ? kActiveWidth : kSize) + 2 * kSpace;
    return {x + kSpace, height() - kSize, i == _current ? kActiveWidth : kSize, kSize};
}

void PelSwiperPaginationBuilder::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < _count; ++i) {
        const QRectF r = dotRect(i);
        p.setBrush(i == _current ? _colors.activeColor : _colors.color);
        // The pill is clipped with radius 10, which its 8 height turns into round ends.
        p.drawRoundedRect(r, kSize / 2, kSize / 2);
    }
}
