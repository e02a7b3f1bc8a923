#include "core/graphic/history/layer_history.h"

#include <algorithm>
#include <functional>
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

void InnerNudges::add(const Nudge& nudge, const QPointF& by, const QHash<QString, QSet<QString>>* members) {
    if (members) {
        // Moves::giveBack asks only for the containers and what stood below them.
        bool concerns = false;
        for (auto held = members->begin(); held != members->end() && !concerns; ++held)
            concerns = nudge.ids.contains(held.key()) || held->intersects(nudge.ids);
        if (!concerns) return;
    }
    for (Entry& e : _entries) {
        if (e.selection == nudge.selection && e.ids == nudge.ids) {
            e.by += by;
            return;
        }
    }
    _entries.push_back({nudge.ids, nudge.selection, by});
}

void InnerNudges::scale(double factor) {
    for (Entry& e : _entries) e.by *= factor;
}

namespace {
// Past this many selections, a layer's nudges are summed once for all rather than asked of each.
constexpr std::size_t kAskEachSelection = 8;
}  // namespace

InnerNudges::Moves::Moves(const std::vector<Entry>& entries) : _entries(entries) {
    if (entries.size() <= kAskEachSelection) return;
    for (const Entry& e : entries) {
        for (const QString& id : e.ids) _byId[id] += e.by;
    }
}

QPointF InnerNudges::Moves::of(const QString& id) const {
    if (_entries.size() > kAskEachSelection) return _byId.value(id);
    QPointF by;
    for (const Entry& e : _entries) {
        if (e.ids.contains(id)) by += e.by;
    }
    return by;
}

void InnerNudges::Moves::giveBack(LayerData& layer, const Matrix4& linear, const QString* apartFrom) const {
    if (_entries.empty()) return;
    const auto keepApart = [&](LayerData& l, const QPointF& apart) {
        if (apart.isNull()) return;
        double x = 0, y = 0;
        linear.mapPoint(apart.x(), apart.y(), &x, &y);
        l.transform(Matrix4::translation(apart.x() - x, apart.y() - y));
    };
    // Down the tree, each takes its own less its container's.
    const std::function<void(const LayerData&, const QPointF&)> keep = [&](const LayerData& parent,
                                                                          const QPointF& parentBy) {
        for (const LayerPtr& child : parent.children) {
            if (!child) continue;
            const QPointF by = of(child->id);
            keepApart(*child, by - parentBy);
            keep(*child, by);
        }
    };
    const QPointF own = of(layer.id);
    if (apartFrom) keepApart(layer, own - of(*apartFrom));
    keep(layer, own);
}

HeldTree::HeldTree(LayerPtr layer) : _layer(std::move(layer)) {
    const std::function<void(const LayerPtr&)> take = [&](const LayerPtr& l) {
        if (!l || l->children.empty()) return;
        _lists.emplace_back(l, l->children);
        for (const LayerPtr& c : l->children) take(c);
    };
    take(_layer);
}

