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
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/graphic/history/board_view.h"
#include "platform/matrix4.h"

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

// What the nudges made since a record was last applied moved layers by, kept by a record that holds
// containers: turning, scaling or mirroring a container would turn, scale or mirror the nudges made
// inside it too, so each is given back as made. One entry per nudged selection (the nudge's shared
// id set and its summed move), whatever the number of layers it moved, and none for a nudge of
// layers the record has nothing to do with.
class InnerNudges {
    struct Entry {
        QSet<QString> ids;
        std::size_t selection = 0;
        QPointF by;
    };

public:
    // Keeps the nudge when it moved a container of `members` or a layer that stood below one: the
    // record gives back nothing else. Without `members` (a record holding a container whose members
    // it does not know), every nudge is kept.
    void add(const Nudge& nudge, const QPointF& by, const QHash<QString, QSet<QString>>* members);
    // The view's zoom changed by `factor`.
    void scale(double factor);
    bool empty() const { return _entries.empty(); }
    // How many nudged selections are kept.
    std::size_t size() const { return _entries.size(); }

    // The moves by id for one application of the record.
    class Moves {
    public:
        explicit Moves(const std::vector<Entry>& entries);
        // Each layer below `layer` keeps what the nudges moved it by apart from its container, as
        // made: `linear` (a scale, turn or mirror) made `linear(apart)` of it, which is taken back.
        // With `apartFrom`, the layer itself does too, apart from the container with that id (the
        // layer stood in it when the change was made).
        void giveBack(LayerData& layer, const Matrix4& linear, const QString* apartFrom = nullptr) const;

    private:
        QPointF of(const QString& id) const;
        const std::vector<Entry>& _entries;
        // Summed by id, when there are too many selections to ask each.
        QHash<QString, QPointF> _byId;
    };
    Moves moves() const { return Moves(_entries); }

private:
    std::vector<Entry> _entries;
};

// A layer a record takes out of the tree and puts back, with what it held when the record took it
// (its containers' child lists). Before the record takes it out again, the layer is made to hold
// that again wherever its parts stand: a part the Layers panel moved elsewhere comes back into it,
// and a layer the panel moved into it that it did not hold stays in the design, where the layer
// stood. So the record takes out what it put in or took out, and no more.
class HeldTree {
public:
    explicit HeldTree(std::shared_ptr<LayerData> layer);
    const std::shared_ptr<LayerData>& layer() const { return _layer; }
    // Makes each tree stand where its id stands (its own object, in place of one that took over
    // its id) holding what it held, in one walk of the provider's tree. A tree whose id stands
    // nowhere is only filled again.
    static void gather(LayerProvider& provider, const std::vector<HeldTree*>& trees);
    // Takes the layer out of the list it stands in, top-level or nested; false when it stands in none.
    bool takeOut(LayerProvider& provider);

private:
    std::shared_ptr<LayerData> _layer;
    // The containers of the tree (the layer first) with the children each held.
    std::vector<std::pair<std::shared_ptr<LayerData>, std::vector<std::shared_ptr<LayerData>>>> _lists;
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
    // The ids of all that stood below the container with this id when the record was made, for a
    // container it holds (see changeMembers).
    virtual const QSet<QString>* members(const QString& id) const { return nullptr; }
    using Members = QHash<QString, QSet<QString>>;

protected:
    // The layers of the provider's tree with the ids the map holds.
    template <class Map>
    static Layers layersWithIds(const Map& map, const LayerProvider& provider) {
        QStringList ids;
        for (const auto& entry : map) ids.append(entry.first);
        return layersWithIds(ids, provider);
    }
    static Layers layersWithIds(const QStringList& ids, const LayerProvider& provider);
    // The members the map holds for the container with this id, if any.
    static const QSet<QString>* membersIn(const Members& members, const QString& id) {
        const auto found = members.constFind(id);
        return found == members.constEnd() ? nullptr : &*found;
    }
    // What a record holds goes through a change of the view: all of it, or, for a nudge, only the
    // places it holds of the layers `only` names.
    using Only = const QSet<QString>*;
    static bool takes(Only only, const QString& id) { return !only || only->contains(id); }
    // Maps what the record holds through `change` (never none).
    virtual void mapHeld(const ViewChange& change, Only only, const LayerProvider& provider) {}
    // A nudge moved layers by `by` (in the record's view); those of `nudge.ids` the record holds
    // have moved with it already.
    virtual void nudged(const Nudge& nudge, const QPointF& by) {}
    // Applies a change to what the record changed with a container: the container standing with
    // `id` (none when a panel move emptied it away) and the layers that stood below it then
    // (`members`), wherever they stand now, each once, and to no layer the Layers panel moved in
    // among them since. `change(layer, own)`: `own` for the container itself, otherwise a member
    // that stands apart from it now.
    static void changeMembers(LayerProvider& provider, const QString& id, const QSet<QString>& members,
                              const std::function<void(LayerData&, bool own)>& change);
    // Maps those of `held` that are out of the provider's tree (the tree moved with the view), each
    // once: a layer held with its container moves with the container. A nudge moves none of them:
    // the layers it moves are in the tree.
    static void mapLayersOutOfTree(const std::vector<std::shared_ptr<LayerData>>& held, const ViewChange& change,
                                   Only only, const LayerProvider& provider);
};
