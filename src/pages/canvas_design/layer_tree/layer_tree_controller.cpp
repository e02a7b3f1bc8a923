/*
 * Keeps a flat list of rows in step with the current board's layer tree and turns presses on those
 * rows into selection, rename, visibility, grouping and delete commands. Board reports arrive
 * through the event bus and the provider's listener. They either change the rows at once or set a
 * pending flag that a queued call settles later in the event loop. Commands that rely on rows or
 * their indexes settle pending work first, so they act on the tree as it stands. Unfolding is
 * stored on the layers themselves, so a full relisting restores it. Row changes reach the view
 * through one repaint call, which stays silent while a relisting is pending.
 */
#include "pages/canvas_design/layer_tree/layer_tree_controller.h"

#include <QPainter>
#include <QPicture>
#include <QSvgRenderer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "core/application/application.h"
#include "core/event/canvas_event.h"
#include "core/event/dirty_event.h"
#include "core/event/event_dispatcher.h"
#include "core/event/layer_operation_event.h"
#include "core/event/layer_tool_event.h"
#include "core/graphic/common/nv_shape.h"
#include "core/graphic/layer/feature/nv_overlayer.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/image_layer.h"
#include "core/graphic/layer/nv_text_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/graphic/operation/layer_mutator_operation.h"
#include "core/painting_board/painting_board.h"
#include "core/provider/layer_provider.h"
#include "foundation/log/log.h"

namespace {
const QString kLayerTreeTag = QStringLiteral("LayerTreeController");
}  // namespace

LayerTreeController::LayerTreeController(QObject* parent) : ScreenController(parent) {
    // A replaceable function rather than a direct call, so the commands sent by the buttons and
    // rows can be caught without a running dispatcher.
    post = [](const UserInterfaceEvent& e) { EventDispatcher::dispatch(e); };
}

// Repeats what onClose does for the session listener, whose lambda holds a bare `this`. After
// onClose the listener id is already reset, so the second call does nothing.
LayerTreeController::~LayerTreeController() { stopFollowingTextEdit(); }

void LayerTreeController::onInit() {
    // Starts from the mode the board is already in, since onChangeSelectMode compares against this
    // copy and returns early when it matches.
    if (SelectProvider* s = selector()) selectorMode = s->mode;
    // The board's provider and the text-to-outline step report added layers to whichever panel
    // is registered at that moment (core cannot name the page's types).
    LayerProvider::newLayerDataListener() = [](const LayerPtr& layer, std::optional<int> index) {
        // The controller is looked up at each report and not captured, so the listener can outlive
        // a panel: with none registered the report is dropped, and a panel made later receives the
        // next one.
        if (auto* c = ControllerRegistry::instance().find<LayerTreeController>()) c->handleNewLayerData(layer, index);
    };
    // The returned id is what stopFollowingTextEdit needs to take the listener off again.
    if (Application* app = Application::instance()) _sessionListener = app->addSessionListener([this] { followTextEdit(); });
    subscription = eventBus().on<DirtyEvent>([this](const std::shared_ptr<const DirtyEvent>& e) {
        // The match is on the exact type, which makes the static_cast valid. An event class
        // derived from LayerTreeDirtyEvent would be ignored here.
        if (typeid(*e) == typeid(LayerTreeDirtyEvent)) _handleLayerTreeDirtyEvent(static_cast<const LayerTreeDirtyEvent&>(*e));
    });
    // A panel made anew over a board that already has layers (the design page built again after
    // signing in) lists them at once rather than waiting for the board's next change.
    refreshLayerTreeData();
}

void LayerTreeController::onClose() {
    subscription.cancel();
    stopFollowingTextEdit();
    layerFocusNode = nullptr;
}

// ---------------------------------------------------------------------------------------------
// kinds and lookups

bool LayerTreeController::isContainer(const LayerData* layer) { return dynamic_cast<const FolderLayer*>(layer); }

bool LayerTreeController::isShapeKind(const LayerData* layer) { return dynamic_cast<const ShapeLayer*>(layer); }

