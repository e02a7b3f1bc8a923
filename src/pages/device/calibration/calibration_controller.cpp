/*
 * Leads a cutting machine's calibration from the choice of machine through a test cut to writing
 * the corrected offsets. User actions change the controller's fields and announce it through
 * update or rebuild; commands leave through DeviceManager and the driver, and the answers return
 * as text to handleMessage, which moves the process on. A print calibration first has the marks
 * read and sends its cut task only when the result arrives, while a pressure calibration cuts at
 * once. The flags for cutting, setting and awaited marks decide which answers count, so they must
 * change together with the step. Messages arrive only between onInit and onClose.
 */
#include "pages/device/calibration/calibration_controller.h"

#include <QFile>
#include <algorithm>
#include <QPointer>
#include <QTimer>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/device/device_manager.h"
#include "core/device/device_message.h"
#include "core/device/model/device_cutting_model.h"
#include "core/device/model/device_message_models.h"
#include "cutterlink_plugin_ffi/cutterlink_lib.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/log.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "foundation/utils/number_text.h"
#include "foundation/utils/public_util.h"
#include "localization/string_ext.h"
#include "pages/device/calibration/calibration_print.h"
#include "pages/device/cut_task/cut_task_list_controller.h"
#include "widgets/easy_loading/easy_loading.h"

using Json = nlohmann::ordered_json;

namespace {

const QString kCalibrationOkCode = QStringLiteral("200");

QString calKey(const char* k) { return StringExt::localString(QString::fromLatin1(k)); }
void calInfoToast(const char* k) { EasyLoading::showToast(calKey(k)); }
void calErrorToast(const char* k) { EasyLoading::showError(calKey(k)); }

// The empty id marks that no material is chosen: calibrationPressureCutting then keeps its default
// values. The name is a translation key, which materialName resolves.
MaterialInfoModel calPlaceholderMaterial() {
    MaterialInfoModel m;
    m.id = QString();
    m.materialName = QStringLiteral("PLEASE_SELECT");
    return m;
}

}  // namespace

// The names are picked by the step's number, so the table must keep the order of the enumeration
// and the bound of 12 must grow with it. A number outside gives an empty string.
QString calibrationStepName(CalibrationStep step) {
    static const char* const names[] = {"machineChoose",         "calibrationChoose",      "machineConnect",
                                        "machineSurePrint",      "machineSurePressure",    "calibrationPrintFirst",
                                        "calibrationPrintSecond", "calibrationPressureFirst", "calibrationCutting",
                                        "calibrationPrintSet",   "calibrationPressureSet", "calibrationComplete"};
    const int i = int(step);
    return i >= 0 && i < 12 ? QString::fromLatin1(names[i]) : QString();
}

CalibrationController::CalibrationController(QObject* parent) : ScreenController(parent) {
    materialParams = {{QStringLiteral("consumableType"), QStringLiteral("1")},
                      {QStringLiteral("deviceModel"), QString()},
                      {QStringLiteral("modeId"), QString()},
                      {QStringLiteral("brandId"), QString()}};
    materialItem = calPlaceholderMaterial();
    // Zero until a QueryOffset result reports the machine's values. The set commands add the
    // user's correction to whatever stands here.
    offsetMap = {{QStringLiteral("x_offset"), 0.0},
                 {QStringLiteral("x_compens"), 0.0},
                 {QStringLiteral("y_offset"), 0.0},
                 {QStringLiteral("y_compens"), 0.0},
                 {QStringLiteral("z_offset"), 0.0}};
    // The recording call gets a copy of its own, so the caller's record stays unchanged.
    recordPoster = [](const Json& record) {
        Json copy = record;
        PublicUtil::userRecording(copy);
    };
    printer = [](const QByteArray& chart) { CalibrationChartPrint::printWithDialog(chart); };
    urlLauncher = [](const QString& url) { return PublicUtil::launchURL(url); };
    // The context object ties the timer to its owner: once that is destroyed, the function is not
    // run.
    timerSource = [](int ms, QObject* context, std::function<void()> fn) { QTimer::singleShot(ms, context, std::move(fn)); };
}

