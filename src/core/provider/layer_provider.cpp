/*
 * Holds the layers of a board as one list, changes that list, and lets the changes be undone and
 * redone. The usual addition runs through _handleAddLayer, which places the layer, tells the
 * listener, indexes it by id and pushes a record. pushHistory stamps a record with the board's
 * view and the count of logged nudges, and step carries it between the two stacks. Nudges make no
 * record: followMove logs them, and the records catch up with the log in shares before old entries
 * are dropped. Imports parse asynchronously and continue on _guard's thread, where they end in an
 * addition to the same list.
 */
#include "core/provider/layer_provider.h"

#include <QPromise>
#include <algorithm>
#include <typeinfo>

#include "core/application/application.h"
#include "core/event/canvas_event.h"
#include "core/event/event_dispatcher.h"
#include "core/graphic/history/create_history.h"
#include "core/graphic/history/delete_history.h"
#include "core/graphic/history/transform_history.h"
#include "core/graphic/layer/feature/nv_cut_pad_layer.h"
#include "core/graphic/layer/feature/nv_multiple_over_layer.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/layer/feature/nv_painting_board_layer.h"
#include "core/graphic/layer/feature/nv_painting_grid_show_layer.h"
#include "core/graphic/layer/feature/nv_painting_grid_style_layer.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/image_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/layer/utils/svg_parse.h"
#include "core/provider/select_provider.h"
#include "core/utils/user_notice.h"
#include "foundation/log/log.h"
#include "localization/string_ext.h"

namespace {
// Shared by removeWhere and clearOverLayer, so both agree on which top-level entries are passing
// overlays that get no delete record.
bool isFrameOrBand(const LayerPtr& l) {
    return dynamic_cast<const NVToolsOverlayer*>(l.get()) || dynamic_cast<const NVMultipleOverLayer*>(l.get());
}
bool isFolderFamily(const LayerPtr& l) { return dynamic_cast<const FolderLayer*>(l.get()) != nullptr; }

// The parse's answer, or none when the parse failed with an error.
std::optional<SvgParseResponse> settled(QFuture<SvgParseResponse>& f) {
    try {
        // result() rethrows an exception stored in the future, so a failed parse ends up in the
        // catch below and callers test an optional instead.
        return f.result();
    } catch (...) {
        return std::nullopt;
    }
}

// Appends the child and stamps the folder's ancestor id over the whole folder again.
void appendStamped(FolderLayer& folder, const LayerPtr& child) {
    folder.addChild(child);
    folder.updateLayerAncestorId(folder.ancestorId);
}
}  // namespace

// Continuations given this object as context run in the thread it lives in, the one that
// constructs the provider.
LayerProvider::LayerProvider() : _guard(std::make_unique<QObject>()) {}

LayerProvider::~LayerProvider() = default;

LayerProvider::NewLayerListener& LayerProvider::newLayerDataListener() {
    // Created at the first call and handed out by reference, so assigning to the result installs
    // the listener for every provider. An empty function tests false where it is called.
    static NewLayerListener listener;
    return listener;
}

// ---- adding ----

void LayerProvider::addLayer(const LayerPtr& layer, bool history, std::optional<int> index) {
    if (!layer) return;
    // Feature layers leave here before the usual step, so they are neither announced to the
    // listener nor entered in layerMap.
    if (isFeature(layer)) {
        layers.push_back(layer);
        if (auto board = std::dynamic_pointer_cast<NvPaintingBoardLayer>(layer)) boardLayer = board;
        return;
    }
    _handleAddLayer(layer, history, index);
}

void LayerProvider::_handleAddLayer(const LayerPtr& layer, bool history, std::optional<int> index) {
    if (index) insertLayer(*index, layer);
    else layers.push_back(layer);
    if (const auto& listener = newLayerDataListener()) listener(layer, index);
    // Only addPreLayer brings a feature layer this far. It has been placed and announced by now,
    // but is still not indexed or recorded.
    if (isFeature(layer)) return;
    registerLayer(layer);
    if (history) pushHistory(std::make_shared<CreateHistory>(layer));
}

