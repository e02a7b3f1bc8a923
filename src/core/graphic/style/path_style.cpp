#include "core/graphic/style/path_style.h"

FillStyle FillStyle::copyWith() const {
    FillStyle copy = *this;
    copy.fillType = PathFillType::EvenOdd;
    return copy;
}

StrokeStyle StrokeStyle::copyWith() const {
    return *this;
}

PathStyle PathStyle::copyWith() const {
    PathStyle copy;
    if (fill)
        copy.fill = fill->copyWith();
    if (stroke)
        copy.stroke = stroke->copyWith();
    return copy;
}
