/*
 * Takes layers between two recorded states by computing matrices from recorded bounds, angles,
 * mirror and turn. `applyAll` drives both directions: it resolves the ids, lays out texts with
 * recorded sizes, then changes the remaining layers one by one. `change` builds the matrices for
 * an id, and `apply` or `applyToMembers` puts them on the layer or on what a container held. The
 * stored places must follow view changes, nudges and the push, since the matrices are built from
 * them. Steps that can refuse come before the others, so that a refusal leaves no half-made
 * change.
 */
#include "core/graphic/history/transform_history.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <tuple>
#include <typeinfo>

#include "core/event/dirty_event.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/image_layer.h"
#include "core/graphic/layer/nv_text_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/provider/layer_provider.h"
#include "foundation/log/log.h"

namespace {

const QString kTransformHistoryTag = QStringLiteral("Instance of 'TransformHistory'");

// Compares exact types, so a subclass not named here does not match; `applyOwn` leaves a layer
// that is neither of this kind nor a text as it is.
bool isFolderKind(const LayerData& l) {
    const std::type_info& t = typeid(l);
    return t == typeid(FolderLayer) || t == typeid(GroupLayer) || t == typeid(ShapeLayer) || t == typeid(ImageLayer) ||
           t == typeid(DrawShapeLayer) || t == typeid(LineShapeLayer);
}

bool isTextKind(const LayerData& l) {
    const std::type_info& t = typeid(l);
    return t == typeid(TextLayer) || t == typeid(NVTextLayer);
}

// A side of zero length gives a ratio that is no finite number; that axis is not scaled (a
// matrix with such an entry would be refused by the layer, losing the other axis too).
double finiteRatio(double v) { return std::isfinite(v) ? v : 1.0; }

// Whether the id's change can be made: its layer stands, or it was a container whose members all
// stand (a panel move emptied it away). A container gone with its members is gone.
bool stands(const TransformHistory& record, const LayerLookup& find, const QString& id) {
    // A lookup by id is enough for a standing layer; the member test is for a container that is
    // gone, and an empty member set does not count.
    if (find(id)) return true;
    const QSet<QString>* held = record.members(id);
    return held && !held->isEmpty() && std::all_of(held->begin(), held->end(), [&](const QString& m) { return find(m) != nullptr; });
}

// Reads the ids alone, not their bounds. An empty map passes.
bool allPresent(const TransformHistory& record, const LayerProvider& provider, const TransformHistory::BoundsMap& ids) {
    const LayerLookup find(provider);
    return std::all_of(ids.begin(), ids.end(), [&](const auto& entry) { return stands(record, find, entry.first); });
}

}  // namespace

TransformHistory::TransformHistory(Fields f)
    : originBounds(std::move(f.originBounds)),
      newBounds(std::move(f.newBounds)),
      originRotate(std::move(f.originRotate)),
      newRotate(std::move(f.newRotate)),
      fontSpace(std::move(f.fontSpace)),
      fontLineSpace(std::move(f.fontLineSpace)),
      originText(std::move(f.originText)),
      newText(std::move(f.newText)),
      mirror(f.mirror),
      turn(f.turn),
      originInverse(std::move(f.originInverse)),
      newInverse(std::move(f.newInverse)),
      holdsContainers(f.holdsContainers),
      heldMembers(std::move(f.members)) {
    // The ids start with one shared centre but keep a copy each, because a later view change or
    // nudge may concern some of the layers and move just their pivots.
    for (const auto& entry : originBounds) pivots.insert(entry.first, f.rotateBounds.center());
}

void TransformHistory::mapHeld(const ViewChange& change, Only only, const LayerProvider&) {
    const auto mapRect = [&](const QString&, QRectF& r) { r = change.map(r); };
    originBounds.forEachOf(only, mapRect);
    newBounds.forEachOf(only, mapRect);
    pivots.forEachOf(only, [&](const QString&, QPointF& p) { p = change.map(p); });
    // A text's size is in view units.
    const auto mapSize = [&](const QString&, TextSizeSpacing& t) { t.viewFontSize *= change.factor; };
    originText.forEachOf(only, mapSize);
    newText.forEachOf(only, mapSize);
    // A nudge moves no nudge nor the push; a change of view scales them all.
    if (!only) {
        innerNudges.scale(change.factor);
        _push *= change.factor;
    }
}

