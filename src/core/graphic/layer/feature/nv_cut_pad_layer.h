#pragma once
// Base of the mat layers (mat, work area, print marks, pre-print border, grid lines): kept when a
// board's design is cleared.
#include "core/graphic/layer/feature/feature_layer.h"

class NVCutPadLayer : public FeatureLayer {
public:
    using FeatureLayer::FeatureLayer;
    QString toString() const override { return QStringLiteral("Instance of 'NVCutPadLayer'"); }
};
