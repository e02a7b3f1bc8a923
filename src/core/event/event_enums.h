#pragma once
// The enumerations that command and notification events carry. Where a value's position is used
// (by the operations that select by index), the order below is that position.

// `zoomIn` (first) makes the design smaller by one step, `zoomOut` makes it larger.
enum class ZoomAction { zoomIn, zoomOut };

// `scroll` pans the view, `zoom` zooms it.
enum class MouseWheelAction { scroll, zoom };

// Arrow-key nudges: up (0, -d), down (0, +d), left (-d, 0), right (+d, 0); y grows downwards.
enum class TranslateAction { up, down, left, right };

// The button part of a shortcut.
enum class MouseButton { none, primary, secondary, middle, back, forward, wheel };

// Boolean, split, segmentation and crossover-removal operations, selected by position (0 to 7).
// `union` and `xor` are C++ keywords, hence the trailing underscore.
enum class NVLayerBoolean { union_, intersect, xor_, difference, reverseDifference, segmentation, split, removeCrossover };

// Z-order changes, selected by position.
enum class NVLayerArrange { arrangeTop, arrangeBottom, arrangeUp, arrangeDown };

// `horizontal` flips left to right, `vertical` top to bottom.
enum class NVLayerMirror { horizontal, vertical };

enum class NVLayerAlignment { left, right, top, bottom, horizontalCenter, verticalCenter };

// What the layer tree panel must do, selected by position (0 to 7).
enum class LayerTreeOperation { update, refresh, clearCaches, clearSingleCache, deleteMultiple, deleteSingle, group, ungroup };

// The text sub bar's controls, for its log lines and the alignment menu.
enum class TextLayerToolBarAction { size, spacing, lineSpacing, alignLeft, alignCenter, alignRight };

// The actions of the top tool bar. `bool` is a C++ keyword, hence the trailing underscore.
enum class LayerToolBarAction {
    create,
    save,
    undo,
    redo,
    selectAll,
    selectMove,
    editPoint,
    viewMode,
    color,
    offset,
    mirror,
    align,
    arrange,
    bool_,
    size,
    rotate,
    location,
};

// The tools of the left tool bar.
enum class LeftToolBarAction { drawShapes, insertShapes, text, pen, upload, ai };
