#pragma once
// Record of a mirror: the mirrored layers, the mirror matrix (a scale of (-1, 1) or (1, -1)) and the
// centre each layer was mirrored about. Undo and redo are the same step: each layer is mirrored
// again about that centre, which follows the view and the nudges of the layer as the records' held
// places do; the nudges made inside a mirrored container are given back as made.
#include <QHash>
#include <QSet>
#include <memory>
#include <optional>
#include <vector>

#include "core/graphic/common/layer_mixin.h"
#include "core/graphic/history/layer_history.h"

class MirrorHistory : public LayerHistory, public LayerMixin {
public:
    // The layers as the mirror left them: each about the centre of its bounds. `members`: for each
    // container among them, the ids of all below it (LayerProvider::membersOf).
    MirrorHistory(std::vector<std::shared_ptr<LayerData>> layers, const Matrix4& matrix,
                  QHash<QString, QSet<QString>> members = {});
    void undo(LayerProvider& provider) override;
    void redo(LayerProvider& provider) override;
    std::optional<Layers> looksChanged(const LayerProvider&) const override { return layers; }

    const std::vector<std::shared_ptr<LayerData>> layers;
    const Matrix4 matrix;
    // Per layer, the centre it was mirrored about, in the record's view; none without bounds.
    std::vector<std::optional<QPointF>> centres;
    const QSet<QString>* members(const QString& id) const override;

protected:
    void mapHeld(const ViewChange& change, Only only, const LayerProvider& provider) override;
    void nudged(const Nudge& nudge, const QPointF& by) override;

private:
    void mirror(LayerProvider& provider) const;
    bool _holdsContainers = false;
    // A container among the layers has no members listed: its nudges are all kept.
    bool _unlistedContainer = false;
    InnerNudges _innerNudges;
    // What the mirror changed with each container: the ids of all below it.
    const QHash<QString, QSet<QString>> _members;
};
