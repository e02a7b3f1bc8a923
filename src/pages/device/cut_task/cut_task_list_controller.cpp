/*
 * Keeps the state behind the task dialog: the connected machines, the chosen one, its queued tasks
 * and the current task. onInit fills it, onReady hooks into CutTaskProvider's callbacks and
 * onClose unhooks them, so they belong in that order. Task actions go through the provider, while
 * load, unload and blade reset send driver messages once their checks and the shared debounce let
 * them pass. announce() tells the listeners registered under kRefreshId to read the public fields
 * again. Previews are rendered on a pool thread and come back through the same announcement.
 */
#include "pages/device/cut_task/cut_task_list_controller.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QSvgRenderer>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/application/application.h"
#include "core/device/device_manager.h"
#include "core/device/device_message.h"
#include "core/provider/cut_task_provider.h"
#include "cutterlink_plugin_ffi/cutterlink_lib.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/log.h"
#include "foundation/utils/number_text.h"
#include "foundation/utils/public_util.h"
#include "localization/string_ext.h"
#include "pages/main_window/main_window_controller.h"
#include "platform/ticker.h"
#include "widgets/easy_loading/easy_loading.h"

using Json = nlohmann::ordered_json;

namespace {

// Atomic because renderPreview raises it on pool threads while previewParseCount may read it on
// another.
std::atomic<int> g_previewParses{0};

// Runs on a pool thread, so it makes a QImage; a QPixmap belongs to the GUI thread. An SVG that
// cannot be parsed gives a null image, which preview() still stores as ready, so it is not parsed
// again.
QImage renderPreview(const QString& svg) {
    ++g_previewParses;
    QSvgRenderer renderer(svg.toUtf8());
    if (!renderer.isValid()) return {};
    QImage image(QSize(48, 48) * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // An SVG whose default size is empty is treated as 96 x 96, which also keeps the division
    // below from meeting zero.
    const QSizeF size = renderer.defaultSize().isEmpty() ? QSizeF(96, 96) : QSizeF(renderer.defaultSize());
    // The smaller ratio makes the whole drawing fit. A 200 x 100 SVG gets min(0.48, 0.96) = 0.48,
    // so it is drawn 96 x 48 and starts at (0, 24).
    const double scale = std::min(96 / size.width(), 96 / size.height());
    const QSizeF drawn = size * scale;
    renderer.render(&p, QRectF(QPointF((96 - drawn.width()) / 2, (96 - drawn.height()) / 2), drawn));
    p.end();
    // Set after painting: the coordinates above count the image's 96 real pixels, and from here on
    // it shows as 48 x 48 logical ones.
    image.setDevicePixelRatio(2);
    return image;
}

void toast(const char* key) { EasyLoading::showError(StringExt::localString(QString::fromLatin1(key))); }

// Null when no main window controller is registered, so callers test the result.
MainWindowController* mainWindow() { return ControllerRegistry::instance().find<MainWindowController>(); }

}  // namespace

CutTaskListController::CutTaskListController(std::optional<QString> deviceId, QObject* parent)
    : ScreenController(parent), selectDeviceId(std::move(deviceId)) {
    // Both functions are public members that can be replaced after construction; when one is
    // empty, sendRecords or openSeekMarkHelp skips its call.
    recordPoster = [](const Json& record) {
        Json r = record;
        PublicUtil::deviceRecording(r);
    };
    urlLauncher = [](const QString& url) { return PublicUtil::launchURL(url); };
}

CutTaskListController::~CutTaskListController() = default;

// Null while there is no Application. Callers then work with an empty task list or do nothing with
// the queue.
CutTaskProvider* CutTaskListController::queue() const {
    Application* app = Application::instance();
    return app ? app->cutTaskProvider() : nullptr;
}

void CutTaskListController::onInit() { initDevicesAndTaskList(); }

void CutTaskListController::onReady() {
    if (CutTaskProvider* q = queue()) {
        // The provider holds these callbacks and may outlive the controller, so they capture a
        // QPointer and do nothing once it is gone.
        QPointer<CutTaskListController> self(this);
        q->refreshCallback = [self] {
            if (self) self->announce();
        };
        q->disconnectCallback = [self] {
            if (self) self->handleDeviceDisConnect();
        };
    }
    if (MainWindowController* w = mainWindow()) w->isTaskListOpen = true;
}

void CutTaskListController::onClose() {
    // Keeps a pending debounce from announcing to a dialog that is closing.
    if (_debounce) _debounce->stop();
    if (CutTaskProvider* q = queue()) {
        q->refreshCallback = nullptr;
        q->disconnectCallback = nullptr;
    }
    if (MainWindowController* w = mainWindow()) w->isTaskListOpen = false;
}

// --- machine choice -------------------------------------------------------------------------------

QString CutTaskListController::_getDeviceName(const DeviceInfoModel& machine) {
    // Product "A" with Bluetooth name "B" reads "A_B(...)", with the translated word for Bluetooth
    // in the brackets. A missing name counts as empty text.
    const QString product = machine.productName.value_or(QString());
    if (machine.connectInfo && machine.connectInfo->isBle()) {
        return product + QStringLiteral("_") + machine.bleName.value_or(QString()) + QStringLiteral("(") +
               StringExt::localString(QStringLiteral("BLUETOOTH")) + QStringLiteral(")");
    }
    return PublicUtil::usbDeviceName(product, machine.deviceSn) + QStringLiteral("(USB)");
}

// Rebuilds the machine list and the selection from DeviceManager. An id already in selectDeviceId
// is kept, otherwise the first machine is taken; then the tasks are fetched for it.
void CutTaskListController::initDevicesAndTaskList() {
    deviceList.clear();
    for (const auto& d : DeviceManager::instance().devices) {
        SelectValue v;
        v.deviceId = d.deviceId;
        v.value = _getDeviceName(d);
        if (d.connectInfo && d.connectInfo->deviceType && d.connectInfo->deviceType->cuttingMachine) {
            v.versionType = d.connectInfo->deviceType->cuttingMachine->mainctrl;
        }
        if (d.connectInfo && d.connectInfo->productFv) v.fileVersion = d.connectInfo->productFv->toStdString();
        v.productSn = d.deviceSn;
        deviceList.append(v);
    }
    if (!selectDeviceId && !deviceList.isEmpty()) selectDeviceId = deviceList.first().deviceId;
    // When no connected machine has the selected id, selectValue stays empty although
    // selectDeviceId keeps that id.
    selectValue.reset();
    for (const auto& v : deviceList) {
        if (v.deviceId == selectDeviceId) {
            selectValue = v;
            break;
        }
    }
    CutTaskProvider* q = queue();
    taskList = q ? q->tasksOf(selectDeviceId.value_or(QString())) : QList<CutTaskPtr>();
    if (taskList.isEmpty() && q) {
        // A machine without tasks gives way to one that has some (the last such one wins).
        for (const auto& v : deviceList) {
            if (v.deviceId == selectDeviceId) continue;
            const auto tasks = q->tasksOf(v.deviceId.value_or(QString()));
            if (tasks.isEmpty()) continue;
            selectDeviceId = v.deviceId;
            selectValue = v;
            taskList = tasks;
        }
    }
    announce();
}

void CutTaskListController::handleDeviceDisConnect() {
    // The selection is dropped first, so that initDevicesAndTaskList starts from the first
    // remaining machine and not from the id that was selected.
    selectDeviceId.reset();
    selectValue.reset();
    taskList.clear();
    initDevicesAndTaskList();
}

void CutTaskListController::selectDevice(const SelectValue& choice) {
    selectValue = choice;
    selectDeviceId = choice.deviceId;
    CutTaskProvider* q = queue();
    taskList = q ? q->tasksOf(selectDeviceId.value_or(QString())) : QList<CutTaskPtr>();
    currentTask.reset();
    if (q) {
        // The provider remembers the last task acted on for a machine, so returning to that
        // machine brings its current task back. The match goes by taskId and takes the pointer
        // from taskList; a remembered task that has left the list gives no current task.
        if (const CutTaskPtr selected = q->selectedTaskMap.value(CutTaskProvider::key(selectDeviceId))) {
            for (const auto& t : taskList) {
                if (t->taskId == selected->taskId) currentTask = t;
            }
        }
    }
    announce();
}

// --- queries --------------------------------------------------------------------------------------

DeviceInfoModel* CutTaskListController::currentDevice() {
    // The result points into DeviceManager's own list, so use it at once and do not keep it across
    // a change of machines.
    if (!selectDeviceId) return nullptr;
    for (auto& d : DeviceManager::instance().devices) {
        if (d.deviceId == selectDeviceId) return &d;
    }
    return nullptr;
}

bool CutTaskListController::devicePaperStatus() {
    const DeviceInfoModel* d = currentDevice();
    // The status is nested several levels deep and each level may be missing; a gap anywhere reads
    // as no material loaded.
    return d && d->status && d->status->content && d->status->content->status &&
           d->status->content->status->buttonPaper.value_or(false);
}

bool CutTaskListController::deviceHasStatus() {
    const DeviceInfoModel* d = currentDevice();
    return d && d->status.has_value();
}

bool CutTaskListController::deviceRunningTask() const {
    const CutTaskProvider* q = queue();
    return q && selectDeviceId && q->isRunning(selectDeviceId);
}

bool CutTaskListController::deviceHasRunningTask() const {
    const CutTaskProvider* q = queue();
    if (!q || !selectDeviceId) return false;
    // Wider than deviceRunningTask: a selected task that is processing or paused counts too, even
    // when the provider does not report the machine as running.
    if (const CutTaskPtr s = q->selectedTaskMap.value(*selectDeviceId);
        s && (s->hasStatus(CutTaskStatus::processing) || s->hasStatus(CutTaskStatus::pause))) {
        return true;
    }
    return deviceRunningTask();
}

// One gate for load, unload, blade reset and clear. After loadEvent starts it for 2 seconds, a
// clear 1 second later gets false and is dropped. Callers run it after their other checks, so a
// refused action does not block the next click.
bool CutTaskListController::isTimerToCome(int seconds) {
    if (!canClick) return false;
    canClick = false;
    if (!_debounce) _debounce = new TickerTimer(this);
    if (!_debounce->isActive()) {
        _debounce->start(seconds * 1000, [this] {
            canClick = true;
            announce();
        });
    }
    announce();
    return true;
}

void CutTaskListController::sendRecords(const QString& code) {
    const DeviceInfoModel* d = currentDevice();
    // Each inner pair begins with a string, so the list becomes a JSON object. Without a machine
    // or serial number, deviceSn is sent as null.
    Json record = {{"behaviorCode", code.toStdString()},
                   {"behaviorType", 1},
                   {"deviceSn", d && d->deviceSn ? Json(d->deviceSn->toStdString()) : Json()}};
    if (recordPoster) recordPoster(record);
}

// --- task actions ---------------------------------------------------------------------------------

void CutTaskListController::taskSubsetEvent(const CutTaskPtr& record, qint64 status) {
    CutTaskProvider* q = queue();
    if (!selectDeviceId || !record || !q) return;
    currentTask = record;
    // The choice is stored before the branches, where selectDevice and deviceHasRunningTask look
    // it up later. A status that no branch names selects the record and does nothing more.
    q->selectedTaskMap.insert(*selectDeviceId, record);
    if (status == CutTaskStatus::ready.number || status == CutTaskStatus::finish.number) {
        // A mark result can come after the dialog has closed.
        QPointer<CutTaskListController> self(this);
        q->startCuttingTask(record, [self](std::optional<bool> seekMark) {
            if (!self) return;
            // An optional equals false only when it holds false. No value and true both give
            // ErrorType::normal; just an explicit false brings up the registration mark error.
            self->errorType = seekMark == false ? ErrorType::seekMark : ErrorType::normal;
            self->announce();
        });
        sendRecords(QStringLiteral("START_TASK"));
    } else if (status == CutTaskStatus::processing.number) {
        if (const CutTaskPtr w = q->workTask(selectDeviceId)) w->status = CutTaskStatus::restart.number;
        q->cutTaskTest(record->deviceId);
        announce();
    } else if (status == CutTaskStatus::restart.number) {
        q->cutTaskTest(record->deviceId);
        announce();
    } else if (status == CutTaskStatus::pause.number) {
        if (const CutTaskPtr w = q->workTask(selectDeviceId)) w->status = CutTaskStatus::pause.number;
        q->cutTaskTest(record->deviceId);
        announce();
        sendRecords(QStringLiteral("RECOVERY_TASK"));
    }
}

void CutTaskListController::taskDelete(const CutTaskPtr& record) {
    if (!record) return;
    // Restart counts as in progress here; a paused task may be deleted.
    if (record->hasStatus(CutTaskStatus::processing) || record->hasStatus(CutTaskStatus::restart)) {
        toast("TASK_IN_PROGRESS_CANNOT_BE_DELETED");
        return;
    }
    // The error shown belongs to the current task, so deleting another task leaves it standing.
    if (record == currentTask) errorType = ErrorType::normal;
    if (CutTaskProvider* q = queue()) q->deleteTask(record);
    taskList.removeAll(record);
    announce();
    sendRecords(QStringLiteral("DELETE_TASK"));
}

void CutTaskListController::clearTask() {
    if (currentTask &&
        (currentTask->hasStatus(CutTaskStatus::processing) || currentTask->hasStatus(CutTaskStatus::restart))) {
        toast("TASK_IN_PROGRESS_CANNOT_BE_DELETED");
        return;
    }
    // The longer wait also holds back the machine buttons, since they share the gate.
    if (!isTimerToCome(3)) return;
    errorType = ErrorType::normal;
    taskList.clear();
    sendRecords(QStringLiteral("END_TASK"));
    currentTask.reset();
    if (CutTaskProvider* q = queue()) q->clearCutTaskList(selectDeviceId);
    announce();
}

void CutTaskListController::loadEvent() {
    Log::d(this, QStringLiteral("进料..."));
    if (!currentDevice()) return toast("NO_OUTPUT_MACHINE_SELECTED");
    if (devicePaperStatus()) return toast("DO_NOT_LOAD_THE_MATERIALS_REPEATEDLY");
    if (deviceRunningTask()) return toast("THE_DEVICE_IS_PERFORMING_CUTTING_TASKS");
    if (!isTimerToCome(2)) return;
    Cutterlink::sendDriverMessage(DeviceMessage::devLoadString(selectDeviceId));
    sendRecords(QStringLiteral("LOADING"));
}

void CutTaskListController::unloadEvent() {
    Log::d(this, QStringLiteral("退料..."));
    if (!currentDevice()) return toast("NO_OUTPUT_MACHINE_SELECTED");
    if (deviceRunningTask()) return toast("THE_DEVICE_IS_PERFORMING_CUTTING_TASKS");
    if (!isTimerToCome(2)) return;
    // Without material no message goes to the machine, though the click still uses the debounce
    // and is recorded.
    if (devicePaperStatus()) Cutterlink::sendDriverMessage(DeviceMessage::devUnloadString(selectDeviceId));
    sendRecords(QStringLiteral("UNLOADING"));
}

void CutTaskListController::goHomeEvent() {
    Log::d(this, QStringLiteral("go home..."));
    if (!currentDevice()) return toast("NO_OUTPUT_MACHINE_SELECTED");
    if (deviceRunningTask()) return toast("THE_DEVICE_IS_PERFORMING_CUTTING_TASKS");
    // The longest wait of the machine actions; load, unload and clear are ignored for these 6
    // seconds as well.
    if (!isTimerToCome(6)) return;
    Cutterlink::sendDriverMessage(DeviceMessage::devGoHomeString(selectDeviceId));
    sendRecords(QStringLiteral("RESET_BLADE"));
}

void CutTaskListController::openSeekMarkHelp() {
    const QString url = GlobalInstance::instance()
                            .textPreference(QString::fromLatin1(kSeekMarkHelpKey))
                            .value_or(QString::fromLatin1(kDefaultSeekMarkHelp));
    if (urlLauncher) urlLauncher(url);
}

// --- card figures ---------------------------------------------------------------------------------

double CutTaskListController::progressValue(const CutTaskTreeEntity& t) {
    const double p = NumberText::tryParseDouble(t.progress).value_or(0);
    const double repeat = t.cutArgs && t.cutArgs->repeat ? NumberText::tryParseDouble(*t.cutArgs->repeat).value_or(0) : 0;
    // Rounding to two decimals turns a repeat of 0.004 into 0, which the check below treats as no
    // passes. That check also keeps NaN and infinity out of the divisions.
    const double r = std::round(repeat * 100) / 100;
    // No passes to count (0 or no number): nothing done.
    if (!(r > 0) || !std::isfinite(r)) return 0;
    const double n = NumberText::tryParseDouble(t.taskCount).value_or(0);
    // One full pass is worth 1 / r, and passes before the current one count as complete. Progress
    // 0.5 in pass 2 of 4 gives 0.5 / 4 + (2 - 1) / 4 = 0.375. With a count of 0 only the progress
    // itself counts.
    double value = p / r;
    if (std::round(n) > 0) value += (std::round(n * 100) / 100 - 1) / r;
    return std::isfinite(value) ? value : 0;
}

QString CutTaskListController::progressPercent(const CutTaskTreeEntity& t) {
    // Rounded to 9 decimals first, so 0.29 × 100 (29.000000000000004) does not read as 30 %.
    const double v = std::round(progressValue(t) * 100 * 1e9) / 1e9;
    // Rounds up, so 0.375 reads "38%" and the slightest visible start reads "1%". The text may go
    // past 100%, while the card's bar stops at full.
    return QString::number(qint64(std::ceil(v))) + QStringLiteral("%");
}

QString CutTaskListController::passesText(const CutTaskTreeEntity& t) {
    // A count that is empty or the word "null" shows as 0: with repeat "3" the text is "0/3".
    const QString n = t.taskCount.isEmpty() || t.taskCount == QStringLiteral("null") ? QStringLiteral("0") : t.taskCount;
    return n + QStringLiteral("/") + (t.cutArgs && t.cutArgs->repeat ? *t.cutArgs->repeat : QString());
}

// --- previews -------------------------------------------------------------------------------------

int CutTaskListController::previewParseCount() { return g_previewParses.load(); }

// The first call for a record starts the rendering and returns a null image; calls made meanwhile
// return null without a second job, and later ones get the stored image. The card asks again on
// each refresh until it has a picture.
QImage CutTaskListController::preview(const CutTaskPtr& record) {
    if (!record || !record->showTaskSvgString) return {};
    auto it = _previews.find(record.get());
    // The map is keyed by address, and a new record may be given the address of a freed one. The
    // weak pointer tells them apart, so the newcomer does not get the old picture.
    if (it != _previews.end() && it->record.lock() == record) return it->ready ? it->image : QImage();
    _previews.insert(record.get(), Preview{record, {}, false});
    // As a child of the controller the watcher dies with it, and a late result is then dropped.
    auto* watcher = new QFutureWatcher<QImage>(this);
    const CutTaskTreeEntity* keyPtr = record.get();
    std::weak_ptr<CutTaskTreeEntity> weak = record;
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, keyPtr, weak] {
        watcher->deleteLater();
        auto found = _previews.find(keyPtr);
        // The entry may have been replaced by another record at the same address while the job
        // ran; its picture must not be overwritten.
        if (found == _previews.end() || found->record.lock() != weak.lock()) return;
        found->image = watcher->result();
        found->ready = true;
        announce();
    });
    // The SVG text is copied into the job, so the worker does not touch the record. The signal is
    // connected before this call so that a quick finish is not missed.
    watcher->setFuture(QtConcurrent::run(renderPreview, *record->showTaskSvgString));
    return {};
}