CalibrationController::~CalibrationController() = default;

void CalibrationController::onInit() {
    // The handler holds a guarded pointer, so a message delivered after the controller is gone is
    // dropped instead of reaching a dead object.
    QPointer<CalibrationController> self(this);
    subscription = DeviceManager::instance().initSubscription<DeviceEvent>(
        [self](const QString& text, const std::optional<ActiveDevice>&) {
            if (self) self->handleMessage(text);
        });
}

void CalibrationController::onClose() {
    DeviceManager::cancelSubscription(&subscription);
    // A mark timer still running finds another number than the one it was started with and does
    // nothing.
    ++_markGeneration;
}

// A client set in `http` takes the place of the shared one for every request made here.
HttpClient& CalibrationController::client() const { return http ? *http : HttpClient::instance(); }

QString CalibrationController::materialParam(const QString& k) const {
    for (const auto& p : materialParams)
        if (p.first == k) return p.second;
    return {};
}

// Overwrites the value of a known key in place and appends an unknown one, so a key is not sent
// twice in the query.
void CalibrationController::setMaterialParam(const QString& k, const QString& value) {
    for (auto& p : materialParams) {
        if (p.first == k) {
            p.second = value;
            return;
        }
    }
    materialParams.append({k, value});
}

// --- steps and choices ------------------------------------------------------------------------------

void CalibrationController::setStep(CalibrationStep s) {
    step = s;
    rebuild();
}

void CalibrationController::calibrationTypeChange(CalibrationType type) {
    if (type == calibrationType) return;
    calibrationType = type;
    update({kChooseId});
}

// Takes the list afresh, this time with the model codes that setMachineItem looks up, and
// preselects the first machine. With none connected the earlier choice stays and the step still
// advances; startCutting checks the connection again.
void CalibrationController::machineConnectSure() {
    machineList = connectedRows(true);
    if (!machineList.isEmpty()) setMachineItem(machineList.first());
    setStep(calibrationType == CalibrationType::print ? CalibrationStep::machineSurePrint
                                                      : CalibrationStep::machineSurePressure);
}

void CalibrationController::setMachineItem(const DeviceConnectModel& row) {
    machineSelected = row;
    setMaterialParam(QStringLiteral("deviceModel"), QStringLiteral("K310"));
    if (calibrationType == CalibrationType::pressure) {
        // Only the pressure calibration needs materials. A row without a model code counts as not
        // cached, so its list is requested.
        const auto cached = row.modelCode ? materialTypeMap.constFind(*row.modelCode) : materialTypeMap.constEnd();
        if (cached != materialTypeMap.constEnd()) materialTypeList = *cached;
        else getMaterialTypeList();
    }
    update({calibrationType == CalibrationType::pressure ? kSurePressureId : kSurePrintId});
}

// The label also serves as a key, since machineChange finds the row by this text. A Bluetooth
// machine with product "A" and name "B" reads "A_B".
QString CalibrationController::machineNameRender(const DeviceConnectModel& row) {
    if (row.connectMode == ConnectMode::bluetooth)
        return row.product.value_or(QString()) + QLatin1Char('_') + row.name.value_or(QString());
    return PublicUtil::usbDeviceName(row.product.value_or(QString()), row.sn);
}

void CalibrationController::machineChange(const QString& label) {
    if (label == machineNameRender(machineSelected)) return;
    // The first row with the label wins, and a label that matches none leaves the choice as it
    // was.
    for (const DeviceConnectModel& row : machineList) {
        if (machineNameRender(row) == label) {
            setMachineItem(row);
            return;
        }
    }
}

QString CalibrationController::materialName(const MaterialInfoModel& m) {
    return StringExt::localString(m.materialName.value_or(QString()));
}

void CalibrationController::materialChange(const QString& name) {
    if (materialName(materialItem) == name) return;
    // The list is searched by the translated name as shown, so of two materials that read the same
    // the first is taken.
    for (const MaterialInfoModel& m : materialTypeList) {
        if (materialName(m) == name) {
            setMaterialItem(m);
            return;
        }
    }
}

