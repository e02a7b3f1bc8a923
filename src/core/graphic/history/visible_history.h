#pragma once
// Record of visibility changes: the layers with the visibility the change gave them. Undo gives
// each the opposite, redo the recorded one.
#include <memory>
#include <vector>

#include "core/graphic/history/layer_history.h"

struct VisibleHistoryEntity {
    std::shared_ptr<LayerData> layer;
    bool visible = true;
};

class VisibleHistory : public LayerHistory {
public:
    explicit VisibleHistory(std::vector<VisibleHistoryEntity> entities) : entities(std::move(entities)) {}
    void undo(LayerProvider& provider) override;
    void redo(LayerProvider& provider) override;
    std::optional<Layers> looksChanged(const LayerProvider&) const override {
        Layers out;
        for (const VisibleHistoryEntity& e : entities) {
            if (e.layer) out.push_back(e.layer);
        }
        return out;
    }

    const std::vector<VisibleHistoryEntity> entities;

private:
    void show(const LayerProvider& provider, bool undoing) const;
};
