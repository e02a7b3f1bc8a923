/*
 * Guides the user through a test cut: choosing a connected machine, paging through the
 * instructions, then cutting a logo and following its progress. cutting() checks the machine and
 * its material, turns the logo file into a scaled SVG task and sends it. From then on
 * handleMessage drives the state from the events of the selected machine. isCutting spans that
 * time and blocks closeDialog, so each way a cut can end has to clear it. Device lookups, labels
 * and message parsing are shared with CalibrationController.
 */
#include "pages/device/testing/device_testing_controller.h"

#include <QFile>
#include <QPointer>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/device/device_manager.h"
#include "core/device/device_message.h"
#include "core/device/model/device_cutting_model.h"
#include "core/device/model/device_message_models.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/utils/svg_parse.h"
#include "cutterlink_plugin_ffi/cutterlink_lib.h"
#include "foundation/log/log.h"
#include "foundation/log/logger_manager.h"
#include "localization/string_ext.h"
#include "pages/device/calibration/calibration_controller.h"
#include "platform/matrix4.h"
#include "widgets/easy_loading/easy_loading.h"

using Json = nlohmann::ordered_json;

namespace {

// Decoded as UTF-8 because one of the keys contains a degree sign, which a Latin-1 reading would
// garble.
QString dtKey(const char* k) { return StringExt::localString(QString::fromUtf8(k)); }

}  // namespace

QString deviceTestingStepName(device_testing::DeviceTestingStep step) {
    // Indexed by the enum's numeric value, so the names must stay in the enum's order. A new step
    // needs an entry here and a higher bound in the check below; a value outside 0 to 6 gives an
    // empty string.
    static const char* const names[] = {"machineChoose", "machineConnect", "machineSure", "information",
                                        "cutting",       "returnMaterial", "complete"};
    const int i = int(step);
    return i >= 0 && i < 7 ? QString::fromLatin1(names[i]) : QString();
}

DeviceTestingController::DeviceTestingController(QObject* parent) : ScreenController(parent) {
    // Translated once: the pages keep the language the dialog opened in.
    informationList = {
        {dtKey("ONE_INSTALL_THE_45°_BLADE_INTO_THE_BLADE_HOUSE_AND_CLAMP_IT"), QStringLiteral(":/assets/images/device/testing1.jpg")},
        {dtKey("TWO_STICK_THE_HEAT_TRANSFER_VINYL_SAMPLE_TO_THE_TOP_LEFT_CORNER_OF_THE_CUTTING_MAT_ALIGNING_HE_FRONT_EDGE_OF_"
               "THE_CUTTING_MAT_TO_THE_CUTTING_MAT_SLOT"),
         QStringLiteral(":/assets/images/device/testing2.jpg")},
        {dtKey("THREE_PRESS_THE_LOAD_BUTTON_TO_LOAD_WHILE_KEEPING_THE_CUTTING_MAT_HORIZONTALLY_FLAT_BY_HAND"),
         QStringLiteral(":/assets/images/device/testing3.jpg")},
        {dtKey("FOUR_CLICK_CUT_AFTER_LOADING"), QStringLiteral(":/assets/images/device/testing4.jpg")},
    };
}

DeviceTestingController::~DeviceTestingController() = default;

void DeviceTestingController::onInit() {
    // A null guard means the controller has been destroyed, and the event is dropped.
    QPointer<DeviceTestingController> self(this);
    subscription = DeviceManager::instance().initSubscription<DeviceEvent>(
        [self](const QString& text, const std::optional<ActiveDevice>&) {
            if (self) self->handleMessage(text);
        });
}

void DeviceTestingController::onClose() { DeviceManager::cancelSubscription(&subscription); }

// The other methods change step through here, so that the page index and the redraw follow it.
void DeviceTestingController::setStep(DeviceTestingStep s) {
    step = s;
    // The pages start again at page 1 each time they are shown: CUT and the arrows follow it.
    if (s == DeviceTestingStep::information) pageIndex.set(0);
    rebuild();
}

