#pragma once
// Record of a geometric change of the selected layers (move, scale, rotate, the size, position and
// angle inputs, and the font size and spacing inputs of text). It keeps no layer matrices: per
// layer id, the bounds and angle before and after, and for the whole change the mirror it made (a
// scale drag that crossed its fixed point) and the turn it made, which bounds and two-decimal
// angles cannot tell. Undo and redo compute the mirror, move, scale or rotation that takes each
// layer from one state to the other. The places follow the board's view and the nudges made since
// (see LayerHistory). A change that left no record (a retype, a font change) is no move: the
// record applies its own change to the layer as it now is. A text whose size or spacing input
// changed is instead laid out again from its recorded values.
//
// The change is applied wholly or not at all: when a recorded id names no layer any more, nothing
// is changed (and the provider drops the record instead of moving it to the other stack); when a
// text refuses its layout, the texts laid out before it are put back and HistoryRefused is thrown.
#include <QHash>
#include <QPointF>
#include <QSet>
#include <QRectF>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/graphic/common/layer_mixin.h"
#include "core/graphic/history/id_value_map.h"
#include "core/graphic/history/layer_history.h"
#include "core/graphic/layer/text_size_spacing.h"

class TransformHistory : public LayerHistory, public LayerMixin {
public:
    using BoundsMap = IdValueMap<QRectF>;
    using ValueMap = IdValueMap<double>;
    using TextMap = IdValueMap<TextSizeSpacing>;
    // Layers' mirror flags (inverseX, inverseY) by id, looked up and never walked.
    using InverseMap = QHash<QString, std::pair<bool, bool>>;

    // Fields are set once, by LayerProvider::addLayerTransformToHistory.
    struct Fields {
        BoundsMap originBounds;
        BoundsMap newBounds;
        ValueMap originRotate;
        ValueMap newRotate;
        QRectF rotateBounds;
        ValueMap fontSpace;
        ValueMap fontLineSpace;
        TextMap originText;
        TextMap newText;
        Matrix4 mirror;
        std::optional<double> turn;
        InverseMap originInverse;
        InverseMap newInverse;
        bool holdsContainers = false;
        // For each container it holds, the ids of all below it.
        QHash<QString, QSet<QString>> members;
    };

    explicit TransformHistory(Fields fields);

    void undo(LayerProvider& provider) override;
    void redo(LayerProvider& provider) override;
    std::optional<Layers> looksChanged(const LayerProvider& provider) const override {
        return layersWithIds(originBounds, provider);
    }
    bool canUndo(const LayerProvider& provider) const override;
    bool canRedo(const LayerProvider& provider) const override;

    void undoFolder(LayerData& layer, const InnerNudges::Moves& nudges);
    void undoFontFolder(LayerData& layer, const InnerNudges::Moves& nudges);
    void redoFolder(LayerData& layer, const InnerNudges::Moves& nudges);
    const QSet<QString>* members(const QString& id) const override;

    // Bounds and angle before the change, and after it (the same ids).
    BoundsMap originBounds;
    BoundsMap newBounds;
    const ValueMap originRotate;
    const ValueMap newRotate;
    // Per id, the pivot of recorded rotations: the centre of the selection frame when recorded.
    IdValueMap<QPointF> pivots;
    // Word and line spacing of texts before a spacing change (empty otherwise).
    const ValueMap fontSpace;
    const ValueMap fontLineSpace;
    // Sizes and spacings of the texts that a size or spacing input changed, before and after.
    // Such a text is laid out again from these values rather than moved and scaled by its bounds:
    // its outline and fields then match whatever was done to its text in between.
    TextMap originText;
    TextMap newText;
    // The mirror the change made of each layer about its centre: a scale by -1 on the mirrored
    // axes, the identity when it made none. A view change never mirrors: it need not follow one.
    const Matrix4 mirror;
    // The turn the change made about the pivots, in radians, when it turned the layers (a drag of
    // the rotation zone, the angle input): undo and redo turn by it, not by the difference of the
    // angles, which are kept to two decimals. Without it, a change of angle turns by that difference.
    const std::optional<double> turn;
    // The layers' mirror flags before and after a drag, given back with its states; empty for a
    // change that leaves them alone.
    const InverseMap originInverse;
    const InverseMap newInverse;
    // Whether a layer it holds is a container (a folder or a group), which may hold nudged layers.
    const bool holdsContainers;
    // For each container it holds, the ids of all that stood below it: the change is made to those
    // wherever they stand, and to nothing moved in among them since.
    const QHash<QString, QSet<QString>> heldMembers;
    // The nudges made inside the containers it holds, given back as made.
    InnerNudges innerNudges;
    // The release that made the change then moved the layers by `by` (to keep them inside the
    // board): the move is part of the change, undone and redone with it.
    void pushedBy(const QPointF& by);

protected:
    void mapHeld(const ViewChange& change, Only only, const LayerProvider& provider) override;
    void nudged(const Nudge& nudge, const QPointF& by) override;

private:
    // What `pushedBy` added after a turn, which uses no bounds; in the record's view.
    QPointF _push;
    // The recorded bounds of the state a layer leaves and of the one it goes to.
    struct Placement {
        QRectF from;
        QRectF to;
    };
    Placement placement(const QString& id, bool undoing) const;
    // What takes a layer from one state to the other: the matrices applied in order, their linear
    // part (which the nudges inside are kept from), and the angle the layer takes after a turn.
    struct Change {
        std::vector<Matrix4> matrices;
        Matrix4 linear;
        std::optional<double> angle;
    };
    // The mirror about the centre of the recorded bounds, the turn, or the move and scale: from the
    // recorded values alone, whatever the layer's bounds now.
    Change change(const QString& id, bool undoing) const;
    // Mirrors about the centre of the recorded bounds as the change did: a mirror is its own
    // inverse, and it leaves those bounds where they are for the move and scale that follow.
    void flip(Change& c, const QRectF& bounds) const;
    // Rotates about the recorded pivot by the recorded turn, or else by (to - from) degrees, with
    // the push after it, and sets the angle to `to`. False without a turn when the two angles are
    // equal (then the bounds are used).
    bool rotate(Change& c, const QString& id, bool undoing) const;
    // Moves by centre(to) - centre(from), then scales by to / from about centre(to): what takes the
    // recorded `from` onto `to`, applied to the layer wherever it is.
    static void moveAndScale(Change& c, const Placement& placement);
    // The change of the layer, its angle and mirror flags, then the nudges inside it as they were made.
    void apply(LayerData& layer, bool undoing, const InnerNudges::Moves& nudges);
    // The change of a held container, made to what it held when recorded wherever that stands.
    void applyToMembers(LayerProvider& provider, const QString& id, bool undoing, const InnerNudges::Moves& nudges);
    // Undo or redo of the whole record, and of one layer's own change.
    void applyAll(LayerProvider& provider, bool undoing);
    void applyOwn(LayerData& layer, bool undoing, const InnerNudges::Moves& nudges);
    // Lays out again, at their recorded size and spacings, the texts the record holds values for;
    // the texts it did. Throws HistoryRefused, having put them all back, when one refuses.
    std::vector<LayerData*> relayTexts(const std::vector<std::shared_ptr<LayerData>>& layers, bool undoing) const;
    // The ids' layers in order; empty (with the log line) when any id names none but a container
    // whose members the record holds (null in its place: a panel move emptied it away).
    std::vector<std::shared_ptr<LayerData>> resolve(const LayerProvider& provider, const BoundsMap& ids,
                                                    const char* failure) const;
};