void LayerProvider::registerLayer(const LayerPtr& layer) {
    const QHash<QString, LayerPtr> maps = layer->findMaps();
    // insert replaces the value of a known id, so a layer added again under the same id is the one
    // the map gives from then on.
    for (auto it = maps.begin(); it != maps.end(); ++it) layerMap.insert(it.key(), it.value());
}

void LayerProvider::addPreLayer(const LayerPtr& layer, int index) { _handleAddLayer(layer, true, index); }

// Unlike addPreLayer, this neither tells the listener nor fills layerMap; the caller registers the
// layer if it must be found there.
void LayerProvider::insert(int index, const LayerPtr& layer, bool history) {
    insertLayer(index, layer);
    if (history) pushHistory(std::make_shared<CreateHistory>(layer));
}

void LayerProvider::putIfAbsent(const LayerPtr& layer, bool history) {
    if (!layer) return;
    // Compares ids at the top level only: a layer with the same id nested in a folder does not
    // stop the addition.
    if (std::any_of(layers.begin(), layers.end(), [&](const LayerPtr& l) { return l->id == layer->id; })) return;
    layers.push_back(layer);
    if (history) pushHistory(std::make_shared<CreateHistory>(layer));
}

void LayerProvider::insertLayer(int index, const LayerPtr& layer) {
    // An index outside the list is pulled to its nearest end: with 4 layers, -3 inserts at 0 and 9
    // inserts at 4, which appends.
    const int at = std::clamp(index, 0, int(layers.size()));
    layers.insert(layers.begin() + at, layer);
}

// The block keeps its own order: inserting two layers at 1 puts them at 1 and 2 and shifts the
// former entry 1 to 3. No record is pushed and no id is indexed.
void LayerProvider::insertAll(int index, const LayerList& list) {
    const int at = std::clamp(index, 0, int(layers.size()));
    layers.insert(layers.begin() + at, list.begin(), list.end());
}

// ---- removing ----

void LayerProvider::removeAtIndex(int index) {
    if (index < 0 || index >= int(layers.size())) return;
    layers.erase(layers.begin() + index);
}

// Matches the object itself, not its id, and takes out its first occurrence; removeLayerById takes
// out all top-level layers with the id.
void LayerProvider::remove(const LayerPtr& layer) {
    auto it = std::find(layers.begin(), layers.end(), layer);
    if (it != layers.end()) layers.erase(it);
}

void LayerProvider::removeWhere(const LayerTest& test, bool history) {
    // The test sees the list as it is; records are pushed in list order as layers leave.
    LayerList kept;
    kept.reserve(layers.size());
    std::vector<LayerPtr> removed;
    for (const LayerPtr& l : layers) {
        if (test(l)) removed.push_back(l);
        else kept.push_back(l);
    }
    // Without a match the list stays untouched, because kept is moved into place only below this
    // point.
    if (removed.empty()) return;
    layers = std::move(kept);
    if (!history) return;
    for (const LayerPtr& l : removed) {
        // One record per layer means that three removed layers take three undo steps, the last in
        // list order first.
        if (!isFrameOrBand(l)) pushHistory(std::make_shared<DeleteHistory>(LayerList{l}));
    }
}

void LayerProvider::removeLayerById(const QString& id) {
    std::erase_if(layers, [&](const LayerPtr& l) { return l->id == id; });
}

void LayerProvider::recursionRemoveLayerById(LayerList& list, const QString& id) {
    // Erases every layer with the id from the first sibling list that holds it; other lists
    // further on are not searched.
    if (LayerList* holder = _findLayerById(list, id)) std::erase_if(*holder, [&](const LayerPtr& l) { return l->id == id; });
}

LayerList* LayerProvider::_findLayerById(LayerList& list, const QString& id) {
    for (const LayerPtr& l : list) {
        // A layer is tested before its children, and the address returned is that of the live
        // list, so the caller edits the tree itself.
        if (l->id == id) return &list;
        if (LayerList* found = _findLayerById(l->children, id)) return found;
    }
    return nullptr;
}

// ---- reading ----

LayerList LayerProvider::getLayers() const {
    LayerList out;
    // Walks the paint order backwards: a list of mat, rectangle, text, where the mat is a feature
    // layer, gives text, rectangle.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if (!isFeature(*it)) out.push_back(*it);
    }
    return out;
}