void DeviceTestingController::machineConnectSure() {
    // The rows as the calibration builds them, without the model code.
    machineList = CalibrationController::connectedRows(false);
    // The first row is preselected before the step changes, so the next page is built with the
    // selection already in place.
    if (!machineList.isEmpty()) setMachineItem(machineList.first());
    setStep(DeviceTestingStep::machineSure);
}

void DeviceTestingController::setMachineItem(const DeviceConnectModel& row) {
    machineSelected = row;
    // Refreshes just the part registered under kSureId, not the whole dialog.
    update({kSureId});
}

// Maps the label picked by the user back to its row by rendering each row's label again. The first
// match wins if two rows share a label; the current label or an unknown one changes nothing.
void DeviceTestingController::machineChange(const QString& label) {
    if (label == CalibrationController::machineNameRender(machineSelected)) return;
    for (const DeviceConnectModel& row : machineList) {
        if (CalibrationController::machineNameRender(row) == label) {
            setMachineItem(row);
            return;
        }
    }
}

void DeviceTestingController::swipeRight() {
    // Stops at the last page: with four pages the index runs from 0 to 3, and at 3 the test 3 + 1
    // >= 4 returns. The index is set before carouselTo is called, so both agree on the page.
    if (pageIndex() + 1 >= informationList.size()) return;
    pageIndex.set(pageIndex() + 1);
    if (carouselTo) carouselTo(pageIndex());
}

void DeviceTestingController::swipeLeft() {
    if (pageIndex() <= 0) return;
    pageIndex.set(pageIndex() - 1);
    if (carouselTo) carouselTo(pageIndex());
}

void DeviceTestingController::closeDialog() {
    // While a cut is running the dialog stays open and tells the user why.
    if (isCutting) {
        EasyLoading::showInfo(dtKey("THE_TASK_IS_IN_PROGRESS_DO_NOT_CLOSE_THIS_WINDOW"));
        return;
    }
    if (closer) closer();
}

void DeviceTestingController::reconnect() {
    // Clears the error left by a disconnection during a cut before setStep redraws, so the connect
    // page isn't built in the error state.
    errorType = ErrorType::normal;
    setStep(DeviceTestingStep::machineConnect);
}

DeviceInfoModel* DeviceTestingController::currentDevice() const { return CalibrationController::deviceOf(machineSelected); }

bool DeviceTestingController::devicePaperStatus() const { return CalibrationController::paperLoaded(machineSelected); }

// --- the test cut ---------------------------------------------------------------------------------------

QString DeviceTestingController::testDocument(const QString& body) {
    // Wraps the drawing in a fixed 864 by 864 view. The group's matrix has unit scale and shifts
    // down by almost the view's height, so the point (0, 0) of the body lands at about (0, 864).
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "viewBox=\"0 0 864.00 864.00\"><g transform=\"matrix(1,0,0,1,0.00,863.9999999999882) rotate(0)\">") +
           body + QStringLiteral("</g></svg>\n      ");
}

QString DeviceTestingController::testCutTask(const QString& deviceId, const QString& document) {
    // Starts from the model's default task and overrides four fields of its content; the rest
    // keeps the defaults. c refers into j, so the edits are part of what is dumped. Note that
    // pressure is a string here, not a number.
    Json j = DeviceCuttingModel().toJson();
    Json& c = j["content"];
    c["device_id"] = deviceId.toStdString();
    c["svg"] = document.toStdString();
    c["origin_offset"] = Json::array({8, 8, 0, 1, 1});
    c["pressure"] = "440";
    return QString::fromStdString(j.dump());
}

// The way out for a cut that fails before its task is sent. The reason goes to the log, while the
// user sees a general error. The state is reset before setStep, so the instruction page is built
// as idle.
void DeviceTestingController::abandonCut(const QString& why) {
    LoggerManager::instance().error(why);
    isCutting = false;
    progress = 0;
    EasyLoading::showError(dtKey("TASK_EXECUTION_ERROR"));
    setStep(DeviceTestingStep::information);
}

