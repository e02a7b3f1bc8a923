#pragma once
// A board's pan and zoom gesture state (the canvas engine fills this in).
#include <QPointF>
#include <memory>

// The board's view state that the rulers and grids draw from.
class GestureData {
public:
    // Where the rulers' zero lies on screen (the board's top-left when last computed).
    QPointF rulerOrigin;
    // The ruler's tick step in board units.
    double rulerStep = 100;
    // The same step on screen: canvas pixels between two major ruler marks.
    double rulerScreenStep = 100;
};

class GestureProvider {
public:
    virtual ~GestureProvider() = default;
    // Resets the gesture and forgets the pointer, pinch and pivot state.
    virtual void dispose() { disposed = true; }
    virtual void reset() {}

    std::shared_ptr<GestureData> gestureData = std::make_shared<GestureData>();
    bool disposed = false;
};
