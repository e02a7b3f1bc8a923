#pragma once
// The pen tool's drawing state, held by the pen session.
#include <QList>
#include <QPointF>

enum class DrawToolType { pen };
enum class DrawToolStatus { none, start, next, move, end };

struct DrawToolState {
    DrawToolType toolType = DrawToolType::pen;
    DrawToolStatus toolStatus = DrawToolStatus::none;
    QList<QList<QPointF>> segments;  // the finished segments, each by its points
    QList<QPointF> points;           // the recent points
};
