/*
 * Keeps the current output choices in step with the cloud lists, the cutting board and the panels.
 * A loader reuses a list it already holds or requests it, takes the first entry as the choice,
 * then fires the callbacks of the panels concerned. The update operations write their field first,
 * then rework the board's pad where it is affected, then fire callbacks, so a callback reads the
 * new state. Material types depend on both a cut mode and a brand, and a connected machine is
 * needed before they are requested. Their reply flows through _updateCutArgs into the cut
 * parameters.
 */
#include "core/provider/output_provider.h"

#include <QFile>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/application/application.h"
#include "core/device/device_manager.h"
#include "core/graphic/layer/feature/nv_print_mark_layer.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/utils/svg_parse.h"
#include "core/painting_board/output_board.h"
#include "foundation/extensions/number_extensions.h"
#include "foundation/log/log.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "core/provider/output_page_controller.h"
#include "platform/screen_controller.h"

using Json = nlohmann::ordered_json;

namespace {

const QString kOutputTag = QStringLiteral("OutputProvider");
const QString kOk = QStringLiteral("200");
// 210 x 297 mm in inches: 210 / 25.4 = 8.2677 and 297 / 25.4 = 11.6929.
const QSizeF kA4Inch(8.267716535433072, 11.692913385826772);
const QSizeF k12(12, 12);

// A null brand counts as an ordinary one, so "no brand yet" does not switch to custom parameters.
bool isOther(const BrandPtr& b) { return b && b->brandName == QStringLiteral("OTHER"); }

// A missing size and a size without inch text take the same path: both hand cutSize an empty
// string.
QSizeF sizeOf(const MaterialSizePtr& s) { return StringExt::cutSize(s && s->inch ? *s->inch : QString()); }

// Whole machine units, halves away from zero.
QString wholeText(double v) { return QString::number(static_cast<long long>(std::round(v))); }

// Turns a decoded list into one of read-only pointers. The models are shared, not copied, and an
// absent list becomes an empty one, so callers test only for emptiness.
template <class T>
QList<std::shared_ptr<const T>> constList(const std::optional<QList<std::shared_ptr<T>>>& data) {
    QList<std::shared_ptr<const T>> out;
    if (data) {
        for (const auto& e : *data) out.append(e);
    }
    return out;
}

}  // namespace

// The context object has to exist before the first request, because each request is tied to it.
OutputProvider::OutputProvider() : _context(std::make_unique<QObject>()) { initParameter(); }

OutputProvider::~OutputProvider() = default;

HttpClient& OutputProvider::http() const { return _http ? *_http : HttpClient::instance(); }

// Looked up on every call instead of being stored, since the page is registered only while it is
// shown and a kept pointer could outlive it.
OutputPageController* OutputProvider::controller() {
    return ControllerRegistry::instance().find<OutputPageController>();
}

// For code that cannot go on without the page. The relationship reply calls this inside its try
// block, so the throw ends as a log entry there.
OutputWorkMode OutputProvider::pageWorkMode() {
    OutputPageController* c = controller();
    if (!c) throw std::logic_error("OutputConfigController not init, cant read the work mode");
    return c->workMode;
}

// Null without an application, so callers test the result before touching the board.
OutputBoard* OutputProvider::outputBoard() {
    Application* app = Application::instance();
    return app ? app->getTypeBoard<OutputBoard>() : nullptr;
}

// ---- callbacks ----

void OutputProvider::addUpdateCallToCacheMap(UpdateCall callback, OutputType type) {
    // An empty std::function throws when called, so it is kept out of the map here and
    // updateOutputWidget can call what it finds without a test.
    if (!callback) return;
    // try_emplace leaves an existing entry alone. To swap a callback, call removeUpdateCall first.
    updateCallCacheMap.try_emplace(enumName(type), std::move(callback));
}

void OutputProvider::removeUpdateCall(OutputType type) { updateCallCacheMap.erase(enumName(type)); }

void OutputProvider::updateOutputWidget(OutputType type) {
    const auto it = updateCallCacheMap.find(enumName(type));
    // A panel that is not registered is simply skipped, which lets the update operations fire
    // every type they affect without knowing what is on screen.
    if (it == updateCallCacheMap.end()) return;
    // A callback may replace its own entry: run a copy.
    const UpdateCall call = it->second;
    call();
}

// ---- getters ----

bool OutputProvider::isPrintable() const { return cutMode && cutMode->code == QStringLiteral("PRINTABLE"); }

