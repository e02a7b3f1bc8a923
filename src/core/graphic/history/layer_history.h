#pragma once
// The undo record: puts a board's layer tree back as it was before one change (`undo`) and makes
// the change again (`redo`). Records live on the stacks of the board's LayerProvider and never
// touch the stacks themselves.
//
// What a record holds is in the board's view of the moment it was made or last applied. A scroll or
// a zoom moves every layer in the tree but nothing the record holds, so before a record applies, the
// provider brings what it holds to the view as it is now (`followView`). A nudge moves layers
// without a record: the provider logs it, and a record catches up with the nudges made since it was
// last applied, moving its places of those layers with them, before it applies (or when the log
// reaches its bound).
#include <QHash>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/graphic/history/board_view.h"

class LayerData;
class LayerProvider;

// Thrown by an undo or redo that the layers refused (an outline that would leave float) after it
// put back what it had changed: the record stays on its stack and the user is told why.
class HistoryRefused : public std::runtime_error {
public:
    // `messageKey`: the translation key of what the user is told.
    explicit HistoryRefused(QString messageKey) : std::runtime_error("history refused"), messageKey(std::move(messageKey)) {}
    QString messageKey;
};

// A move of layers without a record (a nudge), as the provider logs it: the layers moved, the ids of
// those and of all below them, and the move in the view of that moment. Nudges of one selection
// share their sets (`selection` is a digest of `ids`), so that a record takes them all as one move.
struct Nudge {
    QSet<QString> moved;
    QSet<QString> ids;
    QPointF by;
    std::optional<BoardView> view;
    std::size_t selection = 0;

    bool sameLayers(const Nudge& other) const {
        return selection == other.selection && ids == other.ids && moved == other.moved;
    }
};

class LayerHistory {
public:
    virtual ~LayerHistory() = default;
    // Both may throw HistoryRefused, having changed nothing.
    virtual void undo(LayerProvider& provider) = 0;
    virtual void redo(LayerProvider& provider) = 0;
    // Whether undo (redo) can make its whole change on the provider's current tree. A record that
    // cannot is dropped by the provider rather than half applied and moved to the other stack.
    virtual bool canUndo(const LayerProvider& provider) const { return true; }
    virtual bool canRedo(const LayerProvider& provider) const { return true; }

    using Layers = std::vector<std::shared_ptr<LayerData>>;
    // What an undo or redo of the record changes, for the views of the tree: the layers whose look
    // it changes, the tree keeping its shape (which layers it holds, where, deleted or not); none
    // for a record that may change the shape.
    virtual std::optional<Layers> looksChanged(const LayerProvider& provider) const { return std::nullopt; }

    // The exact class is one of the eight kinds a design is made of (folder, group, text
    // container, shape, text, image, drawn shape, line); helper shapes, feature layers and
    // overlays are not.
    static bool isDesignKind(const LayerData* layer);
    static bool isDesignKind(const std::shared_ptr<LayerData>& layer) { return isDesignKind(layer.get()); }
    // Top-level: the ancestor id is the layer's own id.
    static bool isTopLevel(const LayerData& layer);

    // The board's view when what the record holds was last brought to it; none before the board's
    // first layout (then nothing has moved).
    std::optional<BoardView> view;
    // How many of the provider's logged nudges the record has caught up with.
    std::size_t nudgesSeen = 0;
    // Catches up with the nudges logged since, then brings what the record holds from `view` to the
    // provider's view now, and takes that view.
    void followView(const LayerProvider& provider);
    // Catches up with the nudges logged since, in its own view.
    void catchUp(const LayerProvider& provider);
    // The view moved by `change` while the record is still being made (a drag in progress).
    void followChange(const ViewChange& change, const LayerProvider& provider) {
        if (!change.isNone()) mapHeld(change, nullptr, provider);
    }

protected:
    // The layers of the provider's tree with the ids the map holds.
    template <class Map>
    static Layers layersWithIds(const Map& map, const LayerProvider& provider) {
        QStringList ids;
        for (const auto& entry : map) ids.append(entry.first);
        return layersWithIds(ids, provider);
    }
    static Layers layersWithIds(const QStringList& ids, const LayerProvider& provider);
    // What a record holds goes through a change of the view: all of it, or, for a nudge, only the
    // places it holds of the layers `only` names.
    using Only = const QSet<QString>*;
    static bool takes(Only only, const QString& id) { return !only || only->contains(id); }
    // Maps what the record holds through `change` (never none).
    virtual void mapHeld(const ViewChange& change, Only only, const LayerProvider& provider) {}
    // A nudge moved layers by `by` (in the record's view); those of `nudge.ids` the record holds
    // have moved with it already.
    virtual void nudged(const Nudge& nudge, const QPointF& by) {}
    // Maps those of `held` that are out of the provider's tree (the tree moved with the view), each
    // once: a layer held with its container moves with the container. A nudge moves none of them:
    // the layers it moves are in the tree.
    static void mapLayersOutOfTree(const std::vector<std::shared_ptr<LayerData>>& held, const ViewChange& change,
                                   Only only, const LayerProvider& provider);
};