void CalibrationController::setMaterialItem(const MaterialInfoModel& material) {
    materialItem = material;
    update({kSurePressureId});
}

void CalibrationController::reconnect() {
    errorType = ErrorType::normal;
    setStep(CalibrationStep::machineConnect);
}

// The error is cleared first, so that the cutting step opens without the last failure. The cut
// then starts over with a new mark reading.
void CalibrationController::recut() {
    errorType = ErrorType::normal;
    calibrationPrintCutting();
}

void CalibrationController::openSeekMarkHelp() {
    const QString url = GlobalInstance::instance()
                            .textPreference(QString::fromLatin1(CutTaskListController::kSeekMarkHelpKey))
                            .value_or(QString::fromLatin1(CutTaskListController::kDefaultSeekMarkHelp));
    if (urlLauncher) urlLauncher(url);
}

void CalibrationController::closeDialog() {
    // Lasts until the task completes or fails, the connection is lost or the mark reading fails;
    // each of these clears isCutting.
    if (isCutting) {
        calInfoToast("THE_TASK_IS_IN_PROGRESS_DO_NOT_CLOSE_THIS_WINDOW");
        return;
    }
    if (closer) closer();
}

// --- the chosen machine -------------------------------------------------------------------------------

QList<DeviceConnectModel> CalibrationController::connectedRows(bool withModelCode) {
    QList<DeviceConnectModel> rows;
    for (const DeviceInfoModel& d : DeviceManager::instance().devices) {
        DeviceConnectModel row;
        row.name = d.bleName;
        row.sn = d.deviceSn;
        row.id = d.deviceId;
        row.product = d.productName;
        if (withModelCode && d.connectInfo && d.connectInfo->deviceType && d.connectInfo->deviceType->cuttingMachine)
            row.modelCode = d.connectInfo->deviceType->cuttingMachine->ver;
        // A device without connection details counts as a USB one. Being in the manager's list is
        // enough to be marked as connected.
        row.connectMode = d.connectInfo && d.connectInfo->isBle() ? ConnectMode::bluetooth : ConnectMode::usb;
        row.connectStatus = ConnectStatus::success;
        rows.append(row);
    }
    return rows;
}

// The pointer leads into the manager's own list, so use it at once and do not keep it while the
// list may change.
DeviceInfoModel* CalibrationController::deviceOf(const DeviceConnectModel& row) {
    // Only the chosen machine counts: another one's mat or connection says nothing about it.
    if (!row.id) return nullptr;
    for (DeviceInfoModel& d : DeviceManager::instance().devices)
        if (d.deviceId == row.id) return &d;
    return nullptr;
}

// Each part of the status may still be missing; an unknown state counts as no paper, so a cut does
// not start on it.
bool CalibrationController::paperLoaded(const DeviceConnectModel& row) {
    const DeviceInfoModel* d = deviceOf(row);
    if (!d || !d->status || !d->status->content || !d->status->content->status) return false;
    return d->status->content->status->buttonPaper == true;
}

// A missing field, or one that is not text, gives an empty string, so callers can compare the
// result without testing the type first.
QString CalibrationController::textOf(const Json& j, const char* name) {
    if (!j.is_object()) return {};
    const auto it = j.find(name);
    return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Accepts a number sent as text too: both 0.5 and "0.5" give 0.5. Anything else gives no value
// instead of zero, so callers can keep what they had.
std::optional<double> CalibrationController::numberOf(const Json& j, const char* name) {
    if (!j.is_object()) return std::nullopt;
    const auto it = j.find(name);
    if (it == j.end()) return std::nullopt;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) return NumberText::tryParseDouble(QString::fromStdString(it->get<std::string>()));
    return std::nullopt;
}

// 30 of 120 gives 0.25. A total of zero gives no value, which avoids the division.
std::optional<double> CalibrationController::progressOf(const Json& content) {
    const auto p = numberOf(content, "progress");
    const auto total = numberOf(content, "total");
    if (!p || !total || *total == 0) return std::nullopt;
    return *p / *total;
}