LayerPtr LayerProvider::getLayerDataById(const QString& id) const {
    if (id.isEmpty()) return nullptr;
    for (const LayerPtr& l : layers) {
        if (LayerPtr found = l->findLayerById(id)) return found;
    }
    return nullptr;
}

LayerPtr LayerLookup::operator()(const QString& id) const {
    // The first four calls walk the tree and the fifth builds the index. From then on changes to
    // the tree go unnoticed, so a lookup must not be kept across them.
    if (!_index && _walks < kWalks) {
        ++_walks;
        return _provider.getLayerDataById(id);
    }
    if (!_index) {
        _index.emplace();
        for (const LayerPtr& l : _provider.layers) l->indexLayersById(*_index);
    }
    // value() gives a null pointer for an unknown id, the same answer as the walk.
    return id.isEmpty() ? nullptr : _index->value(id);
}

int LayerProvider::indexWhere(const LayerTest& test) const {
    for (int i = 0; i < int(layers.size()); ++i) {
        if (test(layers[size_t(i)])) return i;
    }
    return -1;
}

int LayerProvider::gridLayerIndex() const {
    // The display layer wins wherever it stands: with the style layer at 0 and the display layer
    // at 3 the answer is 3.
    const int shown = indexWhere([](const LayerPtr& l) { return dynamic_cast<const NvPaintingGridShowLayer*>(l.get()); });
    if (shown >= 0) return shown;
    return indexWhere([](const LayerPtr& l) { return dynamic_cast<const NvPaintingGridStyleLayer*>(l.get()); });
}

bool LayerProvider::isNotEmpty() const {
    return std::any_of(layers.begin(), layers.end(), [](const LayerPtr& l) { return !isFeature(l); });
}

// ---- history ----

void LayerProvider::pushHistory(std::shared_ptr<LayerHistory> record) {
    if (!record) return;
    // A new change starts from the present state, so the steps undone before it can no longer be
    // redone.
    redoStack.clear();
    record->view = boardView();
    // Nudges logged up to now are already part of the state this record describes, so it counts
    // them as seen and has only later ones to catch up with.
    record->nudgesSeen = nudgeCount();
    // Makes the next nudge open a new entry. Added to the last one, its move would sit in an entry
    // this record counts as seen and would be missed.
    _lastNudged.clear();
    undoStack.push_back(std::move(record));
}

void LayerProvider::undo() { step(undoStack, redoStack, true); }

void LayerProvider::redo() { step(redoStack, undoStack, false); }

void LayerProvider::step(std::vector<std::shared_ptr<LayerHistory>>& from,
                         std::vector<std::shared_ptr<LayerHistory>>& to, bool undoing) {
    // Runs before the stack is looked at, so undo or redo empties the selection even when there is
    // nothing to apply.
    clearOverLayer();
    if (from.empty()) return;
    std::shared_ptr<LayerHistory> record = from.back();
    from.pop_back();
    // The record is already off its stack here, so returning without pushing it anywhere is what
    // drops it.
    if (undoing ? !record->canUndo(*this) : !record->canRedo(*this)) {
        Log::d(QStringLiteral("Instance of 'LayerProvider'"),
               undoing ? QStringLiteral("history record cannot undo, dropped")
                       : QStringLiteral("history record cannot redo, dropped"));
        return;
    }
    record->followView(*this);
    // Applying a record changes the layers, so a nudge after it must not be added to the entry
    // logged before it.
    _lastNudged.clear();
    try {
        undoing ? record->undo(*this) : record->redo(*this);
    } catch (const HistoryRefused& refused) {
        // Back on the stack it came from, so the same step can be tried again later.
        from.push_back(std::move(record));
        UserNotice::showError(StringExt::localString(refused.messageKey));
        return;
    }
    to.push_back(std::move(record));
}