bool LayerTreeController::allDeleted(const LayerData& layer) {
    // A deleted container answers at once, whatever the state of its children.
    if (layer.isDeleted()) return true;
    if (!isContainer(&layer)) return false;
    // all_of over no children is true, so an empty container counts as deleted and
    // refreshLayerTreeData gives it no row.
    return std::all_of(layer.children.begin(), layer.children.end(), [](const LayerPtr& c) { return allDeleted(*c); });
}

// Asked anew on each call and not stored, because the current board can change or be absent.
// Callers of the three lookups have to handle null.
PaintingBoard* LayerTreeController::board() const { return Application::currentBoard(); }

LayerProvider* LayerTreeController::provider() const {
    PaintingBoard* b = board();
    return b ? b->layerProvider.get() : nullptr;
}

SelectProvider* LayerTreeController::selector() const {
    PaintingBoard* b = board();
    return b ? b->selectProvider.get() : nullptr;
}

void LayerTreeController::dispatch(const UserInterfaceEvent& event) {
    if (post) post(event);
}

void LayerTreeController::fireCanvasDirty() { eventBus().fireNew<CanvasDirtyEvent>(); }

int LayerTreeController::indexOfRow(const QString& layerId) const {
    // A linear scan that returns the first match. One row per layer id is the rule the listing
    // code keeps with its `listed` sets, so the first match is the row.
    for (int i = 0; i < int(entries.size()); ++i) {
        if (entries[size_t(i)].layerId == layerId) return i;
    }
    return -1;
}

void LayerTreeController::removeRows(const std::function<bool(const LayerTreeEntry&)>& test) {
    std::erase_if(entries, test);
}

void LayerTreeController::collectDescendantIds(const LayerData& layer, QSet<QString>& ids) {
    for (const LayerPtr& child : layer.children) {
        // Goes through the whole subtree, folded parts included, but leaves out the id of the
        // layer it was called with.
        ids.insert(child->id);
        collectDescendantIds(*child, ids);
    }
}

void LayerTreeController::removeDescendantRows(const LayerData& layer) {
    // The ids are gathered first so that the rows need a single pass. The container's own row
    // stays, since its id is not in the set.
    QSet<QString> ids;
    collectDescendantIds(layer, ids);
    removeRows([&](const LayerTreeEntry& e) { return ids.contains(e.layerId); });
}

void LayerTreeController::refreshLater() {
    // Any number of requests before the queued call runs lead to one listing: three refresh events
    // in a row set the flag once and queue one call.
    if (_refreshPending) return;
    _refreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is tested again because settleRows or a direct refreshLayerTreeData may
            // have done the listing already and cleared it. With `this` as the context object, Qt
            // drops the call if the controller is destroyed first.
            if (_refreshPending) refreshLayerTreeData();
        },
        Qt::QueuedConnection);
}

bool LayerTreeController::settleRows() {
    // A full listing takes precedence because it also contains the layers of the burst and ends
    // it. A true result tells the caller that row indexes it held may no longer fit.
    if (_refreshPending) refreshLayerTreeData();
    else if (_appendBurst) settleAppendBurst();
    else return false;
    return true;
}

void LayerTreeController::rebuild() {
    // The pending listing rebuilds; the rows it replaces are not worth showing.
    if (!_refreshPending) update({kRebuildId});
}

// ---------------------------------------------------------------------------------------------
// notifications

void LayerTreeController::handleNewLayerData(const LayerPtr& layer, std::optional<int> index) {
    // A layer reported with an index was inserted somewhere inside the tree, where a row put on
    // top would be wrong, so it is left to the next listing. Overlayers get no row from here.
    if (!layer || index || dynamic_cast<const NVOverlayer*>(layer.get())) return;
    // The first layer of a burst (an undone delete puts back thousands, one at a time) gets its
    // row at once, the others together after the burst.
    if (_appendBurst) {
        // Neither duplicates nor deleted layers are filtered here; settleAppendBurst does both
        // when it makes the rows.
        _appendedInBurst.push_back(layer);
        return;
    }
    // The burst opens before the check for an existing row, so the layers that follow are
    // collected even when this first one keeps the row it has.
    _appendBurst = true;
    QMetaObject::invokeMethod(this, [this] { settleAppendBurst(); }, Qt::QueuedConnection);
    // One row per layer: a layer put back (an undone delete) keeps the row it has.
    if (hasRow(layer->id)) return;
    // The row is made as a top-level one: its parent id is its own id and its indent is 0.
    entries.insert(entries.begin(),
                   LayerTreeEntry{layer->id, layer->id, layer->layerHelper.expanded, layer->ancestorId, layer, 0});
    rebuild();
}

