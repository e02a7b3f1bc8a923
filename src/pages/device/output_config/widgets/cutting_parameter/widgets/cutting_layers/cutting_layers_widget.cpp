/*
 * Keeps a flat list of colour groups and their layers, shows it on one painted canvas and turns
 * the selected rows into cut tasks. The state object owns the rows: a press on the canvas changes
 * them, informs the board, page and hub, then calls the rebuild hook, which lays the canvas out
 * again. Changes in the hub come back through callbacks that copy its values into the rows. Colour
 * ties a group to its layers, so they select and expand together. Previews are rendered from the
 * event loop and reach the canvas through a separate repaint hook.
 */
#include "pages/device/output_config/widgets/cutting_parameter/widgets/cutting_layers/cutting_layers_widget.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSet>
#include <QSvgRenderer>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <nlohmann/json.hpp>

#include "core/application/application.h"
#include "core/event/dirty_event.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/operation/layer_transform_operation.h"
#include "core/painting_board/output_board.h"
#include "core/provider/cut_task_provider.h"
#include "core/provider/output_provider.h"
#include "core/provider/select_provider.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/log.h"
#include "foundation/utils/public_util.h"
#include "localization/locale_manager.h"
#include "localization/string_ext.h"
#include "pages/device/output_config/output_config_controller.h"
#include "pages/device/output_config/output_layer_handler.h"
#include "platform/event_bus.h"
#include "widgets/easy_loading/easy_loading.h"