bool OutputProvider::isPainting() const { return cutMode && cutMode->code == QStringLiteral("PAINTING"); }

// No mode chosen counts as ordinary cutting, so this is true before a mode is picked, while
// isPrintable and isPainting are both false.
bool OutputProvider::isOrdinaryCutting() const {
    return !cutMode || cutMode->code == QStringLiteral("ORDINARY_CUTTING");
}

bool OutputProvider::isOtherBrand() const { return isOther(cutBrand); }

// Empty only when no size is chosen. A chosen size without inch text still gives a value, the one
// cutSize makes of an empty string.
std::optional<QSizeF> OutputProvider::_cutMaterialSize() const {
    if (!cutMaterialSize) return std::nullopt;
    return sizeOf(cutMaterialSize);
}

// ---- lifecycle ----

void OutputProvider::initParameter() {
    // Resets the choices but not the loaded lists, so the next loader call can answer from them
    // without a request. It fires no callbacks: the caller tells the panels.
    cutLayerMirror = false;
    selectedDevice.reset();
    cutMode.reset();
    // A new copy, not the shared default. Later writes leave the defaults untouched, and a colour
    // group's set that cutArgs pointed to is let go instead of being overwritten.
    cutArgs = std::make_shared<CutTaskListArgs>(kCutTaskArgs());
    printComplete = false;
    cutParameterType = CutParameterType::normal;
    cutPad = kCutPad();
    cutPadSize = kCutPadSize();
    cutBrand.reset();
    cutMaterialSize.reset();
    cutMaterialType.reset();
}

// Also drops every registered callback, so panels have to register again before they hear of
// further changes.
void OutputProvider::resetData() {
    ++resetCount;
    updateCallCacheMap.clear();
    initParameter();
}

void OutputProvider::handleDeviceDisconnect() {
    const QList<DeviceInfoModel>& devices = DeviceManager::instance().devices;
    // Compared by device id against the manager's current list, so the manager must have removed
    // the lost machine before this runs. Having no selected device counts as not held.
    const bool held = selectedDevice && std::any_of(devices.begin(), devices.end(), [&](const DeviceInfoModel& d) {
                          return d.deviceId == selectedDevice->deviceId;
                      });
    if (!held) {
        // The pop callbacks run before the reset, so they still see the choices that were in
        // force.
        updateOutputWidget(OutputType::popCutParameter);
        updateOutputWidget(OutputType::popCutPad);
        updateOutputWidget(OutputType::popCutMode);
        selectedDevice.reset();
        initParameter();
    }
    // The page is told even when the selected machine is still there, because another one may have
    // gone from what it shows.
    if (OutputPageController* c = controller()) {
        c->pageStateChanged();
    } else {
        Log::e(kOutputTag, QStringLiteral("OutputConfigController not init, cant update"));
    }
    if (outputPageDisconnect) outputPageDisconnect();
}

// ---- loaders ----

void OutputProvider::getCutPadSize() {
    if (!cutPadSizeList.isEmpty()) {
        // With the list at hand the choice goes back to its first entry. updateCutPad comes
        // through here too, so picking another mat also restarts the mat size.
        handleMaterialSizeData(true);
        return;
    }
    HttpRequestOptions o;
    o.url = HttpApi::get_material_size();
    // The same address serves both size lists: type 0 asks for mat sizes, type 1 for material
    // sizes.
    o.queryParameters = {{QStringLiteral("type"), QStringLiteral("0")}};
    o.cache = true;
    http().request(std::move(o), _context.get(), [this](HttpResult r) {
        MaterialSizeResponseModel m;
        // A reply that cannot be decoded or has another code leaves the list as it was. If that is
        // still empty, the next call asks again.
        if (!r.decode([&](const Json& j) { m = MaterialSizeResponseModel::fromJson(j); }) || m.code != kOk) return;
        cutPadSizeList = constList(m.data);
        // An empty list keeps the present size, so the default from initParameter can stand.
        if (!cutPadSizeList.isEmpty()) cutPadSize = cutPadSizeList.first();
        updateOutputWidget(OutputType::cutPad);
    });
}