void LayerTreeController::settleAppendBurst() {
    _appendBurst = false;
    // Emptied in the same step as it is read. When settleRows has settled the burst early, the
    // queued call finds nothing left and returns without a repaint.
    const LayerList appended = std::exchange(_appendedInBurst, {});
    // A pending listing has them.
    if (appended.empty() || _refreshPending) return;
    QSet<QString> listed;
    for (const LayerTreeEntry& e : entries) listed.insert(e.layerId);
    // The last appended on top, as when each took the first row.
    std::vector<LayerTreeEntry> added;
    // With A reported first, then B and C, A already has its row. Walking backwards collects C and
    // B, and putting them in front gives C, B, A.
    for (auto it = appended.rbegin(); it != appended.rend(); ++it) {
        const LayerPtr& layer = *it;
        // A layer may have been deleted between its report and this call, or may have been listed
        // already.
        if (layer->isDeleted() || listed.contains(layer->id)) continue;
        listed.insert(layer->id);
        added.push_back(LayerTreeEntry{layer->id, layer->id, layer->layerHelper.expanded, layer->ancestorId, layer, 0});
    }
    entries.insert(entries.begin(), added.begin(), added.end());
    rebuild();
}

void LayerTreeController::_handleLayerTreeDirtyEvent(const LayerTreeDirtyEvent& event) {
    // The copy turns a missing list into an empty one. Cases where the difference matters look at
    // event.layerDataList itself.
    const LayerList list = event.layerDataList.value_or(LayerList{});
    switch (event.type) {
    case LayerTreeOperation::update: rebuild(); break;
    // Queued and not done at once, since a single board change can report many times.
    case LayerTreeOperation::refresh: refreshLater(); break;
    case LayerTreeOperation::clearCaches:
        // A missing list and an empty one are treated alike here: both fall back to the current
        // selection, and without a board there is just a repaint.
        if (!list.empty()) clearLayersSvgCaches(list);
        else if (SelectProvider* s = selector()) clearLayersSvgCaches(s->selectedAllLayers());
        else rebuild();
        break;
    case LayerTreeOperation::clearSingleCache:
        if (!list.empty()) clearSvgCaches(list.front());
        break;
    case LayerTreeOperation::deleteMultiple:
        // Here a missing list falls back to the selection, while a list that was given but is
        // empty is passed on as it is.
        if (event.layerDataList) deleteLayers(list);
        else if (SelectProvider* s = selector()) deleteLayers(s->selectedAllLayers());
        break;
    case LayerTreeOperation::deleteSingle:
        if (!list.empty()) onDeleteLayerData(list.front());
        break;
    case LayerTreeOperation::group: onGroupPressed(); break;
    case LayerTreeOperation::ungroup: onUnGroupPressed(); break;
    }
}

// ---------------------------------------------------------------------------------------------
// rows

void LayerTreeController::refreshLayerTreeData() {
    // Cleared before the rows are built because rebuild stays silent while this flag is set;
    // clearing it later would swallow the repaint at the end.
    _refreshPending = false;
    // The listing has what was appended so far.
    _appendBurst = false;
    _appendedInBurst.clear();
    entries.clear();
    QSet<QString> listed;
    if (LayerProvider* p = provider()) {
        // The provider lists the top-level layers topmost first, which is the order of the rows.
        for (const LayerPtr& layer : p->getLayers()) {
            if (allDeleted(*layer) || listed.contains(layer->id)) continue;
            listed.insert(layer->id);
            entries.push_back(LayerTreeEntry{layer->id, layer->id, layer->layerHelper.expanded, layer->ancestorId, layer, 0});
            // The indent is passed by value, so the recursion can append to `entries` and
            // reallocate it without harm.
            if (layer->layerHelper.expanded && !layer->children.empty())
                _handleGroupLayerData(layer, entries.back().indent, entries, listed);
        }
    }
    rebuild();
}