void LayerProvider::followMove(const LayerList& moved, const QPointF& by) {
    if (by.isNull()) return;
    if (undoStack.empty() && redoStack.empty()) {
        // No record to keep it: what was logged is needed by none either.
        dropNudges();
        return;
    }
    // A held arrow's repeats: the same layers again, nothing recorded or applied since.
    if (!_lastNudged.empty() && moved == _lastNudged && _nudges.back().view == boardView()) {
        _nudges.back().by += by;
        return;
    }
    Nudge nudge{{}, {}, by, boardView()};
    const std::function<void(const LayerPtr&)> collect = [&](const LayerPtr& l) {
        if (!l) return;
        // Adds each id's hash once, and a sum does not depend on the order of the walk, so the
        // same layers picked in another order give the same value.
        if (!nudge.ids.contains(l->id)) nudge.selection += qHash(l->id);
        nudge.ids.insert(l->id);
        for (const LayerPtr& c : l->children) collect(c);
    };
    for (const LayerPtr& l : moved) {
        if (!l) continue;
        // moved holds just the layers that were named, while ids also holds everything below them.
        nudge.moved.insert(l->id);
        collect(l);
    }
    if (nudge.ids.isEmpty()) return;
    // Must come before the new entry is pushed: the records then catch up with finished entries
    // only, and the new one stays open for repeats.
    catchUpShare();
    for (auto logged = _nudges.rbegin(); logged != _nudges.rend(); ++logged) {
        if (!logged->sameLayers(nudge)) continue;
        // Copies of a QSet share their data, so a run of nudges of one selection holds its ids in
        // memory once instead of once per entry.
        nudge.ids = logged->ids;
        nudge.moved = logged->moved;
        break;
    }
    _nudges.push_back(std::move(nudge));
    _lastNudged = moved;
}

void LayerProvider::catchUpShare() {
    if (_nudges.empty()) return;
    std::vector<LayerHistory*> records;
    records.reserve(undoStack.size() + redoStack.size());
    for (const auto* stack : {&undoStack, &redoStack}) {
        for (const std::shared_ptr<LayerHistory>& record : *stack) records.push_back(record.get());
    }
    // At the bound, all of them; else those furthest behind, as many at each new entry as has each
    // catch up about once in kCatchUpSpan entries: the nudges of one selection over that span are
    // still taken as one.
    _catchUpDue += records.size();
    // kCatchUpSpan is 64 * 7 / 8 = 56. With 100 records the first entry gives a share of 1 and
    // leaves 44; the next has 144 due, which gives 2 and leaves 32. With 10 records the share
    // stays 0 until the sixth entry, when 60 are due.
    std::size_t share = std::min(records.size(), _catchUpDue / kCatchUpSpan);
    _catchUpDue %= kCatchUpSpan;
    if (_nudges.size() >= kNudgeLogBound) share = records.size();
    const auto behind = [](const LayerHistory* a, const LayerHistory* b) { return a->nudgesSeen < b->nudgesSeen; };
    // Brings the share of records with the lowest nudgesSeen to the front without sorting the
    // rest. When the share is all of them, the middle iterator equals the end, which nth_element
    // accepts and leaves as it is.
    std::nth_element(records.begin(), records.begin() + std::ptrdiff_t(share), records.end(), behind);
    for (std::size_t i = 0; i < share; ++i) records[i]->catchUp(*this);
    // The entries every record has seen are needed by none.
    std::size_t seen = nudgeCount();
    for (const LayerHistory* record : records) seen = std::min(seen, record->nudgesSeen);
    // No record on a stack has seen less than _nudgeBase, so this cannot go below zero. With a
    // base of 40, ten entries and the slowest record at 43, three entries go and the base becomes
    // 43.
    const std::size_t drop = seen - _nudgeBase;
    _nudges.erase(_nudges.begin(), _nudges.begin() + std::ptrdiff_t(drop));
    _nudgeBase = seen;
}

void LayerProvider::dropNudges() {
    // The base grows by what is dropped, so nudgeCount stays the same and the counts kept in
    // records never run backwards. Call this only when both stacks are empty, or a record would
    // ask for entries that are gone.
    _nudgeBase += _nudges.size();
    _nudges.clear();
    _lastNudged.clear();
}

