#pragma once
// The table from the select tool's hover mode to a mouse cursor and a frame action.
#include <QCursor>
#include <map>
#include <optional>

// What is under the pointer on the selection frame.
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

// What a press on the selection frame does.
enum class SelectorAction { scale, rotate, del, copy };

class MouseCursorConfig {
public:
    // Starts with an empty table; `_initMouseHoverTable` fills it.
    MouseCursorConfig() = default;

    // Fills the table: system resize cursors for the scale handles, the rotate image for the rotate
    // zones (when the image asset is there), nothing for none.
    void _initMouseHoverTable();

    static std::optional<SelectorAction> getSelectorAction(MouseHoverMode mode);
    std::optional<QCursor> cursorFor(MouseHoverMode mode) const;

    std::map<MouseHoverMode, QCursor> table;
};
