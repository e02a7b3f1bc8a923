#pragma once
// The selection frame: a rectangle around the selected layers with eight square handles, and a
// bubble with the size, position or angle while the user drags. The select tool asks it which
// handle or rotation zone lies under the pointer.
#include <map>
#include <vector>

#include "core/event/mouse_hover_action.h"
#include "core/graphic/layer/feature/nv_overlayer.h"

enum class MouseHoverMode;

class NVToolsOverlayer : public NVOverlayer {
public:
    NVToolsOverlayer() : NVOverlayer(QRectF()) {}

    // The path of each handle, moved with the frame.
    std::map<MouseHoverAction, Path> handlePaths;
    // The corners that can rotate.
    std::vector<MouseHoverAction> rotateActions{MouseHoverAction::topLeft, MouseHoverAction::topRight,
                                                MouseHoverAction::bottomLeft, MouseHoverAction::bottomRight};
    // The frame rectangle: the selection box enlarged to at least 60 x 60.
    QRectF bounds;

    // Builds the frame rectangle and its eight handles around the selection box.
    void create(const QRectF& selectionBounds);

    // The frame and handles with `style`, then the tooltip bubble.
    void paint(QPainter& canvas, const QSizeF& size,
               const std::optional<LayerOutlineStyle>& style = std::nullopt) override;
    void paintTooltip(QPainter& canvas, const QSizeF& size);
    void transform(const std::optional<Matrix4>& matrix, const std::optional<QPointF>& pivot = std::nullopt) override;
    // The union of the frame's and handles' boxes.
    std::optional<QRectF> boundingBox(bool ignoreVisible = true) const override;
    bool hitTest(const QPointF& point) const override;
    // The scale handle or rotation corner under the pointer; a scale zone wins over a rotation zone.
    MouseHoverMode hitTestForMouseHover(const QPointF& position) const;
    // How much further out the handle of a scale mode stands than on a frame that hugs the selection
    // box: the least size sets a small selection's handles off its edges. Zero for a large
    // selection, and for a mode of no handle.
    QPointF handleGap(MouseHoverMode mode) const;
    // A new, empty frame.
    LayerPtr copyWith(bool reserveId = false) const override;
    QString toString() const override;

    // The frame, then the handles in MouseHoverAction order.
    static constexpr double kHandleSide = 6;
    static constexpr double kMinSide = 60;
};
