#include "core/graphic/history/visible_history.h"

#include "core/graphic/layer/layer_data.h"
#include "core/provider/layer_provider.h"

void VisibleHistory::undo(LayerProvider& provider) { show(provider, true); }

void VisibleHistory::redo(LayerProvider& provider) { show(provider, false); }

void VisibleHistory::show(const LayerProvider& provider, bool undoing) const {
    // The layer standing with the id (a group that took over a folder's), else the one held.
    const LayerLookup find(provider);
    for (const VisibleHistoryEntity& e : entities) {
        if (!e.layer) continue;
        const LayerPtr standing = find(e.layer->id);
        (standing ? standing : e.layer)->setVisible(undoing ? !e.visible : e.visible);
    }
}