void LayerProvider::addLayerTransformToHistory(const IdValueMap<QRectF>& originBounds,
                                               const IdValueMap<QRectF>& newBounds, const TransformMaps& maps) {
    if (!selectProvider || !selectProvider->isSelected()) {
        Log::d(QStringLiteral("Instance of 'LayerProvider'"), QStringLiteral("selected layers is empty"));
        return;
    }
    TransformHistory::Fields fields;
    if (originBounds.empty() || newBounds.empty()) return;
    // A turn keeps the centre of what it turned: the frame before it, around the layers as they were.
    for (const auto& entry : originBounds) fields.rotateBounds |= entry.second;
    for (const auto& entry : newBounds) {
        // A single empty rectangle at the origin gives up the whole record, not just that layer's
        // part.
        if (entry.second == QRectF(0, 0, 0, 0)) return;
    }
    fields.originBounds = originBounds;
    fields.newBounds = newBounds;
    fields.originRotate = maps.originRotateMap;
    fields.newRotate = maps.newRotateMap;
    fields.fontSpace = maps.fontSpace;
    fields.fontLineSpace = maps.fontLineSpace;
    fields.originText = maps.originTextMap;
    fields.newText = maps.newTextMap;
    fields.mirror = maps.mirror;
    fields.turn = maps.turn;
    fields.originInverse = maps.originInverseMap;
    fields.newInverse = maps.newInverseMap;
    // Read before the push, so membersOf compares with the preceding record. A selected folder
    // without children still gets an entry with an empty set, and so counts as a container.
    fields.members = membersOf(selectProvider->selected);
    fields.holdsContainers = !fields.members.isEmpty();
    pushHistory(std::make_shared<TransformHistory>(std::move(fields)));
}

// The parameter hides the member of the same name: only the containers passed in are looked at. A
// container's own id is not among its members.
QHash<QString, QSet<QString>> LayerProvider::membersOf(const LayerList& layers) const {
    QHash<QString, QSet<QString>> out;
    for (const LayerPtr& container : layers) {
        if (!isFolderFamily(container)) continue;
        QSet<QString> ids;
        const std::function<void(const LayerData&)> collect = [&](const LayerData& l) {
            for (const LayerPtr& c : l.children) {
                ids.insert(c->id);
                collect(*c);
            }
        };
        collect(*container);
        const QSet<QString>* held = undoStack.empty() ? nullptr : undoStack.back()->members(container->id);
        // When the sets are equal, the one already held is stored, so consecutive records share
        // its data instead of each keeping a copy.
        out.insert(container->id, held && *held == ids ? *held : ids);
    }
    return out;
}

int LayerProvider::topIndex() const {
    // With five layers and an overlay last the answer is 4, and inserting there lands just beneath
    // the overlay; without one it is 5.
    return !layers.empty() && isOverlayer(layers.back()) ? int(layers.size()) - 1 : int(layers.size());
}

std::optional<LayerProvider::BoardView> LayerProvider::boardView() const {
    // A zero original width counts as not laid out, which also keeps the division below defined.
    if (!boardLayer || !boardLayer->originBounds || boardLayer->originBounds->width() == 0) return std::nullopt;
    const std::optional<QRectF> current = boardLayer->boundingBox();
    if (!current) return std::nullopt;
    // The scale is the present width over the original one: a board laid out 400 wide and now 600
    // wide gives 1.5.
    return BoardView{current->topLeft(), current->width() / boardLayer->originBounds->width()};
}

// ---- overlays and clearing ----

void LayerProvider::clearOverLayer() {
    if (selectProvider) selectProvider->overlay.reset();
    std::erase_if(layers, isFrameOrBand);
    if (selectProvider) selectProvider->replaceAllLayers({});
}

void LayerProvider::clearAllLayersAndHistory() {
    // One pass: a design of tens of thousands of layers goes at once.
    std::erase_if(layers, [](const LayerPtr& l) {
        return !dynamic_cast<const NVCutPadLayer*>(l.get()) && !dynamic_cast<const NVToolsOverlayer*>(l.get());
    });
    if (selectProvider && selectProvider->isSelected()) selectProvider->replaceAllLayers({});
    layerMap.clear();
    deletedIds.clear();
    undoStack.clear();
    redoStack.clear();
    // Comes after both stacks are emptied, as dropNudges requires that no record is left to need
    // the log.
    dropNudges();
}

void LayerProvider::dispose() {
    clearAllLayersAndHistory();
    // Reaches the layers that the clearing kept; they are destroyed but stay in the list.
    for (const LayerPtr& l : layers) l->destroy();
}

