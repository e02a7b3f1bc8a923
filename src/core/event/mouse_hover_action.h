#pragma once
// The eight handles of the selection frame, in this order.
enum class MouseHoverAction { topLeft, topCenter, topRight, bottomLeft, bottomCenter, bottomRight, centerLeft, centerRight };
