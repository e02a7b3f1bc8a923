#pragma once
// The state and logic behind the LAYERS panel: a flat list of rows mirroring the current board's
// layer tree (containers fold and unfold), selection by row, rename, visibility, group, ungroup,
// delete and moves by drag. The tree belongs to the board's LayerProvider; rows only point at its
// layers. Rows follow the board through the layer-tree notifications of the event bus and the
// provider's report of appended layers.
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/graphic/layer/layer_data.h"
#include "core/provider/select_provider.h"
#include "platform/event_bus.h"
#include "platform/rx.h"
#include "platform/screen_controller.h"

class LayerProvider;
class LayerTreeDirtyEvent;
class PaintingBoard;
class QPicture;
class QWidget;
class UserInterfaceEvent;

// One row of the panel.
struct LayerTreeEntry {
    // The container holding the layer; the layer's own id for a top-level layer.
    QString parentId;
    QString layerId;
    // Kept equal to the layer's expanded flag.
    bool expanded = false;
    // The top-level ancestor when the row was made; never updated afterwards.
    QString ancestorId;
    LayerPtr layerData;
    double indent = 0;

    bool operator==(const LayerTreeEntry&) const = default;
};

class LayerTreeController : public ScreenController {
    Q_OBJECT
public:
    static inline const QString kRebuildId = QStringLiteral("LayerTreeView");
    static constexpr double kIndentStep = 20;
    static constexpr int kRenameFocusDelayMs = 50;
    using Post = std::function<void(const UserInterfaceEvent&)>;

    explicit LayerTreeController(QObject* parent = nullptr);
    ~LayerTreeController() override;

    void onInit() override;
    void onClose() override;

    // The panel is open.
    Rx<bool> treeVisible{true};
    // Thumbnail pictures of shape-kind layers by id, in their own coordinates.
    QHash<QString, std::shared_ptr<QPicture>> svgImageCache;
    std::vector<LayerTreeEntry> entries;
    // The rename field; it gets the focus shortly after a rename starts.
    QPointer<QWidget> layerFocusNode;
    SelectorMode selectorMode = SelectorMode::single;
    QString editingLayerId;
    // The rename field's text.
    QString nameController;
    // Where commands go: the dispatcher unless a test puts something else here.
    Post post;

    // ---- the board reports ----
    // An appended layer gets the first row at once (the others of a burst of appends, together
    // after it); an inserted one waits for the next refresh.
    void handleNewLayerData(const LayerPtr& layer, std::optional<int> index = std::nullopt);
    void _handleLayerTreeDirtyEvent(const LayerTreeDirtyEvent& event);

    // ---- rows ----
    // Lists the rows now; the board's reports ask for it once after their burst.
    void refreshLayerTreeData();
    // A listing of the rows, or the rows of a burst of appended layers, waits for its turn.
    bool rowsPending() const { return _refreshPending || _appendBurst; }
    void onCloseOrExpandTreePressed();
    void toggleExpansion(LayerTreeEntry entry, int rowIndex);

    // ---- row commands ----
    // `ctrl` is the press's Control state; without it the application's pressed keys decide.
    // `closedItsEditor`: the press closed the on-canvas editor of this layer, which it then picks
    // rather than lets go.
    void doSelectedHandler(const LayerPtr& layer, std::optional<bool> ctrl = std::nullopt, bool closedItsEditor = false);
    // The text whose on-canvas editor is open, as a press on the rows finds it: the editor closes
    // at any press outside it, before the rows see the press; they are told once it is handled.
    QString textUnderEdit() const { return _textUnderEdit; }
    void enterChangeNameMode(const LayerPtr& layer);
    void onChangeLayerName(const LayerPtr& layer);
    void doVisibleHandler(const LayerPtr& layer);
    bool isEditing(const QString& layerId) const { return !nameController.isEmpty() && editingLayerId == layerId; }

    // ---- panel commands ----
    void onGroupPressed();
    void onUnGroupPressed();
    void onDeletePressed();
    void onCreatePressed();
    void deleteLayers(const LayerList& list);
    void onDeleteLayerData(const LayerPtr& layer);

    // ---- thumbnails ----
    // The layer's picture, rendered once and kept by id (empty when its SVG draws nothing).
    std::shared_ptr<QPicture> getSvgString(const LayerPtr& layer);
    void clearSvgCaches(const LayerPtr& layer);
    void clearLayersSvgCaches(const LayerList& list);
    // How many thumbnails were rendered so far.
    int thumbnailRenderCount() const { return _thumbnailRenders; }

    // ---- drag moves ----
    // A row dragged from `oldIndex` and dropped into gap `newIndex` (counted before removal).
    void layerOnReorder(int oldIndex, int newIndex);

    // The rule the rows use: deleted, or a container whose children are all so. Never marks.
    static bool allDeleted(const LayerData& layer);
    static bool isContainer(const LayerData* layer);
    static bool isShapeKind(const LayerData* layer);

    void rebuild();

private:
    PaintingBoard* board() const;
    LayerProvider* provider() const;
    SelectProvider* selector() const;
    void dispatch(const UserInterfaceEvent& event);
    void fireCanvasDirty();

    int indexOfRow(const QString& layerId) const;
    bool hasRow(const QString& layerId) const { return indexOfRow(layerId) >= 0; }
    void removeRows(const std::function<bool(const LayerTreeEntry&)>& test);
    static void collectDescendantIds(const LayerData& layer, QSet<QString>& ids);
    void removeDescendantRows(const LayerData& layer);
    // The rows of what the tree holds, listed once after the burst of reports that asked.
    void refreshLater();
    void settleAppendBurst();
    // What is pending of either, now; true when something was.
    bool settleRows();
    // Appends the rows below an expanded container, topmost first; `listed` keeps one row a layer.
    void _handleGroupLayerData(const LayerPtr& container, double containerIndent, std::vector<LayerTreeEntry>& out,
                               QSet<QString>& listed);
    void _handleLayerExpand(const LayerPtr& container, int rowIndex, const LayerTreeEntry& containerRow);
    void _handleLayerFold(const LayerTreeEntry& entry);
    void _getLayerTreeEntries();
    bool onChangeSelectMode(bool ctrl);

    // The four kinds of drag moves: true when the tree changed, false when stopped early; a move
    // that cannot complete throws before it changes anything.
    bool _folderMutualDrag(const LayerTreeEntry& d, const LayerTreeEntry& t, bool up);
    bool _folderToOtherFolderDrag(const LayerTreeEntry& d, const LayerTreeEntry& t, bool up);
    bool _childLayerToFolderDrag(const LayerTreeEntry& d, const LayerTreeEntry& t, bool up);
    bool _groupOrShapeToFolder(const LayerTreeEntry& d, const LayerTreeEntry& t, bool up);

    // The session tells which text is under edit, from onInit until onClose or the end.
    void followTextEdit();
    void stopFollowingTextEdit();

    EventSubscription subscription;
    int _thumbnailRenders = 0;
    bool _refreshPending = false;
    // Appended in this turn of the event loop after the first, which took its row at once.
    bool _appendBurst = false;
    LayerList _appendedInBurst;
    std::optional<int> _sessionListener;
    QString _textUnderEdit;
};