void LayerTreeController::_handleGroupLayerData(const LayerPtr& container, double containerIndent,
                                                std::vector<LayerTreeEntry>& out, QSet<QString>& listed) {
    // A container at indent 0 puts its children at 20 and their children at 40.
    const double indent = containerIndent + kIndentStep;
    // Children are stored bottom to top, so [a, b, c] gives the rows c, b, a.
    for (auto it = container->children.rbegin(); it != container->children.rend(); ++it) {
        const LayerPtr& child = *it;
        if (allDeleted(*child) || listed.contains(child->id)) continue;
        // Marked before descending, so a layer that turns up again deeper in the tree gets no
        // second row.
        listed.insert(child->id);
        out.push_back(
            LayerTreeEntry{container->id, child->id, child->layerHelper.expanded, container->ancestorId, child, indent});
        // Descending right after the child's own row keeps a subtree contiguous, with parents
        // before their children. Inserting an unfolded part as one block and the delete pass in
        // deleteLayers both depend on that order.
        if (child->layerHelper.expanded && !child->children.empty()) _handleGroupLayerData(child, indent, out, listed);
    }
}

void LayerTreeController::_getLayerTreeEntries() {
    LayerProvider* p = provider();
    if (!p) return;
    QSet<QString> listed;
    for (const LayerTreeEntry& e : entries) listed.insert(e.layerId);
    for (const LayerPtr& layer : p->getLayers()) {
        if (listed.contains(layer->id)) continue;
        listed.insert(layer->id);
        entries.push_back(LayerTreeEntry{layer->id, layer->id, layer->layerHelper.expanded, layer->ancestorId, layer, 0});
    }
}

void LayerTreeController::onCloseOrExpandTreePressed() {
    treeVisible.set(!treeVisible.value());
    // Rows that are already there are kept when the panel opens; the list is filled just when it
    // is empty.
    if (treeVisible.value() && entries.empty()) _getLayerTreeEntries();
    rebuild();
}

void LayerTreeController::toggleExpansion(LayerTreeEntry entry, int rowIndex) {
    if (!entry.layerData) return;
    // The row shown may be a turn older than the tree: the layer's row as the tree lists it now.
    if (settleRows()) {
        // The index passed in belonged to the old rows. The row is found again by layer id, and
        // the toggle starts from its present expanded state; a layer without a row ends the call.
        rowIndex = indexOfRow(entry.layerId);
        if (rowIndex < 0) return;
        entry = entries[size_t(rowIndex)];
    }
    // Guards against an index that does not belong to this entry, which would otherwise flip the
    // flag of another layer's row.
    if (rowIndex < 0 || rowIndex >= int(entries.size()) || entries[size_t(rowIndex)].layerId != entry.layerId) return;
    const LayerPtr layer = entry.layerData;
    entry.expanded = !entry.expanded;
    entries[size_t(rowIndex)].expanded = entry.expanded;
    // The flag lives on the layer as well as in the row, because the next listing builds the rows
    // from the layer.
    layer->layerHelper.expanded = entry.expanded;
    // The row is passed by reference to its element of `entries`, so _handleLayerExpand must read
    // from it before it inserts.
    if (entry.expanded) _handleLayerExpand(layer, rowIndex, entries[size_t(rowIndex)]);
    else _handleLayerFold(entry);
    rebuild();
}

void LayerTreeController::_handleLayerExpand(const LayerPtr& container, int rowIndex, const LayerTreeEntry& containerRow) {
    // The rows below the container made apart and put in at once; still one row a layer.
    std::vector<LayerTreeEntry> below;
    QSet<QString> listed;
    // Rows already present are marked first, so a descendant that somehow has a row is not listed
    // twice.
    for (const LayerTreeEntry& e : entries) listed.insert(e.layerId);
    _handleGroupLayerData(container, containerRow.indent, below, listed);
    // The insertion may reallocate `entries` and leave containerRow dangling, so nothing may read
    // it after this line. For a container at row 2 the block begins at row 3.
    entries.insert(entries.begin() + rowIndex + 1, below.begin(), below.end());
}

