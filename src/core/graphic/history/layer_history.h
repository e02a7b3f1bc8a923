#pragma once
// The undo record: puts a board's layer tree back as it was before one change (`undo`) and makes
// the change again (`redo`). Records live on the stacks of the board's LayerProvider and never
// touch the stacks themselves.
class LayerProvider;

class LayerHistory {
public:
    virtual ~LayerHistory() = default;
    virtual void undo(LayerProvider& provider) = 0;
    virtual void redo(LayerProvider& provider) = 0;
};