// The bounds before the change stay put, since the push belongs to the step from old to new. It is
// also summed in `_push` because a turn does not read the bounds.
void TransformHistory::pushedBy(const QPointF& by) {
    newBounds.forEach([&](const QString&, QRectF& r) { r.translate(by); });
    _push += by;
}

void TransformHistory::nudged(const Nudge& nudge, const QPointF& by) {
    // Each held container is changed with what stood below it then, wherever that stands.
    if (holdsContainers) innerNudges.add(nudge, by, &heldMembers);
}

// Undo swaps the two recorded bounds, so the code after it can go from `from` to `to` in either
// direction. An id without bounds gets an empty rectangle at the origin.
TransformHistory::Placement TransformHistory::placement(const QString& id, bool undoing) const {
    const auto held = [&](const QRectF* r) { return r ? *r : QRectF(0, 0, 0, 0); };
    const QRectF before = held(originBounds.find(id));
    const QRectF after = held(newBounds.find(id));
    return undoing ? Placement{after, before} : Placement{before, after};
}

// The result has one entry per id, in map order, or is empty on failure; the caller tells the two
// apart by comparing sizes.
LayerList TransformHistory::resolve(const LayerProvider& provider, const BoundsMap& ids, const char* failure) const {
    const LayerLookup find(provider);
    LayerList found;
    found.reserve(ids.size());
    for (const auto& entry : ids) {
        LayerPtr layer = find(entry.first);
        // A missing layer passes when its recorded members all stand, and its null is then pushed
        // to hold the place.
        if (!layer && !stands(*this, find, entry.first)) {
            Log::d(kTransformHistoryTag, QString::fromLatin1(failure));
            return {};
        }
        found.push_back(std::move(layer));
    }
    return found;
}

bool TransformHistory::canUndo(const LayerProvider& provider) const { return allPresent(*this, provider, originBounds); }

bool TransformHistory::canRedo(const LayerProvider& provider) const { return allPresent(*this, provider, newBounds); }

void TransformHistory::undo(LayerProvider& provider) { applyAll(provider, true); }

void TransformHistory::redo(LayerProvider& provider) { applyAll(provider, false); }

void TransformHistory::applyAll(LayerProvider& provider, bool undoing) {
    // Undo and redo must walk the same map that was resolved, because layers are matched to ids by
    // position.
    const BoundsMap& ids = undoing ? originBounds : newBounds;
    const LayerList layers = resolve(provider, ids, undoing ? "LayerData is null, cant undo" : "LayerData is null, cant redo");
    if (layers.size() != ids.size()) return;
    // Runs before other layers are touched because it can throw; a refusal then leaves nothing
    // else to take back.
    const std::vector<LayerData*> relaid = relayTexts(layers, undoing);
    const InnerNudges::Moves nudges = innerNudges.moves();
    std::size_t i = 0;
    for (const auto& entry : ids) {
        const LayerPtr& layer = layers[i++];
        // Held containers are taken first: their entry may be null, and the change goes to the
        // recorded members.
        if (heldMembers.contains(entry.first)) applyToMembers(provider, entry.first, undoing, nudges);
        else if (std::find(relaid.begin(), relaid.end(), layer.get()) == relaid.end()) applyOwn(*layer, undoing, nudges);
    }
    eventBus().fireNew<LayerTreeDirtyEvent>(LayerTreeOperation::refresh);
}

// Redo treats both kinds alike, while undo sends texts through `undoFontFolder` to restore their
// spacings first.
void TransformHistory::applyOwn(LayerData& layer, bool undoing, const InnerNudges::Moves& nudges) {
    if (!undoing && (isFolderKind(layer) || isTextKind(layer))) redoFolder(layer, nudges);
    else if (undoing && isFolderKind(layer)) undoFolder(layer, nudges);
    else if (undoing && isTextKind(layer)) undoFontFolder(layer, nudges);
}

