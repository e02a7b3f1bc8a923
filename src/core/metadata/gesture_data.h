#pragma once
// A board's view state: the pending pan or zoom step, the pan positions, the pointers that are
// down and the ruler scale the rulers and grids draw from.
#include <QPointF>
#include <QSet>

#include "platform/matrix4.h"

class GestureData {
public:
    QPointF rulerOrigin{0, 0};
    double rulerStep = 100;
    double rulerScreenStep = 100;
    double panX = 0;
    double panY = 0;
    double focusX = 0;
    double focusY = 0;
    QPointF lastFocalPoint{0, 0};
    QSet<int> pointers;
    Matrix4 transform;

    bool isMultipleFinger() const { return pointers.size() > 1; }
};
