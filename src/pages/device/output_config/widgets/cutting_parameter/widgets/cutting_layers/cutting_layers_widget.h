#pragma once
// The colour-group list of the output page: one row per colour group and, when a group is
// expanded, one row per layer of it. Each row carries its own material, size, brand, cut parameters
// and mirror flag. Selecting groups selects their layers on the output board and loads the output
// hub with the selection's settings; the hub's writes come back into the selected rows through the
// seven callbacks the list registers; adding to the task list turns the selected rows into one cut
// task per colour.
//
// The state holds the rows and does the work; the widget shows them (the rows are painted by one
// widget, so collapsed rows cost nothing).
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/graphic/layer/layer_data.h"
#include "core/provider/cut_task_tree_entity.h"
#include "core/utils/contants.h"

class OutputConfigController;
class OutputProvider;
class QLabel;
class QScrollArea;
class _CutLayerListCanvas;

// One row of the list.
struct CutLayerTreeEntry {
    bool expanded = false;
    bool selected = false;
    std::optional<QString> materialLabel;
    CutTaskPtr entity;  // a group entry (no layer) or a layer entry
    MaterialInfoPtr material;
    MaterialSizePtr materialSize;
    BrandPtr brand;
    std::shared_ptr<CutTaskListArgs> cutArgs;  // the row's own set
    CutParameterType parameterType = CutParameterType::normal;
    bool mirror = false;

    bool isGroup() const { return !entity || !entity->layerData; }
    QRgb color() const { return entity && entity->fillColor ? *entity->fillColor : 0xFF000000; }
};

class _CuttingLayersWidgetState : public QObject {
    Q_OBJECT
public:
    static constexpr double kGroupRowHeight = 58;  // 48 and 10 above
    static constexpr double kLayerRowHeight = 40;
    static constexpr double kMaxListHeight = 304;

    // Builds the rows and takes the hub's seven callbacks.
    explicit _CuttingLayersWidgetState(std::function<void(bool)> onEnableChanged = {}, QObject* parent = nullptr);

    QHash<QString, QImage> previewCache;
    QHash<QString, QImage> mirrorPreviewCache;
    QList<CutLayerTreeEntry> layerTreeEntries;
    double listHeight = 0;
    bool isSelectAll = false;
    std::function<void(bool)> onEnableChanged;
    // The widget's rebuild while it is on screen.
    std::function<void()> rebuild;

    void updateLayerTreeEntries();
    void clearCallBack();
    void _initSetting();
    // Rebuilds the list when it is on screen.
    void update();

    // ---- row actions ----
    void selectLayer(int row, bool isGroup = true);
    void expandLayer(int row);
    void selectAllLayers();
    bool materialTypeSelectEnable();
    // The preview of a layer row (null until rendered; the render is queued, never done here).
    QImage mirrorSvg(const LayerPtr& layer, const QString& layerId, bool mirror);

    // ---- hub callbacks ----
    void updateCallback();
    void updateSelectLayerBrand();
    void updateSelectLayerMaterialSize();
    void updateSelectLayerCutArgs();
    void updateSelectLayerMirror();
    void resetAllLayersParam();
    void addLayerToCutTaskCallback();
    void addSelectLayersToCutTask();
    void sendRecords(const QList<CutLayerTreeEntry>& rows, const OutputProvider& hub);

    // Called with each rendered preview (the canvas repaints).
    std::function<void()> previewReady;

private:
    static OutputProvider* hub();
    static OutputConfigController* page();
    bool cutting() const;
    void _updateSelectLayerInBoard(const LayerList& layers);
    void writeStandardValues(CutLayerTreeEntry& row) const;
    void renderPreview(const LayerPtr& layer, const QString& id, bool both);

    // Previews asked for and not rendered yet.
    QHash<QString, bool> _pendingPreview;
};

// The list as shown: heading, framed title row with the select-all box and the rows.
class _CuttingLayersWidget : public QWidget {
    Q_OBJECT
public:
    explicit _CuttingLayersWidget(std::function<void(bool)> onEnableChanged = {}, QWidget* parent = nullptr);

    _CuttingLayersWidgetState* state() const { return _state; }
    QWidget* rowsView() const;
    QWidget* selectAllBox() const { return _selectAll; }
    QLabel* heading() const { return _heading; }
    QScrollArea* scrollArea() const { return _scroll; }
    // The rectangle of a row in rowsView() coordinates (empty when it is not shown) and of its
    // check box and expand button.
    QRect rowRect(int row) const;
    QRect checkRect(int row) const;
    QRect expandRect(int row) const;

    void rebuild();

private:
    QPointer<_CuttingLayersWidgetState> _state;
    QLabel* _heading = nullptr;
    QLabel* _colorTitle = nullptr;
    QLabel* _parametersTitle = nullptr;
    QWidget* _selectAll = nullptr;
    QScrollArea* _scroll = nullptr;
    _CutLayerListCanvas* _canvas = nullptr;
};
