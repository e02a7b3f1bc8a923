#pragma once
#include <QString>

// Base of the canvas tool handlers: turns pointer events of the current session into edits of the
// current board (the canvas engine fills this in).
class LayerHandler {
public:
    LayerHandler() = default;
    virtual ~LayerHandler() = default;
    LayerHandler(const LayerHandler&) = delete;
    LayerHandler& operator=(const LayerHandler&) = delete;

    // The selection frame's size text ("W:… in  H:… in"); "" without a current board or without
    // selected layers (the select tool computes it from the board's selection).
    static QString overLayerTooltip() { return QString(); }
};
