#pragma once
// Colour and stroke width of the selected layers, and the style snapshots the top tool bar's colour
// popup builds its undo record from. Static operations on the current board; nothing is recorded
// here (the callers record).
#include <QColor>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

#include "core/graphic/history/id_value_map.h"
#include "core/graphic/style/path_style.h"

class LayerData;
class LayerHistory;

class LayerStyleOperation {
public:
    LayerStyleOperation() = delete;

    // The colour of the current board's selection.
    static std::optional<QColor> getSelectedLayerColor();
    // Colours every selected layer; a shape without fill gets one when `shouldFillColor`.
    static void updatePathStyleColor(const QColor& color, bool shouldFillColor = true);
    // The same with 32-bit ARGB (the colour command's form; alpha is kept).
    static void updatePathStyleColor(quint32 argb, bool shouldFillColor = true) {
        updatePathStyleColor(QColor::fromRgba(argb), shouldFillColor);
    }
    // Sets the stroke width of a shape, or of the only shape of a folder; anything else stays.
    static void updatePathStyleStrokeWidth(double width, const std::shared_ptr<LayerData>& layer);
    // Copies of the path styles of every shape at or below `layer`, by id, in tree order.
    static IdValueMap<PathStyle> getLayerDataPathStyleMap(const LayerData& layer);
    // A PathStyleHistory or ColorHistory holding only the selection's current styles or colours
    // (deep copies); nullptr when there is no board or nothing to keep.
    static std::shared_ptr<LayerHistory> getSelectLayersColorOrPathStyleHistory(bool preferColors);
};
