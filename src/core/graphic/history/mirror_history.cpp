/*
 * Undoes and redoes a mirror by making it a second time, since a mirror about a fixed centre is
 * its own inverse. The constructor measures the centres once; view changes and nudges then move
 * those stored centres, and `mirror` reads them instead of measuring the layers again. Containers
 * with listed members are changed through those ids, other layers directly, and the inner nudges
 * are given back after each flip.
 */
#include "core/graphic/history/mirror_history.h"

#include "core/graphic/layer/folder_layer.h"
#include "core/provider/layer_provider.h"

MirrorHistory::MirrorHistory(std::vector<std::shared_ptr<LayerData>> layers, const Matrix4& matrix,
                             QHash<QString, QSet<QString>> members)
    : layers(std::move(layers)), matrix(matrix), _members(std::move(members)) {
    // The parameter of the same name has been moved from and hides the member, so the member is
    // read through `this`.
    centres.reserve(this->layers.size());
    for (const LayerPtr& layer : this->layers) {
        const std::optional<QRectF> bounds = layer ? layer->boundingBox() : std::nullopt;
        // An empty centre is still pushed for a null layer or one without bounds, which keeps the
        // two lists in step by index.
        centres.push_back(bounds ? std::optional<QPointF>(bounds->center()) : std::nullopt);
        if (!dynamic_cast<const FolderLayer*>(layer.get())) continue;
        _holdsContainers = true;
        if (!_members.contains(layer->id)) _unlistedContainer = true;
    }
}

void MirrorHistory::undo(LayerProvider& provider) { mirror(provider); }

void MirrorHistory::redo(LayerProvider& provider) { mirror(provider); }

void MirrorHistory::mapHeld(const ViewChange& change, Only only, const LayerProvider&) {
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (centres[i] && layers[i] && takes(only, layers[i]->id)) centres[i] = change.map(*centres[i]);
    }
    if (!only) _innerNudges.scale(change.factor);
}

void MirrorHistory::nudged(const Nudge& nudge, const QPointF& by) {
    if (_holdsContainers) _innerNudges.add(nudge, by, _unlistedContainer ? nullptr : &_members);
}

void MirrorHistory::mirror(LayerProvider& provider) const {
    // The layers as they stand in the tree now, found by id.
    const LayerLookup find(provider);
    // Looked up before the first flip; a null is kept so that the indexes match `layers`.
    LayerList standing;
    for (const LayerPtr& layer : layers) standing.push_back(layer ? find(layer->id) : nullptr);
    const InnerNudges::Moves nudges = _innerNudges.moves();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (!layers[i] || !centres[i]) continue;
        const QString& id = layers[i]->id;
        // With a centre at x = 50 and a scale of (-1, 1), x = 30 goes to 70 and the next call
        // takes it back to 30.
        const Matrix4 m = effectiveTransform(matrix, *centres[i]);
        const auto flip = [&](LayerData& l, bool own) {
            l.transform(m);
            nudges.giveBack(l, matrix, own ? nullptr : &id);
        };
        // The listed members come first because a container emptied away no longer stands, yet
        // what it held must still be flipped.
        if (const QSet<QString>* held = members(id)) changeMembers(provider, id, *held, flip);
        else if (standing[i]) flip(*standing[i], true);
    }
}

const QSet<QString>* MirrorHistory::members(const QString& id) const { return membersIn(_members, id); }