// ---- importing ----

void LayerProvider::post(const UserInterfaceEvent& event) {
    if (dispatchCommand) dispatchCommand(event);
    else EventDispatcher::dispatch(event);
}

double LayerProvider::zoom() const {
    // An installed function wins, then the application's current board; without either, imports
    // come in at scale 1.
    if (currentZoom) return currentZoom();
    if (PaintingBoard* board = Application::currentBoard()) return board->getScale();
    return 1;
}

namespace {

// Said once an import: the elements that could not be read were left out, the others came in;
// some letters of its texts are in no font on the machine and draw nothing. Both in one toast, as
// a toast replaces the one before it; sentences ending in an ideographic full stop take no space.
void tellUnreadable(int unreadable, int lettersWithoutFont) {
    QString said;
    if (unreadable > 0) said = StringExt::localString(QStringLiteral("PART_OF_THE_FILE_COULD_NOT_BE_READ"));
    if (lettersWithoutFont > 0) {
        if (!said.isEmpty() && !said.endsWith(QChar(0x3002))) said += QLatin1Char(' ');
        said += StringExt::localString(QStringLiteral("SOME_LETTERS_ARE_IN_NO_FONT"));
    }
    if (!said.isEmpty()) UserNotice::showError(said);
}

}  // namespace

QFuture<void> LayerProvider::addLayerFromSvgString(const QString& svg) {
    return SvgParse().parseToTree(svg).then(_guard.get(), [this](const SvgParseResponse& response) {
        // Thrown inside the continuation, the error ends up in the returned future, before
        // anything was added or told. A parse that itself failed skips this continuation, and its
        // exception passes on the same way.
        if (!response.readable()) throw SvgImportError(response.overLimit);
        tellUnreadable(response.unreadable, response.lettersWithoutFont);
        const std::shared_ptr<FolderLayer> root = response.root;
        root->handleSingleGroupLayer();
        root->layerHelper.needsPlacement = false;
        const double s = zoom();
        // At a zoom of 2, an element 10 wide in the document comes in 20 wide.
        root->transform(Matrix4::scaling(s, s));
        addLayer(root);
    });
}

QFuture<void> LayerProvider::addLayerFromSvgs(const QStringList& svgs) {
    // Held by a shared pointer because std::function needs captures that can be copied, and a
    // QPromise can only be moved.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    auto roots = std::make_shared<std::vector<std::shared_ptr<FolderLayer>>>();
    auto unreadable = std::make_shared<int>(0);
    auto lettersWithoutFont = std::make_shared<int>(0);
    // Parses one text after the other, then builds the folder.
    auto step = std::make_shared<std::function<void(int)>>();
    *step = [this, svgs, roots, unreadable, lettersWithoutFont, promise, weakStep = std::weak_ptr(step)](int i) {
        if (i < svgs.size()) {
            // The stored function holds only a weak pointer to itself, since a strong one would be
            // a cycle that is never freed. The strong one taken here travels in the continuation
            // and keeps the chain alive until the next step.
            auto next = weakStep.lock();
            SvgParse().parseToTree(svgs[i]).then(_guard.get(), [roots, unreadable, lettersWithoutFont, next,
                                                                 i](QFuture<SvgParseResponse> f) {
                // Taking the future rather than its value lets this run after a failed parse too,
                // so one bad text is skipped and the next still gets its turn.
                const std::optional<SvgParseResponse> r = settled(f);
                if (r && r->readable()) {
                    roots->push_back(r->root);
                    *unreadable += r->unreadable;
                    *lettersWithoutFont += r->lettersWithoutFont;
                }
                (*next)(i + 1);
            });
            return;
        }
        tellUnreadable(*unreadable, *lettersWithoutFont);
        // When no text was readable, nothing is added, yet the future still finishes without an
        // error.
        if (!roots->empty()) {
            auto folder = std::make_shared<FolderLayer>();
            folder->layerHelper.needsPlacement = true;
            for (const auto& root : *roots) {
                const std::type_info& t = typeid(*root);
                // Each root is a FolderLayer, so the folder test below would accept groups as
                // well; asking for the exact group type first keeps a group whole, while other
                // folders are unpacked into their children.
                if (isShapeFamily(root) || t == typeid(GroupLayer)) {
                    appendStamped(*folder, root);
                } else if (isFolderFamily(root)) {
                    // Loops over a copy, so the walk does not depend on what adding a child
                    // elsewhere does to the root's own list.
                    for (const LayerPtr& child : LayerList(root->children)) appendStamped(*folder, child);
                }
            }
            // One addition for all the texts, so a single undo step covers the whole import.
            addLayer(folder);
        }
        promise->finish();
    };
    // The chain keeps itself alive through the continuations it schedules.
    auto keep = step;
    // Queued, so the caller has its future before the first parse starts. If the provider goes
    // first, the pending call is dropped with _guard, and a promise destroyed unfinished cancels
    // its future.
    QMetaObject::invokeMethod(_guard.get(), [keep] { (*keep)(0); }, Qt::QueuedConnection);
    return done;
}