// Angles of 10 before and 40 after, with no recorded turn, give 30 degrees, about 0.5236 radians:
// redo turns by that and sets 40, undo turns by its negative and sets 10. A missing angle counts
// as 0.
bool TransformHistory::rotate(Change& c, const QString& id, bool undoing) const {
    const double* ra = originRotate.find(id);
    const double* rb = newRotate.find(id);
    const double a = ra ? *ra : 0;
    const double b = rb ? *rb : 0;
    // A comparison with a value that is no number counts as a difference.
    if (!turn && a == b) return false;
    const double by = turn ? *turn : (b - a) * std::numbers::pi / 180;
    const Matrix4 r = computeRotation(undoing ? -by : by);
    const QPointF* pivot = pivots.find(id);
    const auto push = [&](const QPointF& d) {
        if (!d.isNull()) c.matrices.push_back(Matrix4::translation(d.x(), d.y()));
    };
    // The push came after the turn, so undo must take it off before turning back. In the other
    // order the offset itself would be rotated and the layer would land elsewhere.
    if (undoing) push(-_push);
    c.matrices.push_back(effectiveTransform(r, pivot ? *pivot : QPointF()));
    if (!undoing) push(_push);
    c.linear = r;
    c.angle = undoing ? a : b;
    return true;
}

// The move comes first, so that the scale can keep the new centre fixed. From x 0 to 10 onto x 20
// to 40, the centre goes from 5 to 30, a move of 25 that gives 25 to 35; doubling about 30 then
// gives 20 to 40.
void TransformHistory::moveAndScale(Change& c, const Placement& p) {
    const std::map<NVMatrixType, Matrix4> m = computeTransformMatrix(p.to, p.from);
    c.matrices.push_back(m.at(NVMatrixType::translate));
    if (!m.count(NVMatrixType::scale)) return;
    // A recorded width of 0 would give a division by zero here, and the ratio becomes 1.
    const double sx = finiteRatio(p.to.width() / p.from.width());
    const double sy = finiteRatio(p.to.height() / p.from.height());
    c.linear = Matrix4::scaling(sx, sy);
    c.matrices.push_back(effectiveTransform(c.linear, p.to.center()));
}

void TransformHistory::flip(Change& c, const QRectF& bounds) const {
    c.matrices.push_back(effectiveTransform(mirror, bounds.center()));
}

// A mirrored change goes on to the move and scale, while a turn returns early and uses no bounds.
// The mirror is tested first, so with one recorded `rotate` is not called and no angle is set.
TransformHistory::Change TransformHistory::change(const QString& id, bool undoing) const {
    // A mirror turns the angle by itself, as the drag's did; such a change has no turn of its own.
    const Placement p = placement(id, undoing);
    Change c;
    if (!mirror.isIdentity()) {
        flip(c, p.from);
    } else if (rotate(c, id, undoing)) {
        return c;
    }
    moveAndScale(c, p);
    // The linear part must cover the mirror as well, as it is what the inner nudges are given back
    // against: a scale of 2 on a mirrored axis counts as -2.
    c.linear = c.linear * mirror;
    return c;
}

void TransformHistory::apply(LayerData& layer, bool undoing, const InnerNudges::Moves& nudges) {
    const Change c = change(layer.id, undoing);
    // The order of the list matters, as each matrix acts on what the one before it left.
    for (const Matrix4& m : c.matrices) layer.transform(m);
    // The snapshot's too: a release turns a layer whose two angles differ.
    if (c.angle) layer.angle = layer.snapshot.angle = *c.angle;
    const InverseMap& flags = undoing ? originInverse : newInverse;
    // The flags are set to recorded values, not toggled, and after the matrices; a layer without
    // an entry keeps its own.
    if (const auto found = flags.constFind(layer.id); found != flags.constEnd())
        std::tie(layer.inverseX, layer.inverseY) = *found;
    nudges.giveBack(layer, c.linear);
}