bool CalibrationController::namesDevice(const Json& json, const DeviceConnectModel& row) {
    // value() throws on anything but an object, hence the test before it. A message without
    // content yields an empty text, which matches no real id.
    if (!row.id || !json.is_object()) return false;
    return textOf(json.value("content", Json::object()), "device_id") == *row.id;
}

bool CalibrationController::isDisconnection(const Json& json, const QObject* context) {
    std::optional<DeviceConnectionModel> m;
    // A message that cannot be read as a connection state is logged and counts as no
    // disconnection, so the exception does not reach the message handler.
    try {
        m = DeviceConnectionModel::fromJson(json);
    } catch (const std::exception& e) {
        Log::e(context, QString::fromUtf8(e.what()));
    }
    return m && m->connectStatus == QStringLiteral("DisConnection");
}

void CalibrationController::stopAfterDisconnection(const DeviceConnectModel& row) {
    DeviceManager::instance().disCoverDevice();
    Cutterlink::sendDriverMessage(DeviceMessage::devStopString(row.id));
}

DeviceInfoModel* CalibrationController::currentDevice() const { return deviceOf(machineSelected); }

bool CalibrationController::devicePaperStatus() const { return paperLoaded(machineSelected); }

// --- materials ----------------------------------------------------------------------------------------

void CalibrationController::getMaterialInfo() {
    // Shared by both callbacks because the requests end after this method has returned. Whichever
    // ends second brings the count from 2 to 0 and goes on, so the order of the replies does not
    // matter.
    auto pending = std::make_shared<int>(2);
    QPointer<CalibrationController> self(this);
    auto bothEnded = [self, pending] {
        if (--*pending > 0 || !self) return;
        // The query needs ids, which are found here by a fixed brand name and a fixed pattern
        // code. If a list lacks its entry, or its request failed, the parameter keeps its earlier
        // value.
        for (const auto& b : self->brandList) {
            if (b && b->brandName == QStringLiteral("Norvel") && b->id) {
                self->setMaterialParam(QStringLiteral("brandId"), *b->id);
                break;
            }
        }
        for (const auto& p : self->patternList) {
            if (p && p->code == QStringLiteral("ORDINARY_CUTTING") && p->id) {
                self->setMaterialParam(QStringLiteral("modeId"), *p->id);
                break;
            }
        }
    };
    getMaterialBrandList(bothEnded);
    getMaterialPattern(bothEnded);
}

// `done` runs on every outcome of the reply; if a failure skipped it, getMaterialInfo would wait
// for its second reply for ever. The old list is replaced only by a successful answer that has
// data.
void CalibrationController::getMaterialBrandList(std::function<void()> done) {
    HttpRequestOptions o;
    o.url = HttpApi::get_material_brands();
    client().request(std::move(o), this, [this, done = std::move(done)](HttpResult r) {
        BrandResponseModel m;
        if (!r.decode([&](const Json& j) { m = BrandResponseModel::fromJson(j); })) {
            if (r.ok) Log::d(this, QStringLiteral("材料获取失败"));
        } else if (m.code == kCalibrationOkCode && m.data) {
            brandList.clear();
            for (const auto& b : *m.data) brandList.append(b);
        }
        if (done) done();
    });
}

void CalibrationController::getMaterialPattern(std::function<void()> done) {
    HttpRequestOptions o;
    o.url = HttpApi::get_material_pattern();
    o.queryParameters = {{QStringLiteral("type"), QStringLiteral("0")}};
    client().request(std::move(o), this, [this, done = std::move(done)](HttpResult r) {
        PatternResponseModel m;
        if (!r.decode([&](const Json& j) { m = PatternResponseModel::fromJson(j); })) {
            // Reached when decoding failed; only a request that itself succeeded is logged here.
            if (r.ok) Log::d(this, QStringLiteral("材料获取失败"));
        } else if (m.code == kCalibrationOkCode && m.data) {
            patternList.clear();
            for (const auto& p : *m.data) patternList.append(p);
        }
        if (done) done();
    });
}