void LayerTreeController::_handleLayerFold(const LayerTreeEntry& entry) {
    // Whatever the container's kind, its descendants' rows go and the rows beside it stay.
    removeDescendantRows(*entry.layerData);
}

// ---------------------------------------------------------------------------------------------
// selecting

void LayerTreeController::followTextEdit() {
    const Application* app = Application::instance();
    const bool editing = app && app->currentSessionType<TextEditSession>();
    if (editing) {
        const SelectProvider* s = selector();
        const std::shared_ptr<TextLayer> text = s ? s->selectedTextLayer() : nullptr;
        // Stored as an id, so the text layer is not kept alive by the panel. It is empty when no
        // text layer is selected.
        _textUnderEdit = text ? text->id : QString();
        return;
    }
    // After the press that closed the editor has reached the rows.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const Application* now = Application::instance();
            // Checked again because a new text session may have started in the meantime, and its
            // id must not be wiped by the end of the previous one.
            if (!now || !now->currentSessionType<TextEditSession>()) _textUnderEdit.clear();
        },
        Qt::QueuedConnection);
}

void LayerTreeController::stopFollowingTextEdit() {
    if (Application* app = Application::instance(); app && _sessionListener) app->removeSessionListener(*_sessionListener);
    // Resetting the id makes a repeated call harmless and keeps an old id from being used for
    // removal twice.
    _sessionListener.reset();
}

bool LayerTreeController::onChangeSelectMode(bool ctrl) {
    if (ctrl) {
        // An unchanged mode returns before anything is cleared or repainted.
        if (selectorMode == SelectorMode::multiple) return false;
        selectorMode = SelectorMode::multiple;
    } else {
        if (selectorMode == SelectorMode::single) return false;
        selectorMode = SelectorMode::single;
        if (LayerProvider* p = provider()) {
            // Drops the selected flags so that the press that returned the panel to single mode
            // sees a top-level layer as not selected and picks it rather than letting it go. The
            // provider's own list of selected layers is not changed here.
            for (const LayerPtr& l : p->getLayers()) l->setSelected(false);
        }
    }
    if (SelectProvider* s = selector()) s->mode = selectorMode;
    rebuild();
    return true;
}

void LayerTreeController::doSelectedHandler(const LayerPtr& layer, std::optional<bool> ctrl, bool closedItsEditor) {
    if (!layer) return;
    const Application* app = Application::instance();
    onChangeSelectMode(ctrl.value_or(app && app->isModifierCtrlCmdKey()));
    // Selecting a row ends an open rename without applying the text typed so far.
    nameController.clear();
    editingLayerId.clear();

    SelectProvider* s = selector();
    if (s) {
        // Written even when onChangeSelectMode returned early, because the current board's
        // selector may hold another mode than this controller.
        s->mode = selectorMode;
        // A press toggles: a layer already flagged as selected is let go, unless the press has
        // just closed its editor.
        bool select = closedItsEditor || !layer->layerHelper.selected;
        const auto holdsLayer = [&] {
            return std::any_of(s->selected.begin(), s->selected.end(), [&](const LayerPtr& l) { return l->id == layer->id; });
        };
        if (selectorMode == SelectorMode::single) {
            // When the pressed layer is a selected one inside a container, the flag on its
            // top-level ancestor is taken off too.
            if (layer->layerHelper.selected && !isTopLevel(*layer)) {
                if (LayerProvider* p = provider()) {
                    if (LayerPtr top = p->getLayerDataById(layer->ancestorId)) top->setSelected(false);
                }
            }
            // Iterates over a copy because removeLayer changes s->selected. If the pressed layer
            // is itself in the selection, the loop stops at once and the toggle decides.
            for (const LayerPtr& sel : LayerList(s->selected)) {
                if (holdsLayer()) break;
                if (sel->id == layer->id || sel->findLayerById(layer->id)) {
                    // A selected layer that contains the pressed one gives way to it. With folder
                    // F selected, a press on its child c removes F and sets `select`, so c is
                    // picked even if it carried a selected flag.
                    s->removeLayer(sel);
                    select = true;
                }
            }
        } else {
            // Keeps the multiple selection free of layers nested in one another. With child c
            // selected, adding its folder F removes c; with F selected, pressing c removes F and
            // picks c.
            for (const LayerPtr& sel : LayerList(s->selected)) {
                if (sel->id == layer->id) break;
                if (sel->findLayerById(layer->id)) {
                    s->removeLayer(sel);
                    select = true;
                } else if (layer->findLayerById(sel->id)) {
                    s->removeLayer(sel);
                }
            }
        }
        if (select) {
            s->addLayer(layer);
            // Moving the view needs bounds. Without them the layer is still selected and just the
            // focus step is left out.
            if (const std::optional<QRectF> bounds = layer->boundingBox()) dispatch(FocusLayerInCanvasEvent(*bounds));
            else Log::e(kLayerTreeTag, QStringLiteral("聚焦热点图层：target layer bounds is null"));
        } else {
            s->removeLayer(layer);
        }
    }
    rebuild();
    if (PaintingBoard* b = board()) b->redrawOverLayer(b->selectProvider->selected);
    else fireCanvasDirty();
}

