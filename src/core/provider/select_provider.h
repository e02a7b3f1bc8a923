#pragma once
// A board's selection (the canvas engine fills this in).

// What a click selects: the top-level layer, or the innermost path layer.
enum class SelectorTarget { folder, path };
enum class SelectorMode { single, multiple };

class SelectProvider {
public:
    virtual ~SelectProvider() = default;

    // Sets the target; with `reset` the selection is emptied too.
    virtual void setTarget(SelectorTarget t, bool reset = true) { target = t; }
    // Empties the selection, drops the frames, single mode, target folder.
    virtual void resetAll() {
        mode = SelectorMode::single;
        target = SelectorTarget::folder;
    }

    SelectorMode mode = SelectorMode::single;
    SelectorTarget target = SelectorTarget::folder;
};
