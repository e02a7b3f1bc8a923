#pragma once
// A board's layer store: the top-level layers in paint order (first painted first, last on top),
// an index of every layer added by id, and the undo and redo stacks. The output board uses
// LayerOutputProvider, whose additions are never recorded.
#include <QException>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <ranges>
#include <vector>

#include "core/graphic/common/layer_mixin.h"
#include "core/graphic/history/board_view.h"
#include "core/graphic/history/id_value_map.h"
#include "core/graphic/history/layer_history.h"
#include "core/graphic/layer/layer_data.h"
#include "core/graphic/layer/text_size_spacing.h"

class LayerHistory;
class NvPaintingBoardLayer;
class SelectProvider;
class UserInterfaceEvent;

// An SVG text that could not be parsed, or held nothing readable (carried by the import futures).
class SvgImportError : public QException {
public:
    explicit SvgImportError(bool overLimit = false) : overLimit(overLimit) {}
    // Refused for its size or its number of elements rather than for what it says.
    bool overLimit = false;
    void raise() const override { throw *this; }
    SvgImportError* clone() const override { return new SvgImportError(*this); }
};

class LayerProvider : public LayerMixin {
public:
    using LayerTest = std::function<bool(const LayerPtr&)>;
    using CommandSink = std::function<void(const UserInterfaceEvent&)>;
    // Told of every layer added through the usual add step (the layer tree panel's
    // handleNewLayerData): the layer and the index it was inserted at, if any.
    using NewLayerListener = std::function<void(const LayerPtr&, std::optional<int> index)>;

    LayerProvider();
    virtual ~LayerProvider();
    LayerProvider(const LayerProvider&) = delete;
    LayerProvider& operator=(const LayerProvider&) = delete;

    // The process-wide listener standing for the layer tree panel; empty when no panel listens.
    static NewLayerListener& newLayerDataListener();

    LayerList layers;
    std::shared_ptr<NvPaintingBoardLayer> boardLayer;
    // Every non-feature layer ever added, with its children and group contents; entries stay when
    // a layer leaves the tree.
    QHash<QString, LayerPtr> layerMap;
    QSet<QString> deletedIds;
    std::vector<std::shared_ptr<LayerHistory>> undoStack;
    std::vector<std::shared_ptr<LayerHistory>> redoStack;

    // The board's selection, emptied by undo, redo and the clearing steps (set by the board).
    SelectProvider* selectProvider = nullptr;
    // Where commands go (the dispatcher unless a board or test says otherwise).
    CommandSink dispatchCommand;
    // Sends the command to dispatchCommand, or to the dispatcher when there is none.
    void post(const UserInterfaceEvent& event);
    // The zoom imports scale by; the current board's zoom unless a board says otherwise.
    std::function<double()> currentZoom;

    // ---- adding ----
    // Feature layers are appended whatever the index, without a record; a board layer becomes
    // boardLayer. Other layers take the usual add step.
    virtual void addLayer(const LayerPtr& layer, bool history = true, std::optional<int> index = std::nullopt);
    // The usual add step at a position (used for feature layers that must sit below the design).
    void addPreLayer(const LayerPtr& layer, int index);
    void insert(int index, const LayerPtr& layer, bool history = false);
    void putIfAbsent(const LayerPtr& layer, bool history);
    void insertLayer(int index, const LayerPtr& layer);
    void insertAll(int index, const LayerList& list);
    // Enters the layer and everything below it in layerMap.
    void registerLayer(const LayerPtr& layer);

    // ---- removing ----
    void removeAtIndex(int index);
    void remove(const LayerPtr& layer);
    // With history, each removed layer other than a frame or rubber band gets its own record.
    void removeWhere(const LayerTest& test, bool history = false);
    void removeLayerById(const QString& id);
    void recursionRemoveLayerById(LayerList& list, const QString& id);
    // The sibling list (in `list` or below) that holds the id, depth first; nullptr when absent.
    static LayerList* _findLayerById(LayerList& list, const QString& id);

    // ---- reading ----
    // The design layers top first, without feature layers; a new list.
    LayerList getLayers() const;
    // The first hit among the top-level layers in paint order, each searched down its groups; the
    // one rule by which records find layers. LayerLookup finds the same for many ids at once.
    LayerPtr getLayerDataById(const QString& id) const;
    // A lazy view of the live list.
    template <class F>
    auto where(F test) const {
        return layers | std::views::filter(std::move(test));
    }
    int indexWhere(const LayerTest& test) const;
    // Where the grid sits: the grid display layer's index, else the grid style layer's; -1 without either.
    int gridLayerIndex() const;
    bool isNotEmpty() const;
    bool undoable() const { return !undoStack.empty(); }
    bool redoAble() const { return !redoStack.empty(); }

