#include "core/graphic/history/visible_history.h"

#include "core/graphic/layer/layer_data.h"

void VisibleHistory::undo(LayerProvider&) {
    for (const VisibleHistoryEntity& e : entities) {
        if (e.layer) e.layer->setVisible(!e.visible);
    }
}

void VisibleHistory::redo(LayerProvider&) {
    for (const VisibleHistoryEntity& e : entities) {
        if (e.layer) e.layer->setVisible(e.visible);
    }
}