void CalibrationController::getMaterialTypeList() {
    materialLoading = true;
    HttpRequestOptions o;
    o.url = HttpApi::get_material_relationship();
    o.queryParameters = materialParams;
    // Kept from the time of the request, so the reply is filed under the model it was asked for
    // even if the parameter has changed since.
    const QString model = materialParam(QStringLiteral("deviceModel"));
    client().request(std::move(o), this, [this, model](HttpResult r) {
        // Cleared before the reply is examined, so loading ends on failure too; the update at the
        // end then shows it.
        materialLoading = false;
        MaterialTypeResponseModel m;
        if (!r.decode([&](const Json& j) { m = MaterialTypeResponseModel::fromJson(j); })) {
            if (r.ok) Log::d(this, QStringLiteral("材料获取失败"));
        } else if (m.code == kCalibrationOkCode && m.data && !m.data->isEmpty()) {
            QList<MaterialInfoModel> list;
            for (const auto& e : *m.data)
                if (e) list.append(*e);
            materialTypeMap.insert(model, list);
            materialTypeList = list;
            // Null entries were skipped above, so the list can be empty although the data was not.
            // Otherwise its first material becomes the chosen one.
            if (!list.isEmpty()) materialItem = list.first();
        }
        update({kSurePressureId});
    });
}

// --- printing and cutting -----------------------------------------------------------------------------

void CalibrationController::calibrationPrint() {
    // A chart that cannot be read is logged and nothing is printed; an exception from the printer
    // is caught below. Neither changes the step.
    QFile f(chartPath);
    if (!f.open(QIODevice::ReadOnly)) {
        Log::e(this, QStringLiteral("打印系统出错: ") + QStringLiteral("cannot read ") + chartPath);
        return;
    }
    const QByteArray chart = f.readAll();
    try {
        if (printer) printer(chart);
    } catch (const std::exception& e) {
        Log::e(this, QStringLiteral("打印系统出错: ") + QString::fromUtf8(e.what()));
    }
}

// The gate both kinds of cut pass through; true means that the state is set and the caller must
// now send its command. The connection is tested first because a missing device also reports no
// paper, and the user would get the wrong message.
bool CalibrationController::startCutting() {
    if (!currentDevice()) {
        calInfoToast("DEVICE_DISCONNECTED_PLEASE_TRY_AGAIN");
        setStep(CalibrationStep::machineConnect);
        return false;
    }
    if (!devicePaperStatus()) {
        calErrorToast("PLEASE_PROVIDE_ADVANCED_MATERIALS");
        return false;
    }
    isCutting = true;
    progress = 0;
    setStep(CalibrationStep::calibrationCutting);
    return true;
}

void CalibrationController::calibrationPrintCutting() {
    if (!startCutting()) return;
    // Set before the request goes out, so that even an immediate answer finds the flag up.
    _awaitingMarks = true;
    // Tells one reading from the next. If reading 1 fails and the user starts reading 2, the timer
    // of reading 1 finds 2 here and leaves the new one alone.
    const int generation = ++_markGeneration;
    DeviceManager::instance().deviceBoundary(machineSelected.id);
    update({kCuttingId});
    // A mark reading that never answers would hold the dialog open for ever: after the limit it
    // counts as a failed reading.
    const int limit = [] {
        // The stored limit is in milliseconds. A missing, unreadable, zero or negative value falls
        // back to the default.
        const auto v = GlobalInstance::instance().textPreference(QString::fromLatin1(kMarkTimeoutKey));
        const auto n = v ? NumberText::tryParseDouble(*v) : std::nullopt;
        return n && *n > 0 ? int(*n) : kDefaultMarkTimeoutMs;
    }();
    QPointer<CalibrationController> self(this);
    if (timerSource) {
        timerSource(limit, this, [self, generation] {
            // All three must hold: the controller still exists, no result has come, and this is
            // still the reading the timer was started for.
            if (self && self->_awaitingMarks && generation == self->_markGeneration) {
                Log::d(self.data(), QStringLiteral("no registration mark result in time"));
                self->markReadingFailed();
            }
        });
    }
}