    // ---- history ----
    // The record keeps the board's view of the moment with what it holds.
    void pushHistory(std::shared_ptr<LayerHistory> record);
    // A record that cannot make its whole change on the current tree is dropped (with a log
    // line), never half applied nor moved to the other stack. One whose change the layers refuse
    // stays where it is, and the user is told.
    void undo();
    void redo();
    // The layers (with all below them) were moved by `by` without a record, as a nudge moves them:
    // the move is logged for the records to catch up with, so that an undo keeps it. A held arrow's
    // repeats add to one entry, whatever the history.
    void followMove(const LayerList& moved, const QPointF& by);
    // The tree changed shape without a record (a row moved in the Layers panel): the next nudge
    // is not taken as a repeat of the one before, whose layers may no longer be all it moves.
    void followTreeEdit() { _lastNudged.clear(); }
    // How many nudges the log keeps: past that, every record catches up with them and the log is
    // cleared. Each entry holds the ids of all it moved, and a record catches up with each. The
    // records catch up a share at each new entry, so that the log seldom reaches its bound and no
    // nudge waits for them all.
    static constexpr std::size_t kNudgeLogBound = 64;
    // The nudges logged since the first record, counted from the provider's start.
    std::size_t nudgeCount() const { return _nudgeBase + _nudges.size(); }
    const Nudge& nudgeAt(std::size_t k) const { return _nudges[k - _nudgeBase]; }
    // The optional maps of a transform record, by layer id.
    struct TransformMaps {
        IdValueMap<double> fontLineSpace;
        IdValueMap<double> fontSpace;
        IdValueMap<double> newRotateMap;
        IdValueMap<double> originRotateMap;
        // Sizes and spacings of the texts a size or spacing input changed, before and after.
        IdValueMap<TextSizeSpacing> originTextMap;
        IdValueMap<TextSizeSpacing> newTextMap;
        // The mirror the change made of each layer (a scale by -1 on the mirrored axes); the
        // identity when it made none.
        Matrix4 mirror;
        // The turn the change made, in radians, when it turned the layers.
        std::optional<double> turn;
        // The mirror flags (inverseX, inverseY) of the layers a drag changed, before and after it.
        QHash<QString, std::pair<bool, bool>> originInverseMap;
        QHash<QString, std::pair<bool, bool>> newInverseMap;
    };
    // Pushes one TransformHistory with the selection frame's bounds and the board's view; nothing
    // for an empty selection, empty bounds maps or an empty new rectangle.
    void addLayerTransformToHistory(const IdValueMap<QRectF>& originBounds, const IdValueMap<QRectF>& newBounds,
                                    const TransformMaps& maps = {});
    // For each container among the layers, the ids of all below it, for a record that holds it; the
    // same set as the record on top of the undo stack holds for it when nothing changed below it
    // since: records of one container in a row keep one.
    QHash<QString, QSet<QString>> membersOf(const LayerList& layers) const;
    using BoardView = ::BoardView;
    // None without a laid-out board.
    std::optional<BoardView> boardView() const;

    // ---- overlays and clearing ----
    // The top of the paint order: directly below an overlay that closes the list, else the end.
    int topIndex() const;
    // Drops the selection's frame, takes frames and rubber bands off the list and empties the
    // selection; a node-editing overlay stays.
    void clearOverLayer();
    // Keeps only the mat-family layers and the selection frame; empties the selection, the index,
    // the deleted ids, both stacks and the nudge log.
    void clearAllLayersAndHistory();
    virtual void dispose();

    // ---- importing (answers arrive on the main thread) ----
    // One root folder in document coordinates scaled by the zoom, with one record. Adds nothing and
    // fails with SvgImportError when the text does not parse or holds nothing readable.
    QFuture<void> addLayerFromSvgString(const QString& svg);
    // One new folder, placed at the next paint, holding the elements of every text that parses into
    // something readable.
    QFuture<void> addLayerFromSvgs(const QStringList& svgs);
    // A bitmap with its traced outline in one folder (the bitmap alone without an outline); fails
    // with ImageDecodeError when the bytes are not an image.
    QFuture<void> addLayerFromSvgAndBitmap(const std::optional<QString>& svg, const QByteArray& imageBytes);
    // The document's first element; null when there is no text, no parse or no element.
    QFuture<LayerPtr> parseSinglePathSvg(const std::optional<QString>& svg);

protected:
    void step(std::vector<std::shared_ptr<LayerHistory>>& from, std::vector<std::shared_ptr<LayerHistory>>& to,
              bool undoing);
    void _handleAddLayer(const LayerPtr& layer, bool history, std::optional<int> index);
    double zoom() const;

    // Context of the import continuations: they are dropped with the provider.
    std::unique_ptr<QObject> _guard;

private:
    // Before a new entry of the nudge log: the records furthest behind catch up with it (all of
    // them at the bound), and the entries every record has seen are dropped.
    void catchUpShare();
    static constexpr std::size_t kCatchUpSpan = kNudgeLogBound * 7 / 8;
    // Records owed a catch-up, in kCatchUpSpan-ths: the share left over from the entries before.
    std::size_t _catchUpDue = 0;
    // Empties the nudge log, which no record needs any more.
    void dropNudges();

    std::vector<Nudge> _nudges;
    std::size_t _nudgeBase = 0;
    // The layers the last nudge moved while it may take the next one's move (no record pushed or
    // applied since); empty otherwise.
    LayerList _lastNudged;
};

// Finds layers by id as the provider's getLayerDataById does (the same walk of its tree), for the
// many ids of one step while the tree keeps its shape: past a few lookups the tree is walked once
// into an index, not once per id.
class LayerLookup {
public:
    explicit LayerLookup(const LayerProvider& provider) : _provider(provider) {}
    LayerPtr operator()(const QString& id) const;

private:
    // Lookups by walking the tree before the index is built: a record of a few layers walks no more.
    static constexpr int kWalks = 4;
    const LayerProvider& _provider;
    mutable int _walks = 0;
    mutable std::optional<QHash<QString, LayerPtr>> _index;
};

// The layer store of the output board: additions are never recorded nor shown in the layer tree.
class LayerOutputProvider : public LayerProvider {
public:
    void addLayer(const LayerPtr& layer, bool history = true, std::optional<int> index = std::nullopt) override;
};