void OutputProvider::getMaterialSize() {
    if (!cutMaterialSizeList.isEmpty()) {
        handleMaterialSizeData(false);
        return;
    }
    HttpRequestOptions o;
    o.url = HttpApi::get_material_size();
    o.queryParameters = {{QStringLiteral("type"), QStringLiteral("1")}};
    o.cache = true;
    http().request(std::move(o), _context.get(), [this](HttpResult r) {
        MaterialSizeResponseModel m;
        if (!r.decode([&](const Json& j) { m = MaterialSizeResponseModel::fromJson(j); }) || m.code != kOk) return;
        cutMaterialSizeList = constList(m.data);
        if (!cutMaterialSizeList.isEmpty()) cutMaterialSize = cutMaterialSizeList.first();
        // The material size shows in the parameter panel and in the layer list, so both are
        // refreshed.
        updateOutputWidget(OutputType::cutParameter);
        updateOutputWidget(OutputType::cutLayers);
    });
}

void OutputProvider::handleMaterialSizeData(bool isPad) {
    if (isPad) {
        // The emptiness test is repeated here because this method is public and can be called
        // before a list has loaded.
        if (!cutPadSizeList.isEmpty()) cutPadSize = cutPadSizeList.first();
        updateOutputWidget(OutputType::cutPad);
        return;
    }
    if (!cutMaterialSizeList.isEmpty()) cutMaterialSize = cutMaterialSizeList.first();
    updateOutputWidget(OutputType::cutParameter);
    updateOutputWidget(OutputType::cutLayers);
}

void OutputProvider::getMaterialBrands() {
    if (!cutBrandList.isEmpty()) {
        handleMaterialBrandsData();
        return;
    }
    HttpRequestOptions o;
    o.url = HttpApi::get_material_brands();
    o.cache = true;
    http().request(std::move(o), _context.get(), [this](HttpResult r) {
        BrandResponseModel m;
        if (!r.decode([&](const Json& j) { m = BrandResponseModel::fromJson(j); }) || m.code != kOk) return;
        cutBrandList = constList(m.data);
        if (!cutBrandList.isEmpty()) {
            cutBrand = cutBrandList.first();
            // The brand is set first because the request carries its id. Without a cut mode or a
            // connected machine this call returns at once, and updateCutMode asks again later.
            getMaterialRelationship(true);
        }
        updateOutputWidget(OutputType::cutParameter);
    });
}

void OutputProvider::handleMaterialBrandsData() {
    // Same steps as after a fresh reply, for a list that is already held: first brand, its
    // material types, then the panel.
    if (!cutBrandList.isEmpty()) {
        cutBrand = cutBrandList.first();
        getMaterialRelationship(true);
    }
    updateOutputWidget(OutputType::cutParameter);
}

void OutputProvider::getMaterialPattern() {
    OutputPageController* page = controller();
    if (!page) {
        // The work mode lives with the page: nothing to ask for without it.
        Log::e(kOutputTag, QStringLiteral("OutputConfigController not init, cant read the work mode"));
        return;
    }
    const bool cutting = page->workMode == OutputWorkMode::cutting;
    const QString type = cutting ? QStringLiteral("0") : QStringLiteral("1");
    const QString modeType = TypeStringEx::cutModeType(type);
    // One list holds the modes of both work modes, so finding a single entry of the wanted type
    // shows that this part has been loaded.
    if (std::any_of(cutModeList.begin(), cutModeList.end(), [&](const PatternPtr& m) { return m->type == modeType; })) {
        handleMaterialPatternData(type);
        return;
    }
    HttpRequestOptions o;
    o.url = HttpApi::get_material_pattern();
    o.queryParameters = {{QStringLiteral("type"), type}};
    o.cache = true;
    // The type is captured by value, so the reply is filed under the mode that was asked for, even
    // if the page has switched since.
    http().request(std::move(o), _context.get(), [this, type, modeType, cutting](HttpResult r) {
        PatternResponseModel m;
        const bool decoded = r.decode([&](const Json& j) { m = PatternResponseModel::fromJson(j); });
        if (!decoded) {
            if (!cutting) {
                cutMaterialType = cutMaterialTypeList.isEmpty() ? kPaintingMaterialType() : cutMaterialTypeList.first();
                updateOutputWidget(OutputType::cutLayers);
            }
            return;
        }
        if (m.code != kOk) return;
        // Old entries of this type go before the new ones are added, so a second reply for the
        // same type does not leave duplicates. Entries of the other type stay.
        cutModeList.removeIf([&](const PatternPtr& p) { return p->type == modeType; });
        cutModeList.append(constList(m.data));
        handleMaterialPatternData(type);
    });
}