void HeldTree::gather(LayerProvider& provider, const std::vector<HeldTree*>& trees) {
    // The ids each tree held and its containers, for the trees that held anything: a leaf is its
    // own object wherever it stands.
    QHash<QString, HeldTree*> owner;
    QHash<const LayerData*, HeldTree*> heldContainer;
    for (HeldTree* t : trees) {
        if (!t || t->_lists.empty()) continue;
        owner.insert(t->_layer->id, t);
        for (const auto& [container, children] : t->_lists) {
            heldContainer.insert(container.get(), t);
            for (const LayerPtr& c : children) owner.insert(c->id, t);
        }
    }
    if (owner.isEmpty()) return;
    // Where the ids stand now. A tree stands at the place of the outermost of its ids around the
    // one with its own id (what stands there may hold it, in another shape than it held); its other
    // ids leave where they stand, and the strangers that stand in any of them step out to its place.
    struct Standing {
        LayerPtr layer;
        LayerList* in = nullptr;
        LayerData* parent = nullptr;
    };
    struct Stranger {
        HeldTree* tree;
        LayerPtr layer;
        LayerData* in;
    };
    QHash<HeldTree*, Standing> places;
    QHash<HeldTree*, Standing> outermost;
    QHash<HeldTree*, int> depth;
    QHash<LayerList*, QSet<const LayerData*>> leaving;
    std::vector<Stranger> strangers;
    const std::function<void(LayerList&, LayerData*)> walk = [&](LayerList& list, LayerData* parent) {
        for (const LayerPtr& l : list) {
            HeldTree* t = owner.value(l->id);
            if (!t) {
                walk(l->children, l.get());
                continue;
            }
            int& d = depth[t];
            const bool outer = d == 0;
            const Standing standing{l, &list, parent};
            const Standing was = outermost.value(t);
            if (outer) outermost.insert(t, standing);
            if (l->id == t->_layer->id && !places.contains(t)) places.insert(t, outermost.value(t));
            else if (outer || heldContainer.value(parent) != t) leaving[&list].insert(l.get());
            for (const LayerPtr& c : l->children) {
                if (!owner.contains(c->id)) strangers.push_back({t, c, l.get()});
            }
            ++d;
            walk(l->children, l.get());
            --d;
            if (outer) outermost.insert(t, was);
        }
    };
    walk(provider.layers, nullptr);
    // The place of each tree stays: what stands there goes when the tree takes it.
    for (const Standing& place : places) {
        if (const auto it = leaving.find(place.in); it != leaving.end()) it->remove(place.layer.get());
    }
    for (auto it = leaving.begin(); it != leaving.end(); ++it) {
        std::erase_if(*it.key(), [&](const LayerPtr& l) { return it.value().contains(l.get()); });
    }
    for (const Stranger& s : strangers) std::erase(s.in->children, s.layer);
    for (HeldTree* t : trees) {
        if (!t || t->_lists.empty()) continue;
        const auto place = places.constFind(t);
        LayerList above;
        for (const Stranger& s : strangers) {
            if (s.tree == t) above.push_back(s.layer);
        }
        if (place == places.constEnd()) {
            for (const auto& [container, children] : t->_lists) container->children = children;
            // Standing nowhere: the strangers stay in the design, on top.
            for (const LayerPtr& s : above) s->updateLayerAncestorId(s->id);
            provider.insertAll(provider.topIndex(), above);
            continue;
        }
        LayerList& in = *place->in;
        const auto at = std::find(in.begin(), in.end(), place->layer);
        if (place->layer != t->_layer) place->layer->children.clear();
        for (const auto& [container, children] : t->_lists) container->children = children;
        if (at == in.end()) continue;
        *at = t->_layer;
        in.insert(at + 1, above.begin(), above.end());
        const QString ancestor = place->parent ? place->parent->ancestorId : QString();
        t->_layer->updateLayerAncestorId(place->parent ? ancestor : t->_layer->id);
        for (const LayerPtr& s : above) s->updateLayerAncestorId(place->parent ? ancestor : s->id);
    }
}

bool HeldTree::takeOut(LayerProvider& provider) {
    const std::function<bool(LayerList&)> erase = [&](LayerList& list) {
        const auto at = std::find(list.begin(), list.end(), _layer);
        if (at != list.end()) {
            list.erase(at);
            return true;
        }
        return std::any_of(list.begin(), list.end(), [&](const LayerPtr& l) { return erase(l->children); });
    };
    return erase(provider.layers);
}

void LayerHistory::changeMembers(LayerProvider& provider, const QString& id, const QSet<QString>& members,
                                 const std::function<void(LayerData&, bool)>& change) {
    // Most often they stand as they stood: the container holds them all and nothing else.
    const LayerPtr container = provider.getLayerDataById(id);
    if (container) {
        std::size_t found = 0;
        bool stranger = false;
        const std::function<void(const LayerData&)> count = [&](const LayerData& l) {
            for (const LayerPtr& c : l.children) {
                if (stranger) return;
                if (!members.contains(c->id)) stranger = true;
                ++found;
                count(*c);
            }
        };
        count(*container);
        if (!stranger && found == std::size_t(members.size())) return change(*container, true);
    }
    // Else the record's layers (the container and its members) with none of them above change, and
    // the others standing directly in one of them step out meanwhile.
    struct Out {
        LayerList* in;
        std::size_t at;
        LayerPtr layer;
    };
    std::vector<Out> out;
    std::vector<LayerData*> targets;
    enum Above { none, record, other };
    const std::function<void(LayerList&, Above)> walk = [&](LayerList& list, Above above) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const LayerPtr& l = list[i];
            const bool mine = l == container || members.contains(l->id);
            if (mine && above != record) targets.push_back(l.get());
            if (!mine && above == record) out.push_back({&list, i, l});
            walk(l->children, mine ? record : other);
        }
    };
    walk(provider.layers, none);
    for (auto it = out.rbegin(); it != out.rend(); ++it) it->in->erase(it->in->begin() + std::ptrdiff_t(it->at));
    for (LayerData* t : targets) change(*t, t == container.get());
    for (const Out& o : out) o.in->insert(o.in->begin() + std::ptrdiff_t(o.at), o.layer);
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