void CalibrationController::calibrationPressureCutting() {
    if (!startCutting()) return;
    QString pressure = QStringLiteral("600");
    QString speed = QStringLiteral("5");
    // The placeholder's empty id leaves the defaults of 600 and 5 in force, and so does a material
    // without an entry for the key in question.
    if (materialItem.id && !materialItem.id->isEmpty() && materialItem.materialCutVO) {
        for (const MaterialCutVOModel& p : *materialItem.materialCutVO) {
            if (p.materialKey == QStringLiteral("pressDefault")) pressure = p.value.value_or(QStringLiteral("null"));
            else if (p.materialKey == QStringLiteral("speedDefault")) speed = p.value.value_or(QStringLiteral("null"));
        }
    }
    DeviceManager::instance().pressureCutting(machineSelected.id, pressure, speed);
}

// Moves on to the step where the result is entered, which differs by kind, and then has the
// machine unload.
void CalibrationController::calibrationCuttingFinished() {
    setStep(calibrationType == CalibrationType::print ? CalibrationStep::calibrationPrintSet
                                                      : CalibrationStep::calibrationPressureSet);
    Cutterlink::sendDriverMessage(DeviceMessage::devUnloadString(machineSelected.id));
}

// Shared by the time limit and by failed action results. Raising the number retires the running
// timer, and clearing isCutting lets the dialog be closed; the step stays, so recut can start
// again from it.
void CalibrationController::markReadingFailed() {
    _awaitingMarks = false;
    ++_markGeneration;
    isCutting = false;
    errorType = ErrorType::seekMark;
    update({kCuttingId});
    rebuild();
}

// --- writes ---------------------------------------------------------------------------------------------

QString CalibrationController::printOffsetCommand(const QHash<QString, double>& offsets, const QList<double>& values) {
    // The first value corrects y and the third x, each by a fifth; a value missing from the list
    // reads as 0. With x_offset 1, y_offset 2 and the values 5, 0, -10, y becomes 2 + 1 = 3 and x
    // becomes 1 - 2 = -1.
    const double a = values.value(0), c = values.value(2);
    const double yo = offsets.value(QStringLiteral("y_offset")), xo = offsets.value(QStringLiteral("x_offset"));
    const double y = a == 0 ? yo : yo + a / 5;
    const double x = c == 0 ? xo : xo + c / 5;
    const double z = offsets.value(QStringLiteral("z_offset"));
    // The order is x, 0, y, 0, z. z goes back unchanged, since the command carries all the offsets
    // at once.
    return QStringLiteral("$CMV ") + NumberText::shortest(x) + QStringLiteral(",0,") + NumberText::shortest(y) +
           QStringLiteral(",0,") + NumberText::shortest(z);
}

QString CalibrationController::pressureOffsetCommand(const QHash<QString, double>& offsets, double value) {
    static constexpr double table[] = {-0.6, -0.48, -0.36, -0.24, -0.12, 0, 0.12, 0.24, 0.36, 0.48, 0.6};
    // The value is cut towards zero and moved by 5 to index the table. 2.7 gives index 7 and thus
    // 0.24, so a z_offset of 1 becomes 1.24; -9 is held at index 0, which is -0.6.
    const int i = std::clamp(int(std::trunc(value)) + 5, 0, 10);
    return QStringLiteral("$CZV ") + NumberText::shortest(offsets.value(QStringLiteral("z_offset")) + table[i]);
}

void CalibrationController::calibrationPrintSet(const QList<double>& values) {
    const QString command = printOffsetCommand(offsetMap, values);
    // Raised before sending, because handleMessage takes a RunCmd reply only while it is set.
    isSetting = true;
    DeviceManager::instance().deviceCalibration(command, machineSelected.id);
}

void CalibrationController::calibrationPressureSet(double value) {
    const QString command = pressureOffsetCommand(offsetMap, value);
    isSetting = true;
    DeviceManager::instance().deviceCalibration(command, machineSelected.id);
}