void OutputProvider::handleMaterialPatternData(const QString& type) {
    const QString modeType = TypeStringEx::cutModeType(type);
    const bool held =
        std::any_of(cutModeList.begin(), cutModeList.end(), [&](const PatternPtr& m) { return m->type == modeType; });
    // Only drawing picks its mode here, the first entry of type PAINTING. For type "0" cutMode
    // stays as it is, null after updateCutWorkMode, until updateCutMode sets one.
    if (held && type == QStringLiteral("1")) {
        for (const PatternPtr& m : cutModeList) {
            if (m->type == QStringLiteral("PAINTING")) {
                cutMode = m;
                break;
            }
        }
    }
    if (!outputPageClosed) {
        // In drawing mode a brand is filled in before the request below, which would otherwise
        // return early when the brand list is empty too.
        OutputPageController* c = controller();
        if (c && c->workMode == OutputWorkMode::drawing && !cutBrand)
            cutBrand = cutBrandList.isEmpty() ? kCutBrand() : cutBrandList.first();
    }
    getMaterialRelationship(true);
    updateOutputWidget(OutputType::cutMode);
}

void OutputProvider::getMaterialRelationship(bool isBrand) {
    // The query needs the mode's id, and nothing is requested while no machine is connected.
    // Callers may call this freely; it then only logs.
    if (DeviceManager::instance().devices.isEmpty() || !cutMode) {
        Log::d(kOutputTag, QStringLiteral("device not connect or cut mode  is null ; isBrand = ") +
                         (isBrand ? QStringLiteral("true") : QStringLiteral("false")));
        return;
    }
    // consumableType picks what comes back: "1" the material types of a brand, "0" the mats. Only
    // the first also needs a brand id.
    QList<QPair<QString, QString>> query = {
        {QStringLiteral("consumableType"), isBrand ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("deviceModel"), QStringLiteral("K310")},
        {QStringLiteral("modeId"), cutMode->id.value_or(QString())},
    };
    // A missing brand is taken from the list and kept as the choice. With neither a brand nor a
    // list there is nothing to ask for.
    if (isBrand) {
        if (!cutBrand && cutBrandList.isEmpty()) return;
        if (!cutBrand) cutBrand = cutBrandList.first();
        query.append({QStringLiteral("brandId"), cutBrand->id.value_or(QString())});
    }
    HttpRequestOptions o;
    o.url = HttpApi::get_material_relationship();
    o.queryParameters = std::move(query);
    o.cache = true;
    http().request(std::move(o), _context.get(), [this, isBrand](HttpResult r) {
        if (!r.ok) return;
        // find is called only on an object. For other JSON the end iterator just fills the
        // variable, and the next line tests is_object first, so it is not dereferenced.
        const auto data = r.data.is_object() ? r.data.find("data") : r.data.end();
        if (!r.data.is_object() || data == r.data.end() || !data->is_array()) return;
        // fromJson and pageWorkMode can both throw, and the catch keeps that out of the reply
        // handler. The new list is built aside first, so one bad element leaves the held lists
        // unchanged.
        try {
            QList<MaterialInfoPtr> list;
            for (const Json& e : *data) list.append(std::make_shared<MaterialInfoModel>(MaterialInfoModel::fromJson(e)));
            if (isBrand) {
                cutMaterialTypeList = list;
                // The old type may not belong to the new list. Drawing picks a new one below; in
                // cutting it stays null until the user chooses, and _updateCutArgs then changes
                // nothing.
                cutMaterialType.reset();
                const bool drawing = pageWorkMode() == OutputWorkMode::drawing;
                if (drawing) cutMaterialType = list.isEmpty() ? kPaintingMaterialType() : list.first();
                _updateCutArgs();
                if (drawing) updateOutputWidget(OutputType::cutLayers);
                updateOutputWidget(OutputType::cutParameter);
            } else {
                // Here an empty reply empties the mat list but keeps the chosen mat.
                cutPadList = list;
                if (!list.isEmpty()) cutPad = list.first();
                updateOutputWidget(OutputType::cutPad);
            }
        } catch (const std::exception& e) {
            Log::e(kOutputTag, QString::fromUtf8(e.what()));
        }
    });
}

void OutputProvider::_updateCutArgs() {
    // Without a material type the parameters stay as they are, including the starting values set
    // by updateCutParameterType.
    if (!cutMaterialType) return;
    const CutTaskListArgs& d = kCutTaskArgs();
    // Writes through the shared pointer, so when a colour group's set is being edited the values
    // land in that group.
    CutTaskListArgs& a = *cutArgs;
    const auto value = [&](const char* key, const std::optional<QString>& fallback) {
        // The material's own value wins, then the default, then an empty string. A material
        // without "pressMax", for example, gets the default pressureMax.
        return MaterialInfoEx::materialParameterValue(*cutMaterialType, QString::fromLatin1(key)).value_or(fallback.value_or(QString()));
    };
    a.pressureMax = value("pressMax", d.pressureMax);
    a.pressureMin = value("pressMin", d.pressureMin);
    a.pressure = value("pressDefault", d.pressure);
    a.speed = value("speedDefault", d.speed);
    a.speedMin = value("speedMin", d.speedMin);
    a.speedMax = value("speedMax", d.speedMax);
    a.repeat = value("cuttingNumber", d.repeat);
}

