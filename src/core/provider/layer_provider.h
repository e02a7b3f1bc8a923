#pragma once
// A board's layers in paint order with the undo and redo stacks (the canvas engine fills this in).
#include <QString>
#include <memory>

class LayerData;

class LayerProvider {
public:
    virtual ~LayerProvider() = default;
    // Removes all layers and the undo and redo history.
    virtual void dispose() { disposed = true; }
    // The first top-level layer (searched through its containers) with that id; none here, as
    // this store holds no layers yet.
    virtual std::shared_ptr<LayerData> getLayerDataById(const QString& id) const { return nullptr; }

    bool disposed = false;
};
