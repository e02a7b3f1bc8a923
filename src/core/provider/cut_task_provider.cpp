/*
 * Keeps the queue of cutting tasks and moves each machine's current task through its states, by
 * sending commands to the driver and reading the messages that come back. startCuttingTask makes a
 * record current, has registration marks read first where the task needs them, and then calls
 * cutTaskTest, which picks the command from the task's status. handlerTask takes the driver's
 * messages from the event bus, updates the status, running and current-task maps, and calls the
 * refresh callback. The maps are keyed by device, so a machine has at most one current task.
 */
#include "core/provider/cut_task_provider.h"

#include <QFile>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/device/device_event.h"
#include "core/device/device_manager.h"
#include "core/device/model/device_json.h"
#include "core/device/model/device_status_model.h"
#include "core/utils/user_notice.h"
#include "cutterlink_plugin_ffi/cutterlink_lib.h"
#include "foundation/log/log.h"
#include "foundation/utils/number_text.h"
#include "localization/string_ext.h"

using Json = nlohmann::ordered_json;

namespace {

const QString kTag = QStringLiteral("CutTaskProvider");

// The task message template, read once.
const Json* runSvgTemplate() {
    // The outcome is kept for the life of the program, a failure included: a template that could
    // not be read is not tried again.
    static const Json tpl = [] {
        QFile f(QStringLiteral(":/assets/models/run_svg.json"));
        if (!f.open(QIODevice::ReadOnly)) return Json();
        // With exceptions turned off, bad text yields a discarded value, which fails the object
        // test below and ends as null.
        Json j = Json::parse(f.readAll().toStdString(), nullptr, false);
        return j.is_object() && j.contains("content") && j["content"].is_object() ? j : Json();
    }();
    return tpl.is_object() ? &tpl : nullptr;
}

Json text(const std::optional<QString>& s) { return s ? Json(s->toStdString()) : Json(); }

// A value of another JSON type, such as a number, counts as absent.
std::optional<QString> contentString(const Json& c, const char* key) {
    const auto it = c.find(key);
    if (it == c.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

const Json& contentOf(const Json& message) {
    // The function returns a reference, so the fallback has to outlive the call. Otherwise the
    // result points into the message and is valid only as long as that message.
    static const Json empty = Json::object();
    const auto it = message.find("content");
    return it != message.end() && it->is_object() ? *it : empty;
}

// Accepts a null task, so message handlers can pass the map lookup of a device without a current
// task straight in.
void setStatus(const CutTaskPtr& t, const CutTaskStatus& s) {
    if (t) t->status = s.number;
}

}  // namespace

// The link between starting a task and the end of its mark reading. A false result cancels the
// start; an absent one means there was nothing to read, and the start goes on as it does for true.
struct CutTaskProvider::SeekMarkStep {
    bool completed = false;
    std::optional<bool> result;
    // Runs queued after the completion.
    std::function<void(std::optional<bool>)> continuation;
};

CutTaskProvider::CutTaskProvider(QObject* parent) : QObject(parent) { _init(); }

CutTaskProvider::~CutTaskProvider() = default;

void CutTaskProvider::_init() {
    // A second subscription would run handlerTask twice per message. dispose lowers the flag
    // again.
    if (_subscribed) return;
    _subscribed = true;
    _subscription = eventBus().on<CutterlinkEvent>(
        [this](const std::shared_ptr<const CutterlinkEvent>& e) { handlerTask(e->text); });
}

QString CutTaskProvider::progressText(qint64 progress, qint64 total) {
    if (total == 0) return QStringLiteral("0.0");
    // Cuts down to whole percent before going back to a fraction: 1 of 3 is 33.33, becomes 33 and
    // is shown as 0.33. A total of 0 is answered above to avoid the division.
    const double whole = std::trunc(double(progress) / double(total) * 100);
    return NumberText::shortest(whole / 100);
}

void CutTaskProvider::addCutTaskList(const QList<CutTaskPtr>& records) {
    if (cutTaskList.isEmpty()) {
        cutTaskList.append(records);
    } else {
        // New records go in front of those already queued.
        cutTaskList = records + cutTaskList;
    }
    Log::d(kTag, QStringLiteral("当前有多少颜色的任务列表 ") + QString::number(cutTaskList.size()));
}

QList<CutTaskPtr> CutTaskProvider::tasksOf(const std::optional<QString>& deviceId) const {
    QList<CutTaskPtr> out;
    for (const auto& t : cutTaskList) {
        if (key(t->deviceId) == key(deviceId)) out.append(t);
    }
    return out;
}

bool CutTaskProvider::_hasEntriesOf(const QString& deviceId) const {
    return std::any_of(cutTaskList.begin(), cutTaskList.end(),
                       [&](const CutTaskPtr& t) { return key(t->deviceId) == deviceId; });
}

// Falls back to the first device when the id is absent, empty or unknown, so a caller that needs
// the exact machine must compare ids itself. The pointer refers into the manager's list and must
// not be kept across changes to it.
DeviceInfoModel* CutTaskProvider::currentDevice(const std::optional<QString>& deviceId) {
    auto& devices = DeviceManager::instance().devices;
    if (devices.isEmpty()) return nullptr;
    if (deviceId && !deviceId->isEmpty()) {
        for (auto& d : devices) {
            if (d.deviceId == deviceId) return &d;
        }
    }
    return &devices.first();
}

bool CutTaskProvider::isContainsWorkTaskModel(const std::optional<QString>& deviceId) const {
    if (!deviceId) {
        Log::d(kTag, QStringLiteral("deviceId is null, not contains running task"));
        return false;
    }
    return runningMap.value(*deviceId, false);
}

std::optional<DeviceWorkStatusModel> CutTaskProvider::currentDeviceWorkStatusModel(
    const std::optional<QString>& deviceId) const {
    return workStatusMap.value(key(deviceId));
}

// Means that the machine is occupied with the task: processing, paused, restarted and waiting for
// deletion count alike.
bool CutTaskProvider::_taskIsNotReadyOrFinish(const CutTaskTreeEntity& t) {
    return !t.hasStatus(CutTaskStatus::ready) && !t.hasStatus(CutTaskStatus::finish);
}

// Looks for the last task within its own group, not the last of the queue, and compares pointers,
// so a copy of the record does not match. The handlers use it to stop the automatic advance at the
// end of a group.
bool CutTaskProvider::_isLastChild(const CutTaskPtr& t) const {
    if (!t) return false;
    for (const auto& entry : cutTaskList) {
        if (entry->tasks && !entry->tasks->isEmpty() && entry->tasks->last() == t) return true;
    }
    return false;
}

// --- the task command ---------------------------------------------------------------------------

void CutTaskProvider::cutTaskTest(const std::optional<QString>& deviceId) {
    // The status found here selects the command, and the call moves that status on. A ready or
    // finished task is run, a processing or restarted one is paused, a paused one is resumed, and
    // one marked for deletion is stopped. Two calls in a row on a ready task therefore start it
    // and then pause it, so callers must set the status they mean beforehand.
    if (!deviceId) return;
    const Json* tpl = runSvgTemplate();
    if (!tpl) {
        Log::e(kTag, QStringLiteral("task template assets/models/run_svg.json missing or not a message"));
        return;
    }
    const QString id = *deviceId;
    const CutTaskPtr t = workTask(id);
    const CutTaskListArgs* args = t && t->cutArgs ? &*t->cutArgs : nullptr;

    // A copy, so that the shared template keeps its values for the next call.
    Json msg = *tpl;
    msg["mid"] = id.toStdString();
    Json& c = msg["content"];
    c["device_id"] = id.toStdString();
    c["jobid"] = text(t ? t->taskId : std::nullopt);
    c["task_id"] = c["jobid"];
    c["svg"] = args ? Json(args->svg.toStdString()) : Json();
    c["pressure"] = text(args ? args->pressure : std::nullopt);
    c["speed"] = text(args ? args->speed : std::nullopt);
    c["repeat"] = text(args ? args->repeat : std::nullopt);
    c["flip_x"] = args ? Json(args->flipX) : Json();
    c["flip_y"] = args ? Json(false) : Json();
    c["channel"] = (args && args->channel ? *args->channel : QStringLiteral("1")).toStdString();
    c["dimensions"] = args ? Json(std::vector<double>(args->dimensions.begin(), args->dimensions.end())) : Json();
    // Without an offset, the template's own origin_offset entry, if it has one, is sent unchanged.
    if (t && t->originOffset) {
        const auto cmd = t->originOffset->toCommand();
        c["origin_offset"] = Json(std::vector<double>(cmd.begin(), cmd.end()));
    }

    // Comes before the checks on the task, because after a clear there may be no current task
    // while the machine still has to be told to stop. The content is then reduced to the device
    // id.
    if (!_hasEntriesOf(id)) {
        msg["content"] = Json{{"device_id", id.toStdString()}};
        msg["subject"] = "Ctrl.Task.Stop";
    } else if (!t) {
        return;
    } else if (t->hasStatus(CutTaskStatus::ready)) {
        // The run branches leave the template's subject in place; the other commands overwrite it.
        setStatus(t, CutTaskStatus::processing);
    } else if (t->hasStatus(CutTaskStatus::finish)) {
        t->progress = QStringLiteral("0.0");
        setStatus(t, CutTaskStatus::processing);
    } else if (t->hasStatus(CutTaskStatus::processing) || t->hasStatus(CutTaskStatus::restart)) {
        msg["subject"] = "Ctrl.Task.Pause";
        setStatus(t, CutTaskStatus::pause);
    } else if (t->hasStatus(CutTaskStatus::pause)) {
        msg["subject"] = "Ctrl.Task.Unpause";
        setStatus(t, CutTaskStatus::restart);
    } else if (t->hasStatus(CutTaskStatus::delete_) || t->hasStatus(CutTaskStatus::allDelete)) {
        msg["subject"] = "Ctrl.Task.Stop";
    } else {
        return;
    }
    // The replace handler substitutes invalid UTF-8, where the default one would throw.
    Cutterlink::sendDriverMessage(QString::fromStdString(msg.dump(-1, ' ', false, Json::error_handler_t::replace)));
}

// --- start, delete, clear -----------------------------------------------------------------------

void CutTaskProvider::startCuttingTask(const CutTaskPtr& record, StartCallback callback) {
    if (!record) return;
    DeviceInfoModel* device = currentDevice(record->deviceId);
    if (!device) {
        Log::d(kTag, QStringLiteral("没有连接的设备，请检查蓝牙是否打开或者重新选择设备进行连接"));
        return;
    }
    if (device->status) {
        const auto& s = device->status;
        // Once a status is known, a missing part of it counts as no paper. A device that has not
        // reported a status yet is let through.
        const bool paper = s->content && s->content->status && s->content->status->buttonPaper.value_or(false);
        if (!paper) {
            UserNotice::showError(StringExt::localString(QStringLiteral("PLEASE_USE_THE_ADVANCED_MATERIAL_BEFORE_CUTTING")));
            return;
        }
    }
    const QString id = key(record->deviceId);
    // Only a different task id is refused while the current task occupies the machine. The current
    // task itself passes, so calling again for it can pause or resume it through cutTaskTest.
    if (const CutTaskPtr current = workTaskMap.value(id);
        current && current->taskId != record->taskId && _taskIsNotReadyOrFinish(*current)) {
        UserNotice::showError(StringExt::localString(QStringLiteral("THE_CURRENT_MACHINE_IS_BUSY")));
        return;
    }
    // Must precede _acceptTask and cutTaskTest, since both look the task up in this map and not in
    // the argument.
    workTaskMap.insert(id, record);
    // One "Wait" starts at most one task.
    if (auto it = workStatusMap.find(id); it != workStatusMap.end() && it->has_value()) {
        (*it)->content.workStatus = QStringLiteral("Ready");
    }

    const auto step = _acceptTask(id, callback);
    auto proceed = [this, id, callback](std::optional<bool> seekMark) {
        // Only an explicit false stops the start; an absent result does not compare equal to
        // false.
        if (seekMark == false) {
            runningMap.insert(id, false);
            if (callback) callback(false);
            return;
        }
        cutTaskTest(id);
        runningMap.insert(id, true);
        if (callback) callback(std::nullopt);
    };
    if (step->completed) {
        proceed(step->result);
    } else {
        // Marks are being read: _completeSeekMark runs the rest once the machine has answered.
        step->continuation = std::move(proceed);
    }
}

void CutTaskProvider::deleteTask(const CutTaskPtr& record) {
    if (!record) return;
    const QString id = key(record->deviceId);
    const CutTaskPtr current = workTaskMap.value(id);
    const bool isCurrent = current && current->taskId == record->taskId;
    if (isCurrent && _taskIsNotReadyOrFinish(*current)) {
        // The status has to be set first, because cutTaskTest derives the stop command from it.
        // The record stays in the list until the stop reply reaches _handleTaskStop.
        setStatus(current, CutTaskStatus::delete_);
        cutTaskTest(id);
        return;
    }
    // A deleted record that stayed current would be cut by the machine's next "Wait".
    if (isCurrent) workTaskMap.remove(id);
    _deleteTaskModel(record);
}

void CutTaskProvider::_deleteTaskModel(const CutTaskPtr& record) {
    // A top-level entry is matched by pointer; failing that, the groups are searched by task id.
    if (cutTaskList.removeAll(record) > 0) return;
    for (int i = 0; i < cutTaskList.size(); ++i) {
        auto& entry = cutTaskList[i];
        if (!entry->tasks) continue;
        const qsizetype before = entry->tasks->size();
        entry->tasks->removeIf([&](const CutTaskPtr& c) { return c->taskId == record->taskId; });
        if (entry->tasks->size() == before) continue;
        // A group that has lost its last task goes too. Removing it invalidates the entry
        // reference and shifts the indexes, which is why the loop ends right after.
        if (entry->tasks->isEmpty()) cutTaskList.removeAt(i);
        return;
    }
}

void CutTaskProvider::_removeEntriesOf(const QString& deviceId) {
    cutTaskList.removeIf([&](const CutTaskPtr& t) { return key(t->deviceId) == deviceId; });
}

void CutTaskProvider::clearCutTaskList(const std::optional<QString>& deviceId) {
    const QString id = key(deviceId);
    const CutTaskPtr current = workTaskMap.value(id);
    if (!_hasEntriesOf(id)) {
        workTaskMap.remove(id);
    } else if (current && _taskIsNotReadyOrFinish(*current)) {
        // A busy task delays the clearing: the entries remain until the stop reply arrives.
        // Otherwise they are removed at once, and the call at the end finds no entries and sends
        // the short stop message.
        setStatus(current, CutTaskStatus::allDelete);
    } else {
        workTaskMap.remove(id);
        _removeEntriesOf(id);
    }
    cutTaskTest(deviceId);
}

void CutTaskProvider::_handleTaskStop(const QString& deviceId) {
    const CutTaskPtr current = workTaskMap.value(deviceId);
    // The local pointer keeps the record alive while it is taken out of the list and the map. A
    // stop reply for a task in another state removes nothing.
    if (!current) return;
    if (current->hasStatus(CutTaskStatus::delete_)) {
        _deleteTaskModel(current);
        workTaskMap.remove(deviceId);
    } else if (current->hasStatus(CutTaskStatus::allDelete)) {
        workTaskMap.remove(deviceId);
        _removeEntriesOf(deviceId);
    }
}

void CutTaskProvider::resetData() {
    ++resetCount;
    runningMap.clear();
    workTaskMap.clear();
    selectedTaskMap.clear();
    workStatusMap.clear();
    cutTaskList.clear();
    // A mark result that arrives after this finds no step, so the start that waited for it does
    // not go on.
    seekMarkCompleter.clear();
    refreshCallback = nullptr;
}

void CutTaskProvider::dispose() {
    resetData();
    _subscription.cancel();
    _subscribed = false;
}

// --- registration marks ---------------------------------------------------------------------------

std::shared_ptr<CutTaskProvider::SeekMarkStep> CutTaskProvider::_acceptTask(const QString& deviceId,
                                                                            const StartCallback& callback) {
    auto step = std::make_shared<SeekMarkStep>();
    // Replaces an earlier step of the same device; a start still waiting on that one is no longer
    // continued.
    seekMarkCompleter.insert(deviceId, step);
    const CutTaskPtr t = workTaskMap.value(deviceId);
    // An exact type test: a class derived from CutTaskSeekMarkSvgModel would not have its marks
    // read here.
    auto* mark = t && typeid(*t) == typeid(CutTaskSeekMarkSvgModel) ? static_cast<CutTaskSeekMarkSvgModel*>(t.get())
                                                                     : nullptr;
    // A known offset is reused. _handleActionResult copies it to the whole group, so the marks
    // need reading once per group and not once per colour.
    if (!mark || mark->originOffset) {
        step->completed = true;  // nothing to read
        return step;
    }
    mark->isSeekMarkRunning = true;
    mark->progress = QStringLiteral("0.0");
    // Processing makes the busy check in startCuttingTask refuse other tasks while the marks are
    // read.
    setStatus(t, CutTaskStatus::processing);
    runningMap.insert(deviceId, true);
    if (callback) callback(std::nullopt);
    // The step returned here is still open; _handleActionResult completes it when the machine
    // reports the outcome.
    DeviceManager::instance().deviceBoundary(mark->deviceId);
    return step;
}

void CutTaskProvider::_completeSeekMark(const QString& deviceId, std::optional<bool> result) {
    const auto step = seekMarkCompleter.value(deviceId);
    // A step is completed once at most, so a repeated result cannot start the task twice.
    if (!step || step->completed) return;
    step->completed = true;
    step->result = result;
    // The start goes on after the result's handling has set the task ready again.
    if (step->continuation) {
        // Queued because the caller still has the task at processing: run directly, cutTaskTest
        // would take that status and send a pause. The lambda holds the step itself, since the
        // caller removes it from the map before the queued call runs.
        QMetaObject::invokeMethod(
            this, [step] { step->continuation(step->result); }, Qt::QueuedConnection);
    }
}

// Integers and other JSON values are read through their text: 7 and the string "7" both give 7,
// while null or unreadable text gives 0.
double _safeToDouble(const Json& value) {
    if (value.is_number_float()) return value.get<double>();
    const QString t = value.is_string() ? QString::fromStdString(value.get<std::string>())
                                        : QString::fromStdString(value.dump());
    return NumberText::tryParseDouble(t).value_or(0.0);
}

void CutTaskProvider::_handleActionResult(const Json& message) {
    const Json& c = contentOf(message);
    const QString d = key(contentString(c, "device_id"));
    const CutTaskPtr current = workTaskMap.value(d);
    const auto active = contentString(c, "active");
    if (active == QStringLiteral("SeekMark")) {
        const auto status = c.find("status");
        // Only a boolean true is success; a missing status or one sent as text takes the failure
        // branch.
        if (status != c.end() && status->is_boolean() && status->get<bool>()) {
            const DeviceInfoModel* device = nullptr;
            if (current) {
                for (const auto& dev : DeviceManager::instance().devices) {
                    if (dev.deviceId == current->deviceId) {
                        device = &dev;
                        break;
                    }
                }
            }
            if (device) {
                std::optional<QString> kind;
                if (device->connectInfo && device->connectInfo->deviceType &&
                    device->connectInfo->deviceType->cuttingMachine) {
                    kind = device->connectInfo->deviceType->cuttingMachine->mainctrl;
                }
                if (current && current->cutArgs) current->cutArgs->dimensions = {595.3, 841.9};
                // One kind of machine gets a fixed offset, the other takes it from the message,
                // where a missing key counts as 0.
                if (current && kind == QStringLiteral("S")) {
                    current->originOffset = CutOriginOffset{-12, -13, 0, 1, 1};
                } else if (current && kind == QStringLiteral("G")) {
                    const auto at = [&](const char* k) { return _safeToDouble(c.contains(k) ? c[k] : Json()); };
                    current->originOffset = CutOriginOffset{at("x"), at("y"), at("a"), at("xr"), at("yr")};
                }
            }
            // Hands the offset to the other tasks of the same group, so that their starts skip the
            // mark reading.
            for (const auto& entry : cutTaskList) {
                if (key(entry->deviceId) != d || !entry->tasks || !entry->tasks->contains(current)) continue;
                for (const auto& child : *entry->tasks) child->originOffset = current->originOffset;
            }
            _completeSeekMark(d, true);
        } else {
            runningMap.insert(d, false);
            _completeSeekMark(d, false);
        }
    } else if (active == QStringLiteral("NormalResult")) {
        runningMap.insert(d, false);
        _completeSeekMark(d, false);
    }
    if (current) {
        // Back to ready after success and failure alike: the queued start then sends the run
        // command, and a failed task can be started again.
        setStatus(current, CutTaskStatus::ready);
        if (auto* mark = dynamic_cast<CutTaskSeekMarkSvgModel*>(current.get())) mark->isSeekMarkRunning = false;
    }
    seekMarkCompleter.remove(d);
}

// --- message routing ------------------------------------------------------------------------------

void CutTaskProvider::handlerTask(const QString& text) {
    const Json message = Json::parse(text.toStdString(), nullptr, false);
    // Text that is not a JSON object is dropped without a refresh.
    if (!message.is_object()) return;
    // Searches the whole text and not one field, and the tests below are independent, so one
    // message can pass through several of them. Their order matters: a work status is stored
    // before a device status in the same message is acted on.
    const auto has = [&](const char* s) { return text.contains(QLatin1String(s)); };
    const auto workStatus = [&] { return DeviceWorkStatusModel::fromJson(message); };
    try {
        if (has("Event.Dev.WorkStatus")) {
            const DeviceWorkStatusModel m = workStatus();
            const QString id = m.content.deviceId;
            // While the last task of a group is current, the status is not stored, so a "Wait"
            // then cannot set off another start.
            if (!_isLastChild(workTaskMap.value(id))) workStatusMap.insert(id, m);
        }
        if (has("Event.Dev.DevStatus")) _handleDevDevStatus(text, message);
        if (has("Event.Dev.ConnectStatus")) _handleDevConnectStatus(message);
        if (has("reply_subject") && has("Ctrl.Task.RunSvg")) {
            const DeviceContent reply = DeviceContent::fromJson(message);
            const QString id = key(reply.deviceId);
            // Code 500 marks the device as not running and 0 confirms the start; other codes
            // change nothing.
            if (reply.code == 500) {
                runningMap.insert(id, false);
            } else if (reply.code == 0) {
                setStatus(workTaskMap.value(id), CutTaskStatus::processing);
            }
        }
        if (has("reply_subject") && has("Task.Stop")) {
            const DeviceWorkStatusModel m = workStatus();
            runningMap.insert(m.content.deviceId, false);
            // When the reply's content names no device, replyMid stands in for it, as cutTaskTest
            // sends the device id as the message id.
            _handleTaskStop(m.content.deviceId.isEmpty() ? m.replyMid : m.content.deviceId);
        }
        if (has("Event.Task.Started")) {
            const QString id = workStatus().content.deviceId;
            setStatus(workTaskMap.value(id), CutTaskStatus::processing);
            runningMap.insert(id, true);
        }
        if (has("Event.Task.Progress")) {
            const Json& c = contentOf(message);
            const DeviceContent p = DeviceContent::fromJson(c);
            const QString id = key(p.deviceId);
            const CutTaskPtr t = workTaskMap.value(id);
            // Progress that comes in after a pause, stop or error is ignored, because those have
            // lowered the running flag.
            if (runningMap.value(id, false) && t) {
                t->progress = progressText(p.progress.value_or(0), p.total.value_or(1));
                // A count the message leaves out keeps the last one shown.
                if (c.contains("task_count") && !c["task_count"].is_null()) t->taskCount = p.taskCount;
            }
        }
        if (has("Event.Task.Completed")) {
            const Json& c = contentOf(message);
            const DeviceContent p = DeviceContent::fromJson(c);
            const QString id = key(p.deviceId);
            if (const CutTaskPtr t = workTaskMap.value(id)) {
                t->progress = QStringLiteral("1");
                if (c.contains("task_count") && !c["task_count"].is_null()) t->taskCount = p.taskCount;
                // The task stays current after finishing; the step to the next one is taken in
                // _handleDevDevStatus.
                setStatus(t, CutTaskStatus::finish);
            }
            runningMap.insert(id, false);
            Log::d(kTag, QStringLiteral("Task has Completed"));
        }
        if (has("Event.Task.Suspend")) {
            const QString id = workStatus().content.deviceId;
            setStatus(workTaskMap.value(id), CutTaskStatus::pause);
            runningMap.insert(id, false);
        }
        if (has("Event.Task.Recovered")) {
            const QString id = workStatus().content.deviceId;
            setStatus(workTaskMap.value(id), CutTaskStatus::restart);
            runningMap.insert(id, true);
        }
        if (has("Event.Task.RunError")) {
            const QString id = workStatus().content.deviceId;
            // Ready and not pause, so the next start sends the whole task again instead of a
            // resume.
            setStatus(workTaskMap.value(id), CutTaskStatus::ready);
            runningMap.insert(id, false);
        }
        if (has("Event.Dev.ActionResult")) _handleActionResult(message);
    } catch (const std::exception& e) {
        // Changes made by earlier branches for this message remain, but the refresh below is
        // skipped.
        Log::e(kTag, QStringLiteral("device message not handled: ") + QString::fromUtf8(e.what()));
        return;
    }
    if (refreshCallback) refreshCallback();
}

void CutTaskProvider::_handleDevDevStatus(const QString&, const Json& message) {
    const DeviceStatusModel model = DeviceStatusModel::fromJson(message);
    const std::optional<QString> id = model.content ? model.content->deviceId : std::nullopt;
    // Only the machine the status names takes it: another machine's paper flag must not change.
    DeviceInfoModel* device = nullptr;
    for (auto& d : DeviceManager::instance().devices) {
        if (id && d.deviceId == id) device = &d;
    }
    // A message without a usable status ends the running state and clears the stored status of the
    // named device.
    if (!model.content || !model.content->status || DeviceManager::instance().devices.isEmpty()) {
        if (device) device->status.reset();
        runningMap.insert(key(id), false);
        return;
    }
    const QString k = key(id);
    const auto work = workStatusMap.value(k);
    // The automatic advance needs three things: the start button is not reported as pressed, the
    // last stored work status is "Wait", and the current task is not the last of its group.
    if (!model.content->status->buttonStart.value_or(false) && work && work->content.workStatus == QStringLiteral("Wait") &&
        !_isLastChild(workTaskMap.value(k))) {
        Log::d(kTag, QStringLiteral("_handleDevDevStatus  执行下一条任务"));
        const CutTaskPtr current = workTaskMap.value(k);
        for (const auto& entry : cutTaskList) {
            if (!entry->tasks || !current) continue;
            const qsizetype i = entry->tasks->indexOf(current);
            // Moves to the following task of the same group: from index 0 of 3 to index 1.
            if (i >= 0 && i + 1 < entry->tasks->size()) {
                workTaskMap.insert(k, entry->tasks->at(i + 1));
                break;
            }
        }
        // If no group holds the current task, the map is unchanged and that same task is started.
        if (const CutTaskPtr next = workTaskMap.value(k)) startCuttingTask(next);
    }
    if (device) device->status = model;
    Log::d(kTag, QStringLiteral("status ===== ") +
                     QString::fromStdString(model.content->status->toJson().dump(-1, ' ', false, Json::error_handler_t::replace)));
}

void CutTaskProvider::_handleDevConnectStatus(const Json& message) {
    const DeviceConnectionModel m = DeviceConnectionModel::fromJson(message);
    if (m.connectStatus == QStringLiteral("DisConnection")) {
        Log::d(kTag, QStringLiteral("设备断开连接"));
        runningMap.insert(key(m.deviceId), false);
        // Runs after the running flag is lowered. A task that was busy is only marked for deletion
        // here, and its entries wait for a stop reply.
        clearCutTaskList(m.deviceId);
        if (disconnectCallback) {
            disconnectCallback();
        } else {
            Log::e(kTag, QStringLiteral("OutputConfigController not init, cant update"));
        }
    } else if (m.connectStatus == QStringLiteral("Connection")) {
        DeviceInfoModel* d = currentDevice(m.deviceId);
        // currentDevice may have fallen back to the first device, so the ids are compared again;
        // without this, one machine's connection details could overwrite another's.
        if (d && d->connectInfo && d->connectInfo->deviceId && m.connectInfo &&
            m.connectInfo->deviceId == d->connectInfo->deviceId) {
            d->connectInfo = m.connectInfo;
        }
    }
}
