#pragma once
// The enumerations that command and notification events carry. Where a value's position is used
// (by the operations that select by index), the order below is that position.

// `zoomIn` (first) makes the design smaller by one step, `zoomOut` makes it larger.
enum class ZoomAction { zoomIn, zoomOut };

// What the layer tree panel must do, selected by position (0 to 7).
enum class LayerTreeOperation { update, refresh, clearCaches, clearSingleCache, deleteMultiple, deleteSingle, group, ungroup };