void DeviceTestingController::cutting() {
    // Both checks run before isCutting is set, so their returns have nothing to undo. Missing
    // material leaves the user on the current step to load it and try again.
    if (!currentDevice()) {
        EasyLoading::showInfo(dtKey("DEVICE_DISCONNECTED_PLEASE_TRY_AGAIN"));
        setStep(DeviceTestingStep::machineConnect);
        return;
    }
    if (!devicePaperStatus()) {
        EasyLoading::showError(dtKey("PLEASE_PROVIDE_ADVANCED_MATERIALS"));
        return;
    }
    // From here on a failure has to leave through abandonCut; otherwise isCutting would stay true
    // and closeDialog would keep refusing.
    isCutting = true;
    progress = 0;
    setStep(DeviceTestingStep::cutting);

    QFile f(logoPath);
    if (!f.open(QIODevice::ReadOnly)) return abandonCut(QStringLiteral("logo test svg missing: ") + logoPath);
    const QString svg = QString::fromUtf8(f.readAll());
    std::shared_ptr<FolderLayer> root;
    try {
        // Blocks until the parse has finished. An exception stored in the future is rethrown by
        // waitForFinished or result, which is why both stand inside the try.
        QFuture<SvgParseResponse> parsed = SvgParse().parseToTree(svg);
        parsed.waitForFinished();
        root = parsed.result().root;
    } catch (const std::exception& e) {
        return abandonCut(QStringLiteral("logo test svg parse error ...") + QString::fromUtf8(e.what()));
    }
    if (!root) return abandonCut(QStringLiteral("logo test svg parse error ..."));
    const auto box = root->boundingBox();
    // A drawing without bounds or without width cannot be scaled to the logo's size.
    if (!box || !(box->width() > 0) || !std::isfinite(box->width()))
        return abandonCut(QStringLiteral("logo test svg parse error ... the drawing has no width"));
    // One factor for both axes keeps the logo's proportions. The box was measured before the
    // transform, so left and top are in the drawing's unscaled units.
    const double k = logoScale(box->right() - box->left());
    Matrix4 m = Matrix4::scaling(k, k);
    m.translate(-box->left(), -box->top());
    root->transform(m);
    const QString document = testDocument(root->toSvgString().value_or(QString()));
    // Returns without waiting for the machine. Progress, completion and errors come later through
    // handleMessage, which then clears isCutting.
    Cutterlink::sendDriverMessage(testCutTask(machineSelected.id.value_or(QString()), document));
}

// --- device messages --------------------------------------------------------------------------------------

bool DeviceTestingController::isOwnMessage(const Json& json) const {
    return CalibrationController::namesDevice(json, machineSelected);
}

void DeviceTestingController::handleMessage(const QString& text) {
    const Json json = Json::parse(text.toStdString(), nullptr, false);
    if (!json.is_object()) return;
    // Only the machine under test says anything about its test cut.
    if (!isOwnMessage(json)) return;
    // Falls back to an empty object when content is missing or of another type, so progressOf is
    // always given an object.
    const Json content = json.contains("content") && json["content"].is_object() ? json["content"] : Json::object();

    if (text.contains(QLatin1String("Event.Task.Started"))) progress = 0;
    if (text.contains(QLatin1String("Event.Task.Progress"))) {
        // An event without a readable progress keeps the previous value.
        if (const auto p = CalibrationController::progressOf(content)) progress = *p;
        update({kCuttingId});
    }
    // Completion sets progress to 1, the full value, and refreshes the cutting page without
    // changing the step.
    if (text.contains(QLatin1String("Event.Task.Completed"))) {
        isCutting = false;
        progress = 1;
        update({kCuttingId});
    }
    if (text.contains(QLatin1String("Event.Task.RunError"))) {
        // Reset before setStep, so the redraw it triggers already sees the cut as over.
        isCutting = false;
        progress = 0;
        setStep(DeviceTestingStep::information);
        EasyLoading::showError(dtKey("TASK_EXECUTION_ERROR"));
    }
    // A disconnection matters here only during a cut. The step is left alone; errorType marks the
    // failure for the redraw until reconnect clears it.
    if (isCutting && text.contains(QLatin1String("Event.Dev.ConnectStatus"))) {
        if (CalibrationController::isDisconnection(json, this)) {
            CalibrationController::stopAfterDisconnection(machineSelected);
            isCutting = false;
            progress = 0;
            errorType = ErrorType::cutting;
            rebuild();
        }
    }
}
