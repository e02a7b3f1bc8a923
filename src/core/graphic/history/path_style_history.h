#pragma once
// Record of a fill and stroke change: each shape's style before and after (copies made when the
// record was built). Undo and redo give the shapes the stored styles back.
#include "core/graphic/history/id_value_map.h"
#include "core/graphic/history/layer_history.h"
#include "core/graphic/style/path_style.h"

class PathStyleHistory : public LayerHistory {
public:
    using StyleMap = IdValueMap<PathStyle>;

    explicit PathStyleHistory(StyleMap originStyles, StyleMap newStyles = {})
        : originStyles(std::move(originStyles)), newStyles(std::move(newStyles)) {}
    void undo(LayerProvider& provider) override;
    void redo(LayerProvider& provider) override;
    std::optional<Layers> looksChanged(const LayerProvider& provider) const override {
        return layersWithIds(originStyles, provider);
    }

    const StyleMap originStyles;
    const StyleMap newStyles;

private:
    static void apply(LayerProvider& provider, const StyleMap& styles);
};
