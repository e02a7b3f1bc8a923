#pragma once
// Points through a layer matrix, for the geometry tests.
#include <QPointF>

#include "platform/matrix4.h"

namespace testutil {

inline QPointF map(const Matrix4& m, QPointF p) {
    double x, y;
    m.mapPoint(p.x(), p.y(), &x, &y);
    return {x, y};
}

}  // namespace testutil
