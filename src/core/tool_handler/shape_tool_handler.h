#pragma once
// Tool handler: draws a basic shape or a line by dragging from the press point. The release keeps
// it, or discards it (with its creation record) when it is below 10 on both sides, and returns to
// the select tool.
#include "core/tool_handler/layer_handler.h"

class DrawShapeSession;
class PaintingBoard;

class ShapeToolHandler : public LayerHandler {
public:
    // A shape smaller than this on both sides is discarded at the release.
    static constexpr double kMinimumSide = 10;

    void onPointerDown(const PointerEvent& event) override;
    void onPointerMove(const PointerEvent& event) override;
    void onPointerUp(const PointerEvent& event) override;

private:
    // Selects the inserted template and makes it 1 x 1 with its top-left on the press.
    static void placeTemplate(PaintingBoard& board, const LayerPtr& layer, const QPointF& press);
    static void release(PaintingBoard& board);
};
