#pragma once
// Shared bits of the kit's custom-painted buttons.
#include <QFont>
#include <algorithm>
#include <QPainter>

namespace ButtonPaint {
// Opacity of a button's content while it is pressed.
inline constexpr double kPressedOpacity = 0.5;
// A corner radius no larger than half the box: "fully rounded" boxes become pills.
inline double pillRadius(const QRectF& box, double radius) {
    return std::min({radius, box.height() / 2, box.width() / 2});
}
// The default text style of the current language at a pixel size and weight.
QFont textFont(double pixelSize, int weight = 400);
}  // namespace ButtonPaint