// ---- updates ----

void OutputProvider::removePrintMarks(OutputBoard& board) {
    // Takes the marks out of the layer tree but does not clear the board's pointer, so they can be
    // inserted again without parsing the SVG once more.
    if (board.printMarkLayer) board.layerProvider->remove(board.printMarkLayer);
}

void OutputProvider::updateCutMode(PatternPtr mode) {
    // Set before the rest because isPrintable, the callbacks and both requests below read it.
    cutMode = mode;
    cutArgs->dimensions = mode ? CutModeEx::dimensions(*mode) : kCutTaskArgs().dimensions;
    OutputBoard* board = outputBoard();
    if (board) {
        // The marks are parsed once and then kept on the board. If the SVG yields no root the
        // pointer stays null, and the printable branch works without marks.
        if (!board->printMarkLayer) {
            QFile f(QStringLiteral(":/assets/svg/patrol_print.svg"));
            const QString svg = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
            const SvgParseResponse parsed = SvgParse().parseToTree(svg).result();
            if (parsed.root) board->printMarkLayer = std::make_shared<NVPrintMarkLayer>(parsed.root);
        }
        const std::optional<PatternInfoModel> modeValue = mode ? std::optional<PatternInfoModel>(*mode) : std::nullopt;
        if (isPrintable()) {
            if (board->printMarkLayer) {
                auto& layers = board->layerProvider->layers;
                // Choosing a printable mode twice in a row must not put the same layer into the
                // tree a second time.
                if (std::find(layers.begin(), layers.end(), LayerPtr(board->printMarkLayer)) == layers.end())
                    board->layerProvider->insert(2, board->printMarkLayer);
            }
            // A printable job is laid out on an A4 sheet. Any other mode, or none, gets a 12 x 12
            // area on a 12 x 12 mat.
            board->refactorCutPad(kA4Inch, modeValue);
        } else {
            removePrintMarks(*board);
            board->refactorCutPad(k12, modeValue, k12);
        }
    }
    // A new mode starts with an unprinted sheet. Cleared before the callbacks, which would
    // otherwise show the steps after printing as open.
    printComplete = false;
    updateOutputWidget(OutputType::cutMode);
    updateOutputWidget(OutputType::cutAllParameter);
    updateOutputWidget(OutputType::cutPad);
    updateOutputWidget(OutputType::cutPrint);
    updateOutputWidget(OutputType::resetAllLayersParam);
    // A mode change affects both lists, so the mats are requested first and then the brand's
    // material types.
    getMaterialRelationship();
    getMaterialRelationship(true);
    // Runs even when the requests returned early, for example with no machine connected, so size
    // and brand still get a first choice from lists already loaded.
    if (!cutMaterialSize && !cutMaterialSizeList.isEmpty()) cutMaterialSize = cutMaterialSizeList.first();
    if (!cutBrand && !cutBrandList.isEmpty()) cutBrand = cutBrandList.first();
}

void OutputProvider::updateCutWorkMode() {
    // The page's workMode must already be the new one, since getMaterialPattern reads it. The old
    // mode is cleared first so that it cannot end up in the new material query.
    cutMode.reset();
    cutMaterialType.reset();
    getMaterialPattern();
    if (OutputBoard* board = outputBoard()) {
        removePrintMarks(*board);
        board->refactorCutPad(k12, std::nullopt, k12);
    }
    updateOutputWidget(OutputType::cutPrint);
    updateOutputWidget(OutputType::cutPad);
    updateOutputWidget(OutputType::cutParameter);
    updateOutputWidget(OutputType::cutLayers);
    updateOutputWidget(OutputType::cutAllParameter);
    updateOutputWidget(OutputType::cutMode);
}

void OutputProvider::updateCutPad(MaterialInfoPtr mat) {
    cutPad = std::move(mat);
    // Sizes follow the mat: a held list puts the size back to its first entry, otherwise the list
    // is requested.
    getCutPadSize();
    updateOutputWidget(OutputType::cutPad);
}

