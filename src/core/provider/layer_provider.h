#pragma once
// A board's layers in paint order with the undo and redo stacks (the canvas engine fills this in).
class LayerProvider {
public:
    virtual ~LayerProvider() = default;
    // Removes all layers and the undo and redo history.
    virtual void dispose() { disposed = true; }

    bool disposed = false;
};