// `status` is 1 when the machine accepted the offsets and 0 when it refused them. The material is
// named only for a pressure calibration, and a missing serial number is sent as an empty text.
void CalibrationController::sendRecords(CalibrationType type, int status) {
    Json record = Json::object();
    record["businessCode"] = type == CalibrationType::pressure ? "PRESSURE_CALIBRATION" : "MACHINE_CALIBRATION";
    record["connectType"] = machineSelected.connectMode == ConnectMode::bluetooth ? "1" : "0";
    record["status"] = status;
    record["testingMaterials"] =
        type == CalibrationType::pressure ? materialItem.id.value_or(QString()).toStdString() : std::string();
    record["deviceSn"] = machineSelected.sn.value_or(QString()).toStdString();
    if (recordPoster) recordPoster(record);
}

// --- the calibration cut task ---------------------------------------------------------------------------

QString CalibrationController::calibrationCutTask(const QString& deviceId, const QString& svg,
                                                  const std::optional<QString>& mainctrl, const Json& seekMark) {
    // Starting from the model's own defaults keeps the fields that are not set below in the
    // message.
    Json j = DeviceCuttingModel().toJson();
    j["mid"] = deviceId.toStdString();
    j["subject"] = "Ctrl.Task.RunSvg";
    Json& c = j["content"];
    c["device_id"] = deviceId.toStdString();
    c["svg"] = svg.toStdString();
    c["dimensions"] = Json::array({595.3, 841.9});
    // The origin depends on the controller kind: "S" gets a fixed one and "G" the one from the
    // mark result. Any other kind, or an unknown one, keeps the model's default.
    if (mainctrl == QStringLiteral("S")) {
        c["origin_offset"] = Json::array({-12, -13, 0, 1, 1});
    } else if (mainctrl == QStringLiteral("G")) {
        Json origin = Json::array();
        for (const char* k : {"x", "y", "a", "xr", "yr"}) {
            const auto it = seekMark.is_object() ? seekMark.find(k) : seekMark.end();
            // The keys are read in the order the array needs, and the first one missing ends the
            // loop. A result without "a" leaves two numbers, which the size test below discards. A
            // result that is not an object ends it at once.
            if (it == seekMark.end()) break;
            origin.push_back(*it);
        }
        // Only a complete mark result moves the origin.
        if (origin.size() == 5) c["origin_offset"] = std::move(origin);
    }
    return QString::fromStdString(j.dump());
}

void CalibrationController::sendCutTask(const Json& seekMark) {
    QFile f(cutPatternPath);
    if (!f.open(QIODevice::ReadOnly)) {
        Log::e(this, QStringLiteral("calibration pattern missing: ") + cutPatternPath);
        return;
    }
    const QString svg = QString::fromUtf8(f.readAll());
    // Read when the task is sent. If the device or one of its details is missing by then, this
    // stays empty and no origin is set.
    std::optional<QString> mainctrl;
    if (const DeviceInfoModel* d = currentDevice();
        d && d->connectInfo && d->connectInfo->deviceType && d->connectInfo->deviceType->cuttingMachine)
        mainctrl = d->connectInfo->deviceType->cuttingMachine->mainctrl;
    const QString id = machineSelected.id.value_or(DeviceMessage::kDefaultMid);
    Cutterlink::sendDriverMessage(calibrationCutTask(id, svg, mainctrl, seekMark));
}

// --- device messages --------------------------------------------------------------------------------------

bool CalibrationController::isOwnMessage(const Json& json, bool byReply) const {
    if (!byReply) return namesDevice(json, machineSelected);
    return machineSelected.id && textOf(json, "reply_mid") == *machineSelected.id;
}

