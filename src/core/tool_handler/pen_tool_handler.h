#pragma once
// Tool handler: draws a path of straight and curved segments by clicks. A click places an anchor
// point, a drag bends the incoming segment, a click near the first point closes the path and a
// secondary click finishes it open; then the select tool returns. Mouse only.
#include "core/tool_handler/layer_handler.h"

class PenToolSession;
class PaintingBoard;

class PenToolHandler : public LayerHandler {
public:
    // A primary press closer than this to the first point closes the path.
    static constexpr double kCloseDistance = 4;

    void onPointerDown(const PointerEvent& event) override;
    void onPointerMove(const PointerEvent& event) override;
    void onPointerUp(const PointerEvent& event) override;
    void onPointerHover(const PointerEvent& event) override;

private:
    // The path layer takes the drawn path and the preview layer the overlay.
    static void render(PenToolSession& pen);
    // Ends the path (closed or open): the preview and the rubber band go, a path without area is
    // discarded with its creation record, and the select tool returns.
    static void finish(PaintingBoard& board, PenToolSession& pen, const QPointF& position, bool close);
};
