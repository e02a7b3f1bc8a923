#pragma once
// One canvas with its layers, selection and gesture state (the canvas engine fills this in).
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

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

    QPointer<QWidget> context;
    QString id;  // version-4 UUID, made at construction
    bool isCurrent = false;
    std::unique_ptr<LayerProvider> layerProvider = std::make_unique<LayerProvider>();
    std::unique_ptr<SelectProvider> selectProvider = std::make_unique<SelectProvider>();
    std::unique_ptr<GestureProvider> gestureProvider = std::make_unique<GestureProvider>();
};