void CalibrationController::handleMessage(const QString& text) {
    // With the last argument false, bad text gives a discarded value instead of an exception, and
    // the object test below turns it away.
    Json json = Json::parse(text.toStdString(), nullptr, false);
    if (!json.is_object()) return;
    // Replaced by an empty object when missing or of another type, so the lookups below need no
    // further test. The event's kind is recognised by its name occurring anywhere in the raw text.
    const Json content = json.contains("content") && json["content"].is_object() ? json["content"] : Json::object();
    // Another machine's tasks, actions and connection say nothing about this calibration.
    const bool own = isOwnMessage(json, false);

    if (own && text.contains(QLatin1String("Event.Task.Started"))) {
        progress = 0;
    }
    if (own && text.contains(QLatin1String("Event.Task.Progress"))) {
        // A message without a usable fraction leaves the last progress standing.
        if (const auto p = progressOf(content)) progress = *p;
        update({kCuttingId});
    }
    if (own && text.contains(QLatin1String("Event.Task.Completed"))) {
        // Allows the dialog to be closed again. The step is not changed here;
        // calibrationCuttingFinished does that.
        isCutting = false;
        progress = 1;
        update({kCuttingId});
        // The bare command without numbers, unlike the one printOffsetCommand builds to write
        // offsets.
        DeviceManager::instance().deviceCalibration(QStringLiteral("$CMV"), machineSelected.id);
    }
    if (own && text.contains(QLatin1String("Event.Task.RunError"))) {
        isCutting = false;
        progress = 0;
        // Stops waiting for marks as well; otherwise the timer could later report a failed reading
        // for a cut that has already ended.
        _awaitingMarks = false;
        ++_markGeneration;
        setStep(calibrationType == CalibrationType::pressure ? CalibrationStep::calibrationPressureFirst
                                                             : CalibrationStep::calibrationPrintSecond);
        calErrorToast("TASK_EXECUTION_ERROR");
    }
    // Looked at only during a cut; before one, startCutting checks the connection itself.
    if (own && isCutting && text.contains(QLatin1String("Event.Dev.ConnectStatus"))) {
        if (isDisconnection(json, this)) {
            stopAfterDisconnection(machineSelected);
            isCutting = false;
            progress = 0;
            _awaitingMarks = false;
            ++_markGeneration;
            // The step stays at cutting and only the error changes, so the rebuild can show the
            // failure in place.
            errorType = ErrorType::cutting;
            rebuild();
        }
    }
    if (own && text.contains(QLatin1String("Event.Dev.ActionResult"))) {
        const QString active = textOf(content, "active");
        // Offsets are taken over one by one, so a field the machine left out keeps its last value.
        // A SeekMark result counts only when its status is the boolean true; a 1 or the text
        // "true" does not pass.
        if (active == QStringLiteral("QueryOffset")) {
            for (const char* k : {"x_offset", "y_offset", "z_offset"})
                if (const auto v = numberOf(content, k)) offsetMap[QString::fromLatin1(k)] = *v;
        } else if (active == QStringLiteral("SeekMark") && content.value("status", Json()) == Json(true)) {
            // A result after the time limit (or after the cut ended) starts nothing.
            if (_awaitingMarks) {
                // Lowered before the task is sent, so a repeated result cannot start a second cut,
                // and the new number retires the timer.
                _awaitingMarks = false;
                ++_markGeneration;
                sendCutTask(content);
            }
        } else if (isCutting && calibrationType == CalibrationType::print) {
            // Reached by a SeekMark result whose status is not true and by results of other
            // actions except QueryOffset, but only while a print calibration is cutting.
            markReadingFailed();
        }
    }
    // The reply is matched by its own id field, so `own`, which looks into the content, does not
    // serve here.
    if (isSetting && text.contains(QLatin1String("Action.RunCmd")) && isOwnMessage(json, true)) {
        // Lowered whatever the answer, so that one command takes one reply.
        isSetting = false;
        const QString message = textOf(content, "message");
        if (message == QStringLiteral("ok")) {
            setStep(CalibrationStep::calibrationComplete);
            sendRecords(calibrationType, 1);
        } else {
            // The machine's own words are shown. The step stays where it is, so the user can send
            // the values again.
            EasyLoading::showError(message);
            sendRecords(calibrationType, 0);
        }
    }
}
