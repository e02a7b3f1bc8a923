#pragma once
// The selection frame: a rectangle around the selected layers (each side the selection's + 2, at
// least 60) with eight square handles on its corners and edge centres.
#include <map>

#include "core/event/mouse_hover_action.h"
#include "core/graphic/layer/feature/nv_overlayer.h"

class NVToolsOverlayer : public NVOverlayer {
public:
    NVToolsOverlayer() : NVOverlayer(QRectF()) {}

    // The path of each handle as `create` made it.
    std::map<MouseHoverAction, Path> handlePaths;
    // The frame rectangle.
    QRectF bounds;

    // Builds the frame rectangle (first child) and its eight handles around the selection box.
    void create(const QRectF& selectionBounds);
    bool hitTest(const QPointF& point) const override;
    LayerPtr copyWith(bool reserveId = false) const override;
    QString toString() const override { return QStringLiteral("Instance of 'NVToolsOverlayer'"); }

    static constexpr double kHandleSide = 6;
    static constexpr double kMinSide = 60;
};
