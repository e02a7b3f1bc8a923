#pragma once
// A board's pan and zoom gesture state (the canvas engine fills this in).
class GestureProvider {
public:
    virtual ~GestureProvider() = default;
    // Resets the gesture and forgets the pointer, pinch and pivot state.
    virtual void dispose() { disposed = true; }
    virtual void reset() {}

    bool disposed = false;
};
