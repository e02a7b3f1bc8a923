#pragma once
// Small building blocks of screens.
#include <functional>

class QWidget;

namespace WidgetUtil {
// An empty box of that size, used as a gap.
QWidget* spaceWidget(double width = 0, double height = 0, QWidget* parent = nullptr);
// The hint shown where no machine is connected: "Unable to connect? More information", the second
// part a link that runs `onTap`.
QWidget* notConnectDeviceGuideWidget(std::function<void()> onTap, QWidget* parent = nullptr);
// The soft shadow under the kit's white cards (black 10 %, 4 down, blur 10).
void applyCardShadow(QWidget* card);
}  // namespace WidgetUtil
