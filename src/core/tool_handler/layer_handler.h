#pragma once
// Base of the canvas tool handlers: turns pointer events of the current session into edits of the
// current board (the canvas engine fills this in).
class LayerHandler {
public:
    LayerHandler() = default;
    virtual ~LayerHandler() = default;
    LayerHandler(const LayerHandler&) = delete;
    LayerHandler& operator=(const LayerHandler&) = delete;
};
