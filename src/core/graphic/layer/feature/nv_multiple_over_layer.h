#pragma once
// The marquee: the rectangle the user drags on empty canvas to select several layers. The select
// tool replaces it at every pointer move.
#include "core/graphic/layer/feature/nv_overlayer.h"
#include "core/graphic/style/path_style.h"
#include "platform/path/path.h"

class NVMultipleOverLayer : public NVOverlayer {
public:
    NVMultipleOverLayer(Path marqueePath, PathStyle marqueeStyle)
        : NVOverlayer(marqueePath.tightBounds()), marqueePath(std::move(marqueePath)),
          marqueeStyle(std::move(marqueeStyle)) {}

    Path marqueePath;
    PathStyle marqueeStyle;

    // Fill, then stroke, from the marquee's own style; `style` is not used.
    void paint(QPainter& canvas, const QSizeF& size,
               const std::optional<LayerOutlineStyle>& style = std::nullopt) override;
    QString toString() const override { return QStringLiteral("Instance of 'NVMultipleOverLayer'"); }
};
