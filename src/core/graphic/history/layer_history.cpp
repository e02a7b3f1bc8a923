#include "core/graphic/history/layer_history.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_set>

#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/image_layer.h"
#include "core/graphic/layer/nv_text_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/provider/layer_provider.h"

bool LayerHistory::isDesignKind(const LayerData* layer) {
    if (!layer) return false;
    const std::type_info& t = typeid(*layer);
    return t == typeid(NVTextLayer) || t == typeid(FolderLayer) || t == typeid(GroupLayer) || t == typeid(ShapeLayer) ||
           t == typeid(TextLayer) || t == typeid(ImageLayer) || t == typeid(DrawShapeLayer) ||
           t == typeid(LineShapeLayer);
}

bool LayerHistory::isTopLevel(const LayerData& layer) { return layer.ancestorId == layer.id; }

LayerHistory::Layers LayerHistory::layersWithIds(const QStringList& ids, const LayerProvider& provider) {
    const LayerLookup find(provider);
    Layers out;
    out.reserve(std::size_t(ids.size()));
    for (const QString& id : ids) {
        if (LayerPtr layer = find(id)) out.push_back(std::move(layer));
    }
    return out;
}

void LayerHistory::followView(const LayerProvider& provider) {
    catchUp(provider);
    const std::optional<BoardView> now = provider.boardView();
    if (!now) return;
    const ViewChange change = ViewChange::between(view, now);
    if (!change.isNone()) mapHeld(change, nullptr, provider);
    view = now;
}

void LayerHistory::catchUp(const LayerProvider& provider) {
    // Nudges are moves, which commute: those of one selection are taken as one, by their sum, so
    // that going back and forth between a few selections costs a pass over what is held for each.
    struct Selection {
        const Nudge* nudge;
        QPointF by;
    };
    std::vector<Selection> selections;
    for (; nudgesSeen < provider.nudgeCount(); ++nudgesSeen) {
        const Nudge& nudge = provider.nudgeAt(nudgesSeen);
        const QPointF by = nudge.by * ViewChange::between(nudge.view, view).factor;
        const auto same = std::find_if(selections.begin(), selections.end(),
                                       [&](const Selection& s) { return s.nudge->sameLayers(nudge); });
        if (same != selections.end()) same->by += by;
        else selections.push_back({&nudge, by});
    }
    for (const Selection& s : selections) {
        mapHeld(ViewChange{{}, s.by}, &s.nudge->ids, provider);
        nudged(*s.nudge, s.by);
    }
}

namespace {
void collectTree(const LayerData& layer, std::unordered_set<const LayerData*>& into) {
    into.insert(&layer);
    for (const LayerPtr& child : layer.children) {
        if (child) collectTree(*child, into);
    }
}
}  // namespace

void LayerHistory::mapLayersOutOfTree(const LayerList& held, const ViewChange& change, Only only,
                                      const LayerProvider& provider) {
    if (only) return;
    std::unordered_set<const LayerData*> inTree;
    for (const LayerPtr& l : provider.layers) {
        if (l) collectTree(*l, inTree);
    }
    // What lies below a held layer out of the tree moves with it.
    std::unordered_set<const LayerData*> carried;
    for (const LayerPtr& l : held) {
        if (!l || inTree.contains(l.get())) continue;
        for (const LayerPtr& child : l->children) {
            if (child) collectTree(*child, carried);
        }
    }
    const Matrix4 m = change.matrix();
    std::unordered_set<const LayerData*> moved;
    for (const LayerPtr& l : held) {
        if (!l || inTree.contains(l.get()) || carried.contains(l.get()) || !moved.insert(l.get()).second) continue;
        l->transform(m);
    }
}