void OutputProvider::updateCutPadSize(MaterialSizePtr size) {
    cutPadSize = std::move(size);
    if (OutputBoard* board = outputBoard()) {
        // The chosen material size comes first, then the size the board has now, then 12 x 12.
        // Changing the mat therefore does not resize the material.
        const QSizeF material = _cutMaterialSize().value_or(board->cutPadSize.value_or(k12));
        board->refactorCutPad(material, cutMode ? std::optional<PatternInfoModel>(*cutMode) : std::nullopt,
                              sizeOf(cutPadSize));
    }
    updateOutputWidget(OutputType::cutPad);
}

void OutputProvider::updateCutMaterialType(MaterialInfoPtr material) {
    cutMaterialType = std::move(material);
    // Runs before the callbacks so the panels show the new limits. A null material leaves the
    // parameters unchanged.
    _updateCutArgs();
    updateOutputWidget(OutputType::cutLayers);
    updateOutputWidget(OutputType::cutParameter);
}

void OutputProvider::updateCutMaterialSize(MaterialSizePtr size) {
    cutMaterialSize = std::move(size);
    if (OutputBoard* board = outputBoard()) {
        // With no size chosen the board gets an empty optional here, while updateCutPadSize falls
        // back to the board's present size.
        board->refactorCutPad(_cutMaterialSize(), cutMode ? std::optional<PatternInfoModel>(*cutMode) : std::nullopt,
                              sizeOf(cutPadSize));
    }
    updateOutputWidget(OutputType::updateSelectLayerMaterialSize);
    updateOutputWidget(OutputType::cutParameter);
}

void OutputProvider::updateCutBrand(BrandPtr brand) {
    // Has to run before cutBrand is overwritten: isOtherBrand still answers for the old brand here
    // and for the new one below. Going from OTHER to OTHER keeps the lists.
    if (!isOtherBrand() && isOther(brand)) {
        cutMaterialType.reset();
        cutMaterialTypeList.clear();
    }
    cutBrand = std::move(brand);
    if (isOtherBrand()) {
        updateCutParameterType(CutParameterType::custom);
    } else if (cutParameterType == CutParameterType::custom) {
        updateCutParameterType(CutParameterType::normal);
    }
    getMaterialRelationship(true);
    updateOutputWidget(OutputType::cutParameter);
    updateOutputWidget(OutputType::updateSelectLayerBrand);
}

void OutputProvider::updateCutParameterType(CutParameterType type, bool refresh) {
    cutParameterType = type;
    // Without a material to supply limits, fixed starting values are used: pressure 1 in a range
    // of 1 to 1000, speed 5 from a minimum of 1, one pass. With a material its values stay.
    if (!cutMaterialType) {
        CutTaskListArgs& a = *cutArgs;
        a.pressureMax = QStringLiteral("1000");
        a.pressureMin = QStringLiteral("1");
        a.pressure = QStringLiteral("1");
        a.speed = QStringLiteral("5");
        a.speedMin = QStringLiteral("1");
        a.speedMax = kCutTaskArgs().speedMax;
        a.repeat = QStringLiteral("1");
    }
    // With refresh false the values change silently, and the caller has to fire the callbacks
    // itself.
    if (refresh) {
        updateOutputWidget(OutputType::cutParameter);
        updateOutputWidget(OutputType::updateSelectLayerCutArgs);
    }
}

void OutputProvider::updateCutPressureSpeedTimes(double pressure, double speed, double passes) {
    // The parameters are kept as whole-number text: 149.6 becomes "150" and 2.5 becomes "3". No
    // range check is made here, so callers pass values within the limits.
    cutArgs->pressure = wholeText(pressure);
    cutArgs->speed = wholeText(speed);
    cutArgs->repeat = wholeText(passes);
    updateOutputWidget(OutputType::updateSelectLayerCutArgs);
}

void OutputProvider::updateCutLayerMirror(bool value) {
    cutLayerMirror = value;
    updateOutputWidget(OutputType::cutParameter);
    updateOutputWidget(OutputType::updateSelectLayerMirror);
}

void OutputProvider::updatePrintComplete() {
    // Set before the callbacks and the page rebuild, which read it. It holds until a mode change
    // or a reset clears it.
    printComplete = true;
    updateOutputWidget(OutputType::cutPad);
    updateOutputWidget(OutputType::cutPrint);
    updateOutputWidget(OutputType::cutAllParameter);
    if (OutputPageController* c = controller()) c->pageStateChanged();
}
