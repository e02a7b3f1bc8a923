#pragma once
#include <QPointF>

// A segment between two pointer positions (the rotate drag measures its angle).
struct LineBetweenPointers {
    QPointF start;
    QPointF end;
};