QFuture<void> LayerProvider::addLayerFromSvgAndBitmap(const std::optional<QString>& svg, const QByteArray& imageBytes) {
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    toImage(imageBytes)
        .then(_guard.get(),
              [this, svg, imageBytes, promise](const QImage& image) {
                  auto folder = std::make_shared<FolderLayer>();
                  folder->layerHelper.needsPlacement = true;
                  folder->bitmapPair = false;
                  // Shared by both paths: called at once without an outline, otherwise after the
                  // parse, so the bitmap joins the folder after the outline's elements.
                  auto finish = [this, folder, image, imageBytes, promise, svg] {
                      auto imageLayer = std::make_shared<ImageLayer>(image, imageBytes);
                      imageLayer->layerHelper.needsPlacement = true;
                      LayerPtr added = imageLayer;
                      // Asks whether an outline was given, not whether it parsed: a text that
                      // fails to parse still yields a folder, holding just the bitmap.
                      if (svg) {
                          folder->addChild(imageLayer);
                          folder->bitmapPair = true;
                          added = folder;
                      }
                      // True for this exact class only. A derived provider appends and indexes the
                      // layer without a record and without telling the listener.
                      if (typeid(*this) == typeid(LayerProvider)) {
                          _handleAddLayer(added, true, std::nullopt);
                      } else {
                          layers.push_back(added);
                          registerLayer(added);
                      }
                      // Sent before the promise finishes, so whoever waits on the future continues
                      // after the layout command has gone out.
                      post(ResetLayoutCanvasEvent());
                      promise->finish();
                  };
                  if (!svg) {
                      finish();
                      return;
                  }
                  SvgParse().parseToTree(*svg).then(_guard.get(), [folder, finish](QFuture<SvgParseResponse> f) {
                      const std::optional<SvgParseResponse> r = settled(f);
                      if (r && r->code != -1 && r->root) {
                          for (const LayerPtr& child : LayerList(r->root->children)) appendStamped(*folder, child);
                      }
                      finish();
                  });
              })
        .onFailed(_guard.get(), [promise](const QException& e) {
            // Bytes that do not decode skip the continuation above and arrive here, which passes
            // the error on to the caller's future.
            promise->setException(e);
            promise->finish();
        });
    return done;
}

QFuture<LayerPtr> LayerProvider::parseSinglePathSvg(const std::optional<QString>& svg) {
    if (!svg) return QtFuture::makeReadyFuture(LayerPtr());
    return SvgParse().parseToTree(*svg).then(_guard.get(), [](QFuture<SvgParseResponse> f) -> LayerPtr {
        // A failed parse turns into a null layer, so callers test the result instead of catching.
        // The layer is only returned, not added or indexed.
        const std::optional<SvgParseResponse> r = settled(f);
        if (!r || r->code == -1 || !r->root || r->root->children.empty()) return nullptr;
        return r->root->children.front();
    });
}

// ---- output board ----

void LayerOutputProvider::addLayer(const LayerPtr& layer, bool, std::optional<int> index) {
    if (!layer) return;
    if (auto board = std::dynamic_pointer_cast<NvPaintingBoardLayer>(layer)) boardLayer = board;
    if (index) insertLayer(*index, layer);
    else layers.push_back(layer);
    if (!isFeature(layer)) registerLayer(layer);
}