namespace {

using RowJson = nlohmann::ordered_json;

QString layerRowText(const std::optional<QString>& s) { return s.value_or(QString()); }

RowJson layerRowJsonText(const QString& s) { return s.toStdString(); }

// A new parameter set with every field of the source.
std::shared_ptr<CutTaskListArgs> copyRowArgs(const std::shared_ptr<CutTaskListArgs>& source) {
    // A null source gives a copy of the defaults. Each row needs an object of its own, because
    // writeStandardValues changes it in place and must not reach other rows.
    return std::make_shared<CutTaskListArgs>(source ? *source : kCutTaskArgs());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The state

_CuttingLayersWidgetState::_CuttingLayersWidgetState(std::function<void(bool)> enableChanged, QObject* parent)
    : QObject(parent), onEnableChanged(std::move(enableChanged)) {
    // The rebuild hook is still unset here, so filling the rows does not touch a widget that is
    // only half built. Callbacks left by an earlier list are cleared before the new ones go in.
    updateLayerTreeEntries();
    clearCallBack();
    _initSetting();
}

OutputProvider* _CuttingLayersWidgetState::hub() {
    Application* app = Application::instance();
    return app ? app->outputProvider() : nullptr;
}

OutputConfigController* _CuttingLayersWidgetState::page() {
    return ControllerRegistry::instance().find<OutputConfigController>();
}

bool _CuttingLayersWidgetState::cutting() const {
    const OutputConfigController* c = page();
    return !c || c->isCutting();
}

void _CuttingLayersWidgetState::update() {
    if (rebuild) rebuild();
}

// Flattens the groups into one list in which each group row is followed by its layers. Groups with
// 3 and 1 layers give six rows, the group rows at 0 and 4. Without a page or groups the rows stay
// as they were, though the page's selection flag is already cleared.
void _CuttingLayersWidgetState::updateLayerTreeEntries() {
    OutputConfigController* c = page();
    if (c) c->hasSelectedLayer = false;
    if (!c || c->colorGroups.isEmpty()) return;
    const OutputProvider* h = hub();
    layerTreeEntries.clear();
    listHeight = 0;
    CutLayerTreeEntry start;
    // Only the label comes from the hub's type. The row's `material`, which the checks below look
    // at, is not set here.
    if (h && h->cutMaterialType) start.materialLabel = h->cutMaterialType->materialName;
    if (h) start.materialSize = h->cutMaterialSize ? h->cutMaterialSize
                                : !h->cutMaterialSizeList.isEmpty() ? h->cutMaterialSizeList.first()
                                                                    : nullptr;
    start.brand = kCutBrand();
    for (const CutTaskPtr& group : c->colorGroups) {
        CutLayerTreeEntry row = start;
        row.entity = group;
        row.cutArgs = copyRowArgs(nullptr);
        layerTreeEntries.append(row);
        for (const CutTaskPtr& layer : group->tasks.value_or(QList<CutTaskPtr>())) {
            CutLayerTreeEntry layerRow = start;
            layerRow.entity = layer;
            layerRow.cutArgs = copyRowArgs(nullptr);
            layerTreeEntries.append(layerRow);
        }
        // Group rows alone count towards this first height; expandLayer adds the layer rows once
        // they open.
        listHeight = std::min(listHeight + kGroupRowHeight, kMaxListHeight);
    }
    update();
}

void _CuttingLayersWidgetState::clearCallBack() {
    OutputProvider* h = hub();
    if (!h) return;
    // This list has to match the types registered in _initSetting. A type added there and not here
    // would keep its old callback when a new list is made.
    for (OutputType t : {OutputType::cutLayers, OutputType::handleSelectLayer, OutputType::updateSelectLayerBrand,
                         OutputType::updateSelectLayerMaterialSize, OutputType::updateSelectLayerCutArgs,
                         OutputType::updateSelectLayerMirror, OutputType::resetAllLayersParam})
        h->removeUpdateCall(t);
}

void _CuttingLayersWidgetState::_initSetting() {
    OutputProvider* h = hub();
    if (!h) return;
    // A callback that outlives the list does nothing.
    const QPointer<_CuttingLayersWidgetState> self(this);
    // Turns a member function into a callback that owns both the guarded pointer and the member
    // pointer, so nothing refers back to this local scope.
    const auto guarded = [self](void (_CuttingLayersWidgetState::*call)()) {
        return [self, call] {
            if (self) (self.data()->*call)();
        };
    };
    h->addUpdateCallToCacheMap(guarded(&_CuttingLayersWidgetState::updateCallback), OutputType::cutLayers);
    h->addUpdateCallToCacheMap(guarded(&_CuttingLayersWidgetState::addLayerToCutTaskCallback),
                               OutputType::handleSelectLayer);
    h->addUpdateCallToCacheMap(guarded(&_CuttingLayersWidgetState::updateSelectLayerBrand),
                               OutputType::updateSelectLayerBrand);
    h->addUpdateCallToCacheMap(guarded(&_CuttingLayersWidgetState::updateSelectLayerMaterialSize),
                               OutputType::updateSelectLayerMaterialSize);
    h->addUpdateCallToCacheMap(guarded(&_CuttingLayersWidgetState::updateSelectLayerCutArgs),
                               OutputType::updateSelectLayerCutArgs);
    h->addUpdateCallToCacheMap(guarded(&_CuttingLayersWidgetState::updateSelectLayerMirror),
                               OutputType::updateSelectLayerMirror);
    h->addUpdateCallToCacheMap(guarded(&_CuttingLayersWidgetState::resetAllLayersParam),
                               OutputType::resetAllLayersParam);
}

// ---- row actions

void _CuttingLayersWidgetState::selectLayer(int row, bool) {
    // The row only supplies the new value and the colour. Every row of that colour takes the
    // value, so the group and its layers change together.
    if (row < 0 || row >= layerTreeEntries.size()) return;
    const bool value = !layerTreeEntries[row].selected;
    const QRgb color = layerTreeEntries[row].color();
    LayerList layers;
    bool any = false;
    for (CutLayerTreeEntry& r : layerTreeEntries) {
        if (r.color() == color) r.selected = value;
        // Layers of all selected colours are gathered, not just the pressed one, because the
        // board's selection is replaced as a whole.
        if (r.selected && !r.isGroup()) layers.push_back(r.entity->layerData);
        any = any || r.selected;
    }
    if (!layerTreeEntries.first().selected) isSelectAll = false;
    _updateSelectLayerInBoard(layers);
    // The call does more than answer: materialTypeSelectEnable also writes the selection's common
    // values to the hub, or clears them. It has to run after the rows have changed.
    if (onEnableChanged) onEnableChanged(materialTypeSelectEnable());
    if (OutputConfigController* c = page()) c->getHasSelectedLayer(any);
    update();
}

void _CuttingLayersWidgetState::_updateSelectLayerInBoard(const LayerList& layers) {
    Application* app = Application::instance();
    auto* board = app ? dynamic_cast<OutputBoard*>(app->boardCenter().getCurrentBoard(app->sessionCategory())) : nullptr;
    if (!board) return;
    board->selectProvider->mode = SelectorMode::multiple;
    board->selectProvider->setTarget(SelectorTarget::path, true);
    // Replaces the board's selection, so callers pass the complete set; an empty list leaves
    // nothing selected.
    board->selectProvider->replaceAllLayers(layers);
    board->redrawOverLayer(layers);
    eventBus().fireNew<CanvasDirtyEvent>();
}

void _CuttingLayersWidgetState::selectAllLayers() {
    if (layerTreeEntries.isEmpty()) return;
    // The new state overrides whatever was chosen row by row: with two of five groups selected and
    // the flag off, one press selects all five.
    isSelectAll = !isSelectAll;
    LayerList layers;
    for (CutLayerTreeEntry& r : layerTreeEntries) {
        r.selected = isSelectAll;
        if (isSelectAll && !r.isGroup()) layers.push_back(r.entity->layerData);
    }
    _updateSelectLayerInBoard(layers);
    if (OutputConfigController* c = page()) c->getHasSelectedLayer(isSelectAll);
    if (onEnableChanged) onEnableChanged(materialTypeSelectEnable());
    update();
}

void _CuttingLayersWidgetState::expandLayer(int row) {
    if (row < 0 || row >= layerTreeEntries.size()) return;
    const bool value = !layerTreeEntries[row].expanded;
    const QRgb color = layerTreeEntries[row].color();
    double height = 0;
    for (CutLayerTreeEntry& r : layerTreeEntries) {
        if (r.color() == color) r.expanded = value;
        // Group rows count whether open or not, layer rows only while expanded. Two groups with
        // one open on three layers give 2 × kGroupRowHeight + 3 × kLayerRowHeight, capped at
        // kMaxListHeight.
        height += r.isGroup() ? kGroupRowHeight : (r.expanded ? kLayerRowHeight : 0);
    }
    listHeight = std::min(height, kMaxListHeight);
    update();
}

// Tells whether the selected groups agree on one material, and brings the hub in line. Groups with
// materials A, A give one entry: the hub takes their values and the answer is true. A and B, or A
// and a group without material, give two: the hub is cleared and the answer is false. With nothing
// selected the hub is cleared too, yet the answer is true.
bool _CuttingLayersWidgetState::materialTypeSelectEnable() {
    OutputProvider* h = hub();
    if (!h) return true;
    struct Entry {
        bool hasMaterial;
        QString key;
        MaterialInfoPtr material;
    };
    QList<Entry> entries;
    const CutLayerTreeEntry* last = nullptr;
    const auto add = [&](Entry e) {
        for (const Entry& x : entries)
            if (x.hasMaterial == e.hasMaterial && x.key == e.key) return;
        entries.append(std::move(e));
    };
    for (const CutLayerTreeEntry& r : layerTreeEntries) {
        if (!r.isGroup() || !r.selected) continue;
        last = &r;
        if (!r.material) {
            add({false, QString(), nullptr});
        } else if (h->isPainting()) {
            // In painting mode the size decides and not the material, so two materials of the same
            // size count as one. A group that has a material but no size adds no entry.
            if (r.materialSize) add({true, layerRowText(r.materialSize->id), r.material});
        } else {
            add({true, layerRowText(r.material->id), r.material});
        }
    }
    if (entries.size() == 1 && last) {
        // The material comes from the first group and the rest from the last one selected, which
        // may differ when several groups agree on the material alone.
        h->cutMaterialType = entries.first().material;
        h->cutBrand = last->brand;
        h->cutMaterialSize = last->materialSize;
        h->cutLayerMirror = last->mirror;
        h->cutParameterType = last->parameterType;
        // The hub now shares the row's parameter object instead of holding a copy, so a change
        // made in place on one side shows on the other.
        h->cutArgs = last->cutArgs;
        return true;
    }
    h->cutMaterialType.reset();
    h->cutBrand.reset();
    h->cutMaterialSize.reset();
    h->cutLayerMirror = false;
    h->cutParameterType = CutParameterType::normal;
    return entries.isEmpty();
}

// ---- hub callbacks

void _CuttingLayersWidgetState::updateCallback() {
    OutputProvider* h = hub();
    if (!h) return;
    const bool cut = cutting();
    for (CutLayerTreeEntry& r : layerTreeEntries) {
        // Cutting changes the selected rows only; drawing gives every row the same material and
        // parameters, selected or not.
        if (cut && !r.selected) continue;
        // Copied once per row, so that rows which receive the same values can still be changed
        // separately later.
        r.cutArgs = copyRowArgs(h->cutArgs);
        r.materialLabel = h->cutMaterialType ? layerRowText(h->cutMaterialType->materialName) : QString();
        r.material = h->cutMaterialType;
        r.brand = h->cutBrand ? h->cutBrand : kCutBrand();
    }
    if (cut && !materialTypeSelectEnable()) h->cutMaterialType.reset();
    update();
}

void _CuttingLayersWidgetState::updateSelectLayerBrand() {
    Log::d(this, QStringLiteral("更新选中图层的品牌"));
    const OutputProvider* h = hub();
    for (CutLayerTreeEntry& r : layerTreeEntries) {
        if (!r.selected) continue;
        // A material belongs to its brand, so choosing another brand drops both the material and
        // its label until a new one is picked.
        r.materialLabel = QString();
        r.material.reset();
        r.brand = h && h->cutBrand ? h->cutBrand : kCutBrand();
    }
    update();
}

void _CuttingLayersWidgetState::updateSelectLayerMaterialSize() {
    Log::d(this, QStringLiteral("更新选中图层的材料尺寸"));
    const OutputProvider* h = hub();
    for (CutLayerTreeEntry& r : layerTreeEntries)
        if (r.selected) r.materialSize = h ? h->cutMaterialSize : nullptr;
    update();
}

// Overwrites repeat, pressure and speed in place and leaves the other parameters alone. Each value
// comes from the row's material when it has that key, and otherwise from the defaults, so a row
// without material gets all three defaults. `row.cutArgs` must not be null.
void _CuttingLayersWidgetState::writeStandardValues(CutLayerTreeEntry& row) const {
    const CutTaskListArgs& d = kCutTaskArgs();
    const auto value = [&](const char* key, const std::optional<QString>& fallback) {
        std::optional<QString> v;
        if (row.material) v = MaterialInfoEx::materialParameterValue(*row.material, QString::fromLatin1(key));
        return v ? v : fallback;
    };
    row.cutArgs->repeat = value("cuttingNumber", d.repeat);
    row.cutArgs->pressure = value("pressDefault", d.pressure);
    row.cutArgs->speed = value("speedDefault", d.speed);
}

void _CuttingLayersWidgetState::updateSelectLayerCutArgs() {
    Log::d(this, QStringLiteral("更新选中图层的压力参数类型，参数数值"));
    const OutputProvider* h = hub();
    if (!h) return;
    const std::shared_ptr<CutTaskListArgs> source = h->cutArgs;
    for (CutLayerTreeEntry& r : layerTreeEntries) {
        if (!r.selected) continue;
        // The copy comes first. For a normal row the material's standard values then replace three
        // of its numbers, while other parameter types keep the hub's numbers.
        r.cutArgs = copyRowArgs(source);
        r.parameterType = h->cutParameterType;
        if (r.parameterType == CutParameterType::normal) writeStandardValues(r);
    }
    update();
}

void _CuttingLayersWidgetState::updateSelectLayerMirror() {
    Log::d(this, QStringLiteral("更新选中图层的镜像状态"));
    const OutputProvider* h = hub();
    const bool mirror = h && h->cutLayerMirror;
    // QHash has no fixed order, so the colours are listed separately as they first appear. The
    // holders are later passed on in that order.
    QList<QRgb> order;
    QHash<QRgb, std::shared_ptr<GroupLayer>> holders;
    for (CutLayerTreeEntry& r : layerTreeEntries) {
        if (!r.selected) continue;
        // Group rows take the flag as well, since materialTypeSelectEnable reads it from them, but
        // they add no layer to transform.
        r.mirror = mirror;
        if (r.isGroup()) continue;
        std::shared_ptr<GroupLayer>& holder = holders[r.color()];
        if (!holder) {
            holder = std::make_shared<GroupLayer>();
            order.append(r.color());
        }
        // Only held: the layers stay where they are on the board.
        holder->children.push_back(r.entity->layerData);
    }
    LayerList groups;
    for (QRgb c : order) groups.push_back(holders.value(c));
    // Gets one holder per colour, so the selected layers of a colour are passed on as one group
    // and not one by one.
    LayerTransformOperation().transformMirror(groups);
    eventBus().fireNew<CanvasDirtyEvent>();
    update();
}

void _CuttingLayersWidgetState::resetAllLayersParam() {
    Log::d(this, QStringLiteral("重置图层参数"));
    // Select-all is cleared along with the rows, or the next press on the box would clear the
    // selection again instead of filling it.
    isSelectAll = false;
    for (CutLayerTreeEntry& r : layerTreeEntries) {
        r.selected = false;
        r.material.reset();
    }
    Application* app = Application::instance();
    if (PaintingBoard* board = app ? app->boardCenter().getCurrentBoard(app->sessionCategory()) : nullptr) {
        // The board's own selection is separate from the row flags and has to be reset as well.
        board->selectProvider->resetAll();
        // The selection frame with its size label is a layer of the board: it goes with the selection.
        board->redrawOverLayer({});
        eventBus().fireNew<CanvasDirtyEvent>();
    }
    update();
}

// ---- tasks

void _CuttingLayersWidgetState::addLayerToCutTaskCallback() {
    Log::d(this, QStringLiteral("将选中图层添加进切割任务列表"));
    const OutputProvider* h = hub();
    const std::optional<QString> deviceId = h && h->selectedDevice ? h->selectedDevice->deviceId : std::nullopt;
    bool missing = false;
    for (CutLayerTreeEntry& r : layerTreeEntries) {
        // The device id goes into every row, whereas the check for a missing material looks at
        // selected layer rows only.
        r.cutArgs->deviceId = deviceId;
        missing = missing || (r.selected && !r.isGroup() && !r.material);
    }
    // One layer without material stops the whole request before any task is made. Drawing goes
    // ahead without this check.
    if (cutting() && missing) {
        EasyLoading::showError(StringExt::localString(QStringLiteral("LAYER_NOT_CONFIGURED_WITH_PARAMETERS")));
        return;
    }
    addSelectLayersToCutTask();
}

void _CuttingLayersWidgetState::addSelectLayersToCutTask() {
    OutputProvider* h = hub();
    Application* app = Application::instance();
    if (!h || !app) return;
    const bool printable = h->isPrintable();
    const std::optional<QString> deviceId = h->selectedDevice ? h->selectedDevice->deviceId : std::nullopt;

    // First pass: one intermediate entry per selected layer row, by colour in order of appearance.
    QList<QRgb> order;
    QHash<QRgb, QList<CutTaskPtr>> byColor;
    for (CutLayerTreeEntry& r : layerTreeEntries) {
        if (r.isGroup() || !r.selected) continue;
        // Standard values are refreshed in the row before its parameters are copied on the next
        // line, so the task gets the values of the row's present material.
        if (r.parameterType == CutParameterType::normal) writeStandardValues(r);
        CutTaskListArgs args = *r.cutArgs;
        args.deviceId = deviceId;
        const std::optional<QString> name = r.material ? r.material->materialName : std::nullopt;
        const QString taskId = GlobalInstance::instance().uuid.v4();
        CutTaskPtr entry;
        if (printable) {
            // Both kinds of entry take a copy of the layer, so what is done to the task's shapes
            // does not move the layers on the board.
            entry = std::make_shared<CutTaskSeekMarkSvgModel>(
                args, taskId, CutTaskSeekMarkSvgModel::Args{deviceId, r.entity->layerData->copyWith(), {}, name});
        } else {
            CutTaskListSvgModel::Args a;
            a.cutArgs = args;
            a.deviceId = deviceId;
            a.layerData = r.entity->layerData->copyWith();
            a.taskId = taskId;
            a.taskName = name;
            entry = std::make_shared<CutTaskListSvgModel>(a);
        }
        entry->fillColor = r.color();
        entry->mirror = r.mirror;
        // The test must come before the next line, because operator[] creates the colour's list
        // and the colour would then look as if it had been seen.
        if (!byColor.contains(r.color())) order.append(r.color());
        byColor[r.color()].append(entry);
    }

    // Second pass: one task per colour, each put in front of the queue.
    const QString channel = cutting() ? QStringLiteral("2") : QStringLiteral("1");
    // Read once before the loop, so every colour of this press is placed against the same
    // reference.
    const std::optional<QRectF> reference = OutputLayerHandler::currentReference(printable);
    bool refused = false;
    for (QRgb color : order) {
        const QList<CutTaskPtr>& entries = byColor[color];
        // All layers of a colour go into one holder and become one task. Its parameters, mirror
        // flag and name come from the colour's first entry.
        auto group = std::make_shared<GroupLayer>();
        for (const CutTaskPtr& e : entries) group->children.push_back(e->layerData);
        const CutTaskPtr& first = entries.first();
        CutTaskListArgs args = *first->cutArgs;
        // The holder's shapes are this press's own copies: moved in place, not copied again.
        const CutTaskPtr task =
            OutputLayerHandler::getLayerCutTaskModel(group, args, first->mirror, printable, reference, true);
        if (!task) {
            // A refused colour does not hold up the others: with three colours and one refused,
            // two tasks are queued and the message appears once, after the loop.
            refused = true;
            continue;
        }
        // Set on the finished task: "2" for cutting and "1" for drawing.
        task->cutArgs->channel = channel;
        task->fillColor = color;
        task->modeName = h->cutMode ? h->cutMode->name : std::nullopt;
        task->taskName = first->taskName;
        if (CutTaskProvider* queue = app->cutTaskProvider()) queue->addCutTaskList({task});
    }
    // A colour without a line to cut (or without a usable mat) makes no task: said once.
    if (refused) EasyLoading::showError(StringExt::localString(QStringLiteral("COLOR_WITH_NOTHING_TO_CUT")));
    if (OutputConfigController* c = page(); c && c->showTaskList) c->showTaskList(deviceId);
    sendRecords(layerTreeEntries, *h);
}

void _CuttingLayersWidgetState::sendRecords(const QList<CutLayerTreeEntry>& rows, const OutputProvider& h) {
    // The ordered JSON type keeps the fields in the order they are written here.
    RowJson record = RowJson::object();
    record["cuttingMode"] = cutting() ? 0 : 1;
    // 0 stands for ordinary cutting; any other mode, or none at all, is recorded as 1.
    record["cuttingModeType"] = h.cutMode && h.cutMode->code == QStringLiteral("ORDINARY_CUTTING") ? 0 : 1;
    record["cuttingPadType"] = MaterialJson::orNull(h.cutPad ? h.cutPad->id : std::nullopt);
    record["cuttingPadSize"] = MaterialJson::orNull(h.cutPadSize ? h.cutPadSize->scantlingName : std::nullopt);
    record["deviceSn"] = MaterialJson::orNull(h.selectedDevice ? h.selectedDevice->deviceSn : std::nullopt);
    RowJson materials = RowJson::array();
    LocaleManager& locale = LocaleManager::instance();
    for (const CutLayerTreeEntry& r : rows) {
        // Each selected layer adds a material entry of its own. Group rows are skipped, as they
        // would count their layers twice.
        if (r.isGroup() || !r.selected) continue;
        const QString setting = r.parameterType == CutParameterType::normal ? QStringLiteral("STANDARD_PARAMETERS")
                                                                            : QStringLiteral("CUSTOMIZE");
        RowJson m = RowJson::object();
        m["typeBrand"] = MaterialJson::orNull(r.brand ? r.brand->id : std::nullopt);
        m["materialSize"] = MaterialJson::orNull(r.materialSize ? r.materialSize->scantlingName : std::nullopt);
        m["materialType"] = MaterialJson::orNull(r.material ? r.material->id : std::nullopt);
        m["parameterSetting"] = layerRowJsonText(locale.getLocaleString(setting, setting));
        m["mirrorType"] = r.mirror;
        materials.push_back(std::move(m));
    }
    record["material"] = std::move(materials);
    record["behaviorCode"] = "CREATE_TASK";
    record["behaviorType"] = 1;
    PublicUtil::deviceRecording(record);
}

// ---- previews

QImage _CuttingLayersWidgetState::mirrorSvg(const LayerPtr& layer, const QString& layerId, bool mirror) {
    // The first request for a layer finds no picture, starts a rendering that fills both caches
    // and returns a null image, which paintLayer does not draw. Later a mirrored row is served
    // from the cache, and a plain row starts a new rendering.
    const auto cached = previewCache.constFind(layerId);
    if (cached == previewCache.constEnd()) {
        renderPreview(layer, layerId, true);
        return {};
    }
    if (mirror) return mirrorPreviewCache.value(layerId, *cached);
    // Rendered afresh; the old picture stays up until the new one replaces it (no flicker).
    renderPreview(layer, layerId, false);
    return *cached;
}

void _CuttingLayersWidgetState::renderPreview(const LayerPtr& layer, const QString& id, bool both) {
    // One rendering per layer may wait at a time. A second request is dropped and the first one's
    // `both` flag stays, so a request for both caches is not cut down by a later one for a single
    // cache.
    if (_pendingPreview.contains(id)) return;
    _pendingPreview.insert(id, both);
    // Off the click path: rendered once the event loop is free.
    QTimer::singleShot(0, this, [this, weak = std::weak_ptr<LayerData>(layer), id] {
        // Taken out before the early return below; otherwise a layer that is gone would leave its
        // id pending and block later requests for it.
        const bool both = _pendingPreview.take(id);
        // The weak pointer lets the layer be deleted while the rendering waits, and the timer's
        // context object drops the call if the state itself goes.
        const LayerPtr l = weak.lock();
        if (!l) return;
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const std::optional<QRectF> bounds = l->boundingBox();
        QSvgRenderer svg(OutputLayerHandler::previewSvg(l->toSvgString().value_or(QString())).toUtf8());
        if (bounds && svg.isValid() && bounds->width() > 0 && bounds->height() > 0) {
            svg.setViewBox(*bounds);
            // The smaller factor keeps the proportions. Bounds of 48 × 12 give min(0.5, 2) = 0.5,
            // so the picture is 24 × 6 and is drawn at (0, 9), centred in the square.
            const double k = std::min(24 / bounds->width(), 24 / bounds->height());
            const QSizeF fit(bounds->width() * k, bounds->height() * k);
            QPainter p(&image);
            svg.render(&p, QRectF(QPointF((24 - fit.width()) / 2, (24 - fit.height()) / 2), fit));
        }
        // Stored even when nothing was drawn. A layer with no usable bounds keeps a transparent
        // picture and counts as cached from then on.
        previewCache.insert(id, image);
        if (both) mirrorPreviewCache.insert(id, image);
        if (previewReady) previewReady();
    });
}

// ---------------------------------------------------------------------------------------------
// The rows on screen: one painted widget; only the rows in the exposed area are drawn.

class _CutLayerListCanvas : public QWidget {
public:
    static constexpr int kCheckX = 12, kExpandX = 38, kSwatchX = 66, kNameX = 102, kLabelWidth = 216;

    _CutLayerListCanvas(_CuttingLayersWidgetState* state, QWidget* parent) : QWidget(parent), _state(state) {
        setObjectName(QStringLiteral("cutLayerRows"));
        setMouseTracking(true);
    }

    // Recomputes which rows show and where.
    void relayout() {
        // Rebuilds the tables that painting and hit tests rely on, so it must run after each
        // change to the rows or their expanded flags. With a closed group of two layers followed
        // by another group, the shown rows are 0 and 3, their tops 0 and 58, the row map 0, -1,
        // -1, 1 and the height 116.
        _shown.clear();
        _tops.clear();
        _asked.clear();
        _rowToShown.assign(_state ? size_t(_state->layerTreeEntries.size()) : 0, -1);
        int y = 0;
        if (_state) {
            const auto& rows = _state->layerTreeEntries;
            for (int i = 0; i < rows.size(); ++i) {
                const bool group = rows[i].isGroup();
                if (!group && !rows[i].expanded) continue;
                _rowToShown[size_t(i)] = int(_shown.size());
                _shown.push_back(i);
                _tops.push_back(y);
                y += group ? 58 : 40;
            }
        }
        setFixedHeight(y);
        update();
    }

    // Takes an index into the full row list and gives an empty rectangle for a row that is out of
    // range or folded away. A group row with its top at 58 covers y 68 to 115.
    QRect rowRect(int row) const {
        if (row < 0 || size_t(row) >= _rowToShown.size() || _rowToShown[size_t(row)] < 0) return {};
        const int k = _rowToShown[size_t(row)];
        const bool group = _state->layerTreeEntries[row].isGroup();
        // A group row has 10 units of room above its 48.
        return group ? QRect(0, _tops[size_t(k)] + 10, width(), 48) : QRect(0, _tops[size_t(k)], width(), 40);
    }
    QRect checkRect(int row) const {
        const QRect r = rowRect(row);
        return r.isEmpty() ? r : QRect(kCheckX, r.center().y() - 8, 16, 16);
    }
    QRect expandRect(int row) const {
        const QRect r = rowRect(row);
        return r.isEmpty() ? r : QRect(kExpandX, r.center().y() - 10, 20, 20);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        if (!_state) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& rows = _state->layerTreeEntries;
        // Finds the row that holds the exposed top edge: the last one starting at or above it.
        // With tops 0, 58, 98 and an edge at 70, upper_bound gives index 2 and the row is 1.
        const int from = int(std::upper_bound(_tops.begin(), _tops.end(), e->rect().top()) - _tops.begin()) - 1;
        for (size_t k = size_t(std::max(0, from)); k < _shown.size(); ++k) {
            // Tops only grow, so the first row below the exposed area ends the drawing.
            if (_tops[k] > e->rect().bottom()) break;
            const int i = _shown[k];
            if (rows[i].isGroup()) paintGroup(p, i, rows[i]);
            else paintLayer(p, i, rows[i]);
        }
    }

    void mousePressEvent(QMouseEvent* e) override {
        if (!_state) return;
        const QPoint pos = e->position().toPoint();
        const int from = int(std::upper_bound(_tops.begin(), _tops.end(), pos.y()) - _tops.begin()) - 1;
        // Happens when there are no rows, as the first top is 0.
        if (from < 0) return;
        const int row = _shown[size_t(from)];
        if (!_state->layerTreeEntries[row].isGroup()) return;
        // The targets are larger than the drawn marks but do not meet: the check box takes x 8 to
        // 31 and the arrow x 36 to 59. Layer rows have neither, as their group acts for them.
        if (checkRect(row).adjusted(-4, -4, 4, 4).contains(pos)) _state->selectLayer(row, true);
        else if (expandRect(row).adjusted(-2, -2, 2, 2).contains(pos)) _state->expandLayer(row);
    }

private:
    void paintCheck(QPainter& p, const QRect& r, bool on) {
        p.setPen(QPen(on ? QColor(0xFF165DFF) : QColor(0xFFC9CDD4), 1));
        p.setBrush(on ? QColor(0xFF165DFF) : QColor(Qt::white));
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        if (!on) return;
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(r.left() + 4, r.center().y());
        tick.lineTo(r.left() + 7, r.center().y() + 3);
        tick.lineTo(r.right() - 3, r.top() + 5);
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
    void paintLabel(QPainter& p, const QRect& r, const CutLayerTreeEntry& row) {
        p.setPen(QColor(0xFF4E5969));
        // Starts kLabelWidth left of the row's right edge, the same width as the title label above
        // the list, and ends 8 short to leave a margin.
        const QRect label(r.right() - kLabelWidth, r.top(), kLabelWidth - 8, r.height());
        p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                   StringExt::localString(row.materialLabel.value_or(QString())));
    }
    void paintGroup(QPainter& p, int i, const CutLayerTreeEntry& row) {
        const QRect r = rowRect(i);
        p.setPen(QColor(0xFFE5E6EB));
        p.setBrush(row.selected ? QColor(0xFFF2F6FF) : QColor(Qt::white));
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        paintCheck(p, checkRect(i), row.selected);
        const QRect ex = expandRect(i);
        p.setPen(QPen(QColor(0xFF4E5969), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPainterPath chevron;
        const QPointF c = QRectF(ex).center();
        // The arrow points down for an open group and right for a closed one.
        if (row.expanded) {
            chevron.moveTo(c + QPointF(-4, -2));
            chevron.lineTo(c + QPointF(0, 2));
            chevron.lineTo(c + QPointF(4, -2));
        } else {
            chevron.moveTo(c + QPointF(-2, -4));
            chevron.lineTo(c + QPointF(2, 0));
            chevron.lineTo(c + QPointF(-2, 4));
        }
        p.drawPath(chevron);
        p.setPen(QColor(0xFFE5E6EB));
        p.setBrush(QColor::fromRgba(row.color()));
        p.drawRect(QRectF(kSwatchX, r.center().y() - 12, 24, 24));
        p.setPen(QColor(0xFF1D2129));
        p.drawText(QRect(kNameX, r.top(), 120, r.height()), Qt::AlignVCenter | Qt::AlignLeft, StringExt::localString(QStringLiteral("COLOR_GROUP")));
        paintLabel(p, r, row);
    }
    void paintLayer(QPainter& p, int i, const CutLayerTreeEntry& row) {
        const QRect r = rowRect(i);
        const QRect box(kSwatchX, r.center().y() - 12, 24, 24);
        p.fillRect(box, QColor(0xFFF2F3F5));
        const LayerPtr& layer = row.entity->layerData;
        // Asked once per build: a build renders a plain row's preview afresh, repaints do not.
        QImage preview;
        if (!_asked.contains(layer->id)) {
            // Marked before asking. A finished rendering repaints the canvas, and if each repaint
            // asked again, a plain row would render and repaint without end.
            _asked.insert(layer->id);
            preview = _state->mirrorSvg(layer, layer->id, row.mirror);
        } else {
            preview = _state->previewCache.value(layer->id);
            // Falls back to the plain picture while there is no mirrored one.
            if (row.mirror) preview = _state->mirrorPreviewCache.value(layer->id, preview);
        }
        if (!preview.isNull()) p.drawImage(box, preview);
        p.setPen(QColor(0xFF1D2129));
        p.drawText(QRect(kNameX, r.top(), 160, r.height()), Qt::AlignVCenter | Qt::AlignLeft, layer->toString());
        paintLabel(p, r, row);
    }

    // The state is created before the canvas under the same widget and may be destroyed first; the
    // guarded pointer then turns null and painting stops.
    QPointer<_CuttingLayersWidgetState> _state;
    std::vector<int> _shown;
    std::vector<int> _tops;
    // Full row index to position in `_shown`, or -1 for a hidden row.
    std::vector<int> _rowToShown;
    QSet<QString> _asked;
};

// ---------------------------------------------------------------------------------------------
// The widget

_CuttingLayersWidget::_CuttingLayersWidget(std::function<void(bool)> onEnableChanged, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("cuttingLayers"));
    _state = new _CuttingLayersWidgetState(std::move(onEnableChanged), this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _heading = new QLabel(this);
    _heading->setObjectName(QStringLiteral("cuttingLayersHeading"));
    _heading->setWordWrap(true);
    _heading->setStyleSheet(QStringLiteral("color: #1D2129; font-size: 14px; font-weight: 600;"));
    column->addWidget(_heading);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("cuttingLayersFrame"));
    frame->setStyleSheet(QStringLiteral("#cuttingLayersFrame { border: 1px solid #E5E6EB; border-radius: 6px; }"));
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(8, 6, 8, 8);
    inner->setSpacing(0);
    auto* title = new QHBoxLayout;
    title->setContentsMargins(4, 0, 0, 0);
    auto* all = new QCheckBox(frame);
    all->setObjectName(QStringLiteral("cuttingLayersSelectAll"));
    all->setCursor(Qt::PointingHandCursor);
    _selectAll = all;
    title->addWidget(all);
    _colorTitle = new QLabel(frame);
    title->addSpacing(40);
    title->addWidget(_colorTitle);
    title->addStretch(1);
    _parametersTitle = new QLabel(frame);
    _parametersTitle->setFixedWidth(_CutLayerListCanvas::kLabelWidth);
    title->addWidget(_parametersTitle);
    inner->addLayout(title);

    _scroll = new QScrollArea(frame);
    _scroll->setObjectName(QStringLiteral("cuttingLayersScroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _canvas = new _CutLayerListCanvas(_state, _scroll);
    _scroll->setWidget(_canvas);
    inner->addWidget(_scroll);
    column->addWidget(frame);

    // Uses clicked and not toggled: rebuild calls setChecked, which would emit toggled and flip
    // the selection again.
    connect(all, &QCheckBox::clicked, this, [this] {
        if (_state) _state->selectAllLayers();
        // Needed even after selectAllLayers has done its own update. With no rows that call
        // returns early, and this one sets the box back to the state's flag.
        rebuild();
    });
    const QPointer<_CuttingLayersWidget> self(this);
    // Set only now, when the labels, the scroll area and the canvas that rebuild uses all exist.
    _state->rebuild = [self] {
        if (self) self->rebuild();
    };
    _state->previewReady = [self] {
        // A repaint is enough for a new picture. A full rebuild would clear `_asked` and request
        // the previews again.
        if (self) self->_canvas->update();
    };
    rebuild();
}

QWidget* _CuttingLayersWidget::rowsView() const { return _canvas; }
QRect _CuttingLayersWidget::rowRect(int row) const { return _canvas->rowRect(row); }
QRect _CuttingLayersWidget::checkRect(int row) const { return _canvas->checkRect(row); }
QRect _CuttingLayersWidget::expandRect(int row) const { return _canvas->expandRect(row); }

void _CuttingLayersWidget::rebuild() {
    // With no rows the list tries to fill itself on every rebuild, so groups that reach the page
    // later are picked up without a new widget.
    if (!_state) return;
    if (_state->layerTreeEntries.isEmpty()) {
        // Building the rows rebuilds the list again; that one finds them.
        const auto keep = std::exchange(_state->rebuild, nullptr);
        _state->updateLayerTreeEntries();
        _state->rebuild = keep;
    }
    const OutputConfigController* page = ControllerRegistry::instance().find<OutputConfigController>();
    const bool drawing = page && !page->isCutting();
    _colorTitle->setText(StringExt::localString(QStringLiteral("COLOR")));
    _parametersTitle->setText(StringExt::localString(QStringLiteral("MATERIAL_PARAMETERS")));
    _heading->setText(StringExt::localString(drawing ? QStringLiteral("SELECT_THE_DRAWING_GROUPS_AND_SET_THE_PARAMETERS")
                                                     : QStringLiteral("SELECT_THE_CUTTING_GROUPS_AND_SET_THE_PARAMETERS")));
    static_cast<QCheckBox*>(_selectAll)->setChecked(_state->isSelectAll);
    // The scroll area takes the capped height while the canvas keeps its full one, and the
    // difference is what scrolls.
    _scroll->setFixedHeight(int(std::lround(_state->listHeight)));
    _canvas->relayout();
}
