#pragma once
// One canvas with its layers, selection and gesture state (the canvas engine fills this in).
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/provider/gesture_provider.h"
#include "core/provider/layer_provider.h"
#include "core/provider/select_provider.h"

class PaintingBoard {
public:
    explicit PaintingBoard(QWidget* context);
    virtual ~PaintingBoard() = default;
    PaintingBoard(const PaintingBoard&) = delete;
    PaintingBoard& operator=(const PaintingBoard&) = delete;

    // selectProvider.resetAll(), gestureProvider.dispose(), layerProvider.dispose().
    virtual void dispose();

    // Current bounds of the board's own layer (its width / 10808 is the zoom); absent while the
    // board has no board layer.
    virtual std::optional<QRectF> boardLayerBounds() const { return std::nullopt; }

    QPointer<QWidget> context;
    QString id;  // version-4 UUID, made at construction
    bool isCurrent = false;
    std::unique_ptr<LayerProvider> layerProvider = std::make_unique<LayerProvider>();
    std::unique_ptr<SelectProvider> selectProvider = std::make_unique<SelectProvider>();
    std::unique_ptr<GestureProvider> gestureProvider = std::make_unique<GestureProvider>();
};
