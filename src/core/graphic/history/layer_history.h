#pragma once
// The undo record: puts a board's layer tree back as it was before one change (`undo`) and makes
// the change again (`redo`). Records live on the stacks of the board's LayerProvider and never
// touch the stacks themselves.
#include <QString>
#include <memory>
#include <stdexcept>

class LayerData;
class LayerProvider;

// Thrown by an undo or redo that the layers refused (an outline that would leave float) after it
// put back what it had changed: the record stays on its stack and the user is told why.
class HistoryRefused : public std::runtime_error {
public:
    // `messageKey`: the translation key of what the user is told.
    explicit HistoryRefused(QString messageKey) : std::runtime_error("history refused"), messageKey(std::move(messageKey)) {}
    QString messageKey;
};

class LayerHistory {
public:
    virtual ~LayerHistory() = default;
    // Both may throw HistoryRefused, having changed nothing.
    virtual void undo(LayerProvider& provider) = 0;
    virtual void redo(LayerProvider& provider) = 0;
    // Whether undo (redo) can make its whole change on the provider's current tree. A record that
    // cannot is dropped by the provider rather than half applied and moved to the other stack.
    virtual bool canUndo(const LayerProvider& provider) const { return true; }
    virtual bool canRedo(const LayerProvider& provider) const { return true; }

    // The exact class is one of the eight kinds a design is made of (folder, group, text
    // container, shape, text, image, drawn shape, line); helper shapes, feature layers and
    // overlays are not.
    static bool isDesignKind(const LayerData* layer);
    static bool isDesignKind(const std::shared_ptr<LayerData>& layer) { return isDesignKind(layer.get()); }
    // Top-level: the ancestor id is the layer's own id.
    static bool isTopLevel(const LayerData& layer);
};
