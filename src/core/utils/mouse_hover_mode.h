#pragma once
// What the pointer is over on the selection frame: nothing, one of the eight scale handles or one
// of the four corner rotate zones.
enum class MouseHoverMode {
    none,
    scaleTopLeft,
    scaleTopCenter,
    scaleTopRight,
    scaleCenterLeft,
    scaleCenterRight,
    scaleBottomLeft,
    scaleBottomCenter,
    scaleBottomRight,
    rotateTopLeft,
    rotateTopRight,
    rotateBottomLeft,
    rotateBottomRight,
};
