#pragma once
// Record of a colour change: each layer's colour before and after. Undo and redo recolour the
// fill and stroke the layers have (no fill is added) and ask the layer tree to clear their caches.
#include <QColor>

#include "core/graphic/history/id_value_map.h"
#include "core/graphic/history/layer_history.h"

class ColorHistory : public LayerHistory {
public:
    using ColorMap = IdValueMap<QColor>;

    explicit ColorHistory(ColorMap originColors, ColorMap newColors = {})
        : originColors(std::move(originColors)), newColors(std::move(newColors)) {}
    void undo(LayerProvider& provider) override;
    void redo(LayerProvider& provider) override;
    std::optional<Layers> looksChanged(const LayerProvider& provider) const override {
        return layersWithIds(originColors, provider);
    }

    const ColorMap originColors;
    const ColorMap newColors;

private:
    static void apply(LayerProvider& provider, const ColorMap& colors);
};