// ---------------------------------------------------------------------------------------------
// renaming and visibility

void LayerTreeController::enterChangeNameMode(const LayerPtr& layer) {
    if (!layer) return;
    // Starting a rename while another is open applies the other one's text first. An empty text is
    // dropped and that layer keeps its name.
    if (!nameController.isEmpty() && !editingLayerId.isEmpty()) {
        if (LayerProvider* p = provider()) {
            if (LayerPtr open = p->getLayerDataById(editingLayerId)) open->setLayerName(nameController);
        }
    }
    editingLayerId = layer->id;
    // A layer without a name of its own starts the field with its generated description, because
    // isEditing takes an empty text to mean that no rename is open.
    nameController = layer->layerName.value_or(layer->toString());
    rebuild();
    // The delay leaves room for the repaint to bring up the field. The pointer is read when the
    // timer fires and is null if the widget has gone by then; the timer itself ends with the
    // controller.
    QTimer::singleShot(kRenameFocusDelayMs, this, [this] {
        if (layerFocusNode) layerFocusNode->setFocus(Qt::OtherFocusReason);
    });
}

void LayerTreeController::onChangeLayerName(const LayerPtr& layer) {
    if (layer) layer->setLayerName(nameController);
    nameController.clear();
    editingLayerId.clear();
    rebuild();
}

void LayerTreeController::doVisibleHandler(const LayerPtr& layer) {
    if (!layer) return;
    // A row a turn older than the tree may stand for a layer that left it.
    if (settleRows() && !hasRow(layer->id)) return;
    LayerMutatorOperation().doVisibleWithLayer(layer, !layer->isVisible());
    fireCanvasDirty();
    rebuild();
}

// ---------------------------------------------------------------------------------------------
// thumbnails

std::shared_ptr<QPicture> LayerTreeController::getSvgString(const LayerPtr& layer) {
    if (!layer) return nullptr;
    // The key is the id alone, so a changed layer keeps showing its old picture until
    // clearSvgCaches removes the entry.
    if (auto it = svgImageCache.constFind(layer->id); it != svgImageCache.constEnd()) return *it;
    LayerSvgOptions options;
    // A hidden layer still gets a thumbnail of its contents.
    options.ignoreInVisible = true;
    // The layer yields a bare fragment, which needs a root element before the renderer can parse
    // it. A layer without SVG becomes an empty document.
    const QString document = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\">") +
                             layer->toSvgString(options).value_or(QString()) + QStringLiteral("</svg>");
    ++_thumbnailRenders;
    auto picture = std::make_shared<QPicture>();
    QSvgRenderer renderer(document.toUtf8());
    if (renderer.isValid()) {
        QPainter painter(picture.get());
        // Drawn in document units: the view fits the picture's own bounds into its frame.
        renderer.render(&painter, renderer.viewBoxF());
    }
    // The picture is stored even if the document was invalid, so a layer that cannot be drawn is
    // not rendered again at every repaint.
    svgImageCache.insert(layer->id, picture);
    return picture;
}