// The matrices are worked out once, from the container's recorded bounds, and shared by its
// members, so they move as one body. The container itself goes through `applyOwn` and also takes
// its angle and flags; members keep theirs. The id must be in `heldMembers`, since the set is
// dereferenced.
void TransformHistory::applyToMembers(LayerProvider& provider, const QString& id, bool undoing,
                                      const InnerNudges::Moves& nudges) {
    const Change c = change(id, undoing);
    changeMembers(provider, id, *members(id), [&](LayerData& layer, bool own) {
        if (own) return applyOwn(layer, undoing, nudges);
        for (const Matrix4& m : c.matrices) layer.transform(m);
        nudges.giveBack(layer, c.linear, &id);
    });
}

const QSet<QString>* TransformHistory::members(const QString& id) const { return membersIn(heldMembers, id); }

// A text takes part when both states have values for it and it is exactly a `TextLayer`; others
// are left to the bounds.
std::vector<LayerData*> TransformHistory::relayTexts(const LayerList& layers, bool undoing) const {
    const TextMap& target = undoing ? originText : newText;
    const TextMap& source = undoing ? newText : originText;
    struct Relaid {
        TextLayer* text;
        TextSizeSpacing was;
        QPointF topLeft;
    };
    std::vector<Relaid> done;
    const auto topLeft = [](const TextLayer& t) { return t.boundingBox(false).value_or(QRectF()).topLeft(); };
    const auto place = [](TextLayer& t, const QPointF& at, const QPointF& now) {
        t.transform(Matrix4::translation(at.x() - now.x(), at.y() - now.y()));
    };
    for (const LayerPtr& layer : layers) {
        if (!layer) continue;
        const TextSizeSpacing* to = target.find(layer->id);
        if (!to || !source.find(layer->id) || typeid(*layer) != typeid(TextLayer)) continue;
        auto& text = static_cast<TextLayer&>(*layer);
        // Size and corner are read before the layout, since both may differ after it and the
        // rollback needs them.
        const Relaid before{&text, text.sizeAndSpacing(), topLeft(text)};
        if (!text.setSizeAndSpacing(*to, to->viewFontSize)) {
            // Put back the texts already laid out: this state held before, so it lays out again.
            for (const Relaid& r : done) {
                r.text->setSizeAndSpacing(r.was, r.was.viewFontSize);
                place(*r.text, r.topLeft, topLeft(*r.text));
            }
            throw HistoryRefused(QStringLiteral("THE_TEXT_WOULD_BECOME_TOO_LARGE"));
        }
        // The size and spacing inputs keep the top-left corner; what else the record moved, it
        // moves from where the text is now.
        const Placement p = placement(text.id, undoing);
        // A text at (100, 50) whose recorded corner goes from (90, 40) to (70, 40) must land at
        // (80, 50): the recorded step is added to where it stood, whatever corner the new layout
        // gave it.
        place(text, before.topLeft + p.to.topLeft() - p.from.topLeft(), topLeft(text));
        // Added once the text is in place, so the rollback covers just the texts that accepted
        // their layout.
        done.push_back(before);
    }
    std::vector<LayerData*> out;
    for (const Relaid& r : done) out.push_back(r.text);
    return out;
}

void TransformHistory::undoFolder(LayerData& layer, const InnerNudges::Moves& nudges) { apply(layer, true, nudges); }

void TransformHistory::undoFontFolder(LayerData& layer, const InnerNudges::Moves& nudges) {
    // A text's size lives in its matrix: the scale sets it. Spacings are taken back as they were
    // recorded; the outline is not rebuilt for them.
    if (auto* text = dynamic_cast<TextLayer*>(&layer); text && typeid(layer) == typeid(TextLayer)) {
        // The spacing maps are empty unless a spacing changed, and a text without an entry keeps
        // its spacing.
        if (const double* space = fontSpace.find(layer.id)) text->wordSpace = *space;
        if (const double* space = fontLineSpace.find(layer.id)) text->lineSpace = *space;
    }
    apply(layer, true, nudges);
}

void TransformHistory::redoFolder(LayerData& layer, const InnerNudges::Moves& nudges) { apply(layer, false, nudges); }