void LayerTreeController::clearSvgCaches(const LayerPtr& layer) {
    // The entry of an image layer is left in place.
    if (!layer || layer->isImageLayer()) return;
    if (isShapeKind(layer.get())) {
        svgImageCache.remove(layer->id);
        return;
    }
    // Containers pass the request down to their shapes; no entry under the container's own id is
    // removed.
    for (const LayerPtr& child : layer->children) clearSvgCaches(child);
}

void LayerTreeController::clearLayersSvgCaches(const LayerList& list) {
    for (const LayerPtr& l : list) clearSvgCaches(l);
    rebuild();
}

// ---------------------------------------------------------------------------------------------
// group, ungroup, delete, new

void LayerTreeController::onGroupPressed() {
    Log::d(this, QStringLiteral("点击了编组按钮 "));
    SelectProvider* s = selector();
    // Ctrl+G and the menu ask what the Group button asks.
    if (!s || !s->layerGroupEnable()) return;
    // Taken before the command so that the two selections can be compared afterwards. This relies
    // on the grouping having run by the time dispatch returns.
    const LayerList picked = s->selectedAllLayers();
    dispatch(GroupEvent(NVLayerOperation::group));
    // A grouping picks its new group, which opens; a refused one changes nothing.
    if (s->selectedAllLayers() == picked) return;
    // The flag must be set before the listing, which reads it to decide whether to descend into
    // the new group.
    for (const LayerPtr& l : s->selectedAllLayers()) l->layerHelper.expanded = true;
    refreshLayerTreeData();
}

void LayerTreeController::onUnGroupPressed() {
    Log::d(this, QStringLiteral("点击了解组按钮 "));
    SelectProvider* s = selector();
    if (!s || !s->layerUngroupEnable()) return;
    dispatch(GroupEvent(NVLayerOperation::ungroup));
    refreshLayerTreeData();
}

void LayerTreeController::onDeletePressed() {
    Log::d(this, QStringLiteral("点击了删除按钮 "));
    // Sends the command and leaves the rows alone; they change when the board reports the delete.
    dispatch(DeleteLayerEvent());
}

void LayerTreeController::onCreatePressed() {
    Log::d(this, QStringLiteral("点击了新建按钮 "));
    auto folder = std::make_shared<FolderLayer>();
    // layerOnReorder reads this flag and refuses most moves into or out of a tree whose top-level
    // folder has it set.
    folder->bitmapPair = false;
    // A layer whose ancestor is itself counts as top-level.
    folder->ancestorId = folder->id;
    dispatch(CreateLayerEvent(folder));
}

void LayerTreeController::deleteLayers(const LayerList& list) {
    // The rows it works on are those of the tree as it is now.
    settleRows();
    // A container left with nothing live is deleted too, as an undo step of its own, unless a
    // container above it goes already; deciding never marks a layer, so an undo that restores the
    // container is not undone by a refresh. The rows list parents before their children.
    QSet<QString> going;
    for (const LayerPtr& l : list) {
        // The given layers just seed the set of ids that are going; they are not added to
        // toDelete.
        if (l) going.insert(l->id);
    }
    std::vector<LayerPtr> toDelete;
    for (const LayerTreeEntry& row : entries) {
        const LayerPtr& layer = row.layerData;
        if (!layer) continue;
        // Works because a parent's row comes before its children's. If folder F holds folder G and
        // nothing in them is live, F is taken first and G is skipped as part of it, so one delete
        // covers both.
        if (row.parentId != row.layerId && going.contains(row.parentId)) {
            going.insert(layer->id);
            continue;
        }
        if (going.contains(layer->id) || !allDeleted(*layer)) continue;
        going.insert(layer->id);
        // A container that already carries the deleted mark needs no second delete, but its id
        // stays in `going` so that the rows below it are skipped.
        if (!layer->isDeleted()) toDelete.push_back(layer);
    }
    // Runs after the walk is finished: a delete may report back and change `entries`, which would
    // break a loop still going over it.
    for (const LayerPtr& layer : toDelete) LayerMutatorOperation().doDeleteLayer({layer});
    refreshLayerTreeData();
}

void LayerTreeController::onDeleteLayerData(const LayerPtr& layer) {
    // A record's delete reports its layers one by one, already out of the tree: one listing after
    // the burst rather than a pass over the rows for each.
    if (layer) refreshLater();
}
