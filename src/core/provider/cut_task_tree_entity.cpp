/*
 * Defines the task statuses and the tests that read them back from JSON, and fills the two record
 * kinds from their argument structs. Records and messages carry a status as its number, so the
 * texts and the tests both resolve to the same constants. The constructors move their arguments in
 * and leave every other field at its default, so a new record starts as ready with no origin
 * offset.
 */
#include "core/provider/cut_task_tree_entity.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

const CutTaskStatus CutTaskStatus::ready{"ready", 0, "ready"};
const CutTaskStatus CutTaskStatus::processing{"processing", 1, "processing"};
const CutTaskStatus CutTaskStatus::finish{"finish", 2, "finish"};
const CutTaskStatus CutTaskStatus::pause{"pause", 3, "pause"};
const CutTaskStatus CutTaskStatus::restart{"restart", 4, "restart"};
const CutTaskStatus CutTaskStatus::delete_{"delete", 5, "delete"};
const CutTaskStatus CutTaskStatus::allDelete{"allDelete", 6, "allDelete"};
// Its value is a text no lookup ever asks for.
const CutTaskStatus CutTaskStatus::unknown{"unknown", -1, "\x01unknown"};

const std::vector<CutTaskStatus>& CutTaskStatus::values() {
    static const std::vector<CutTaskStatus> all{ready, processing, finish, pause, restart, delete_, allDelete, unknown};
    return all;
}

// Compares whole texts with case, in list order: "pause" gives 3, while "Pause" or an empty text
// falls through to -1.
qint64 CutTaskStatus::getNumber(const QString& text) {
    for (const CutTaskStatus& s : values()) {
        if (text == QLatin1String(s.value)) return s.number;
    }
    return unknown.number;
}

// The number is left out; the ordered type keeps name before value.
Json CutTaskStatus::toJson() const { return Json{{"name", name}, {"value", value}}; }

QString CutTaskStatus::toString() const { return QStringLiteral("CutTaskStatus.") + QLatin1String(name); }

namespace {
bool statusIs(const Json& map, std::initializer_list<const CutTaskStatus*> members) {
    if (!map.is_object()) return false;
    const auto it = map.find("status");
    // The type check comes before the read because get would throw on a text. A status of "2" or
    // 2.0 therefore matches nothing, while the integer 4 passes taskIsProcessingOrRestart.
    if (it == map.end() || !it->is_number_integer()) return false;
    const qint64 n = it->get<qint64>();
    for (const CutTaskStatus* s : members) {
        if (s->number == n) return true;
    }
    return false;
}
}  // namespace

bool TaskStatusUtil::taskIsReady(const Json& map) { return statusIs(map, {&CutTaskStatus::ready}); }
bool TaskStatusUtil::taskIsFinish(const Json& map) { return statusIs(map, {&CutTaskStatus::finish}); }
bool TaskStatusUtil::taskIsPause(const Json& map) { return statusIs(map, {&CutTaskStatus::pause}); }
bool TaskStatusUtil::taskIsProcessingOrRestart(const Json& map) {
    return statusIs(map, {&CutTaskStatus::processing, &CutTaskStatus::restart});
}
bool TaskStatusUtil::taskIsDeleteOrAllDelete(const Json& map) {
    return statusIs(map, {&CutTaskStatus::delete_, &CutTaskStatus::allDelete});
}

CutTaskListSvgModel::CutTaskListSvgModel(Args args) {
    cutArgs = std::move(args.cutArgs);
    deviceId = std::move(args.deviceId);
    fillColor = args.fillColor;
    layerData = std::move(args.layerData);
    showTaskSvgString = std::move(args.showTaskSvgString);
    taskId = std::move(args.taskId);
    taskName = std::move(args.taskName);
    tasks = std::move(args.tasks);
}

// These arguments carry no fill colour or child tasks, so both stay absent on a print-then-cut
// record.
CutTaskSeekMarkSvgModel::CutTaskSeekMarkSvgModel(std::optional<CutTaskListArgs> args, std::optional<QString> id,
                                                 Args named) {
    cutArgs = std::move(args);
    taskId = std::move(id);
    deviceId = std::move(named.deviceId);
    layerData = std::move(named.layerData);
    showTaskSvgString = std::move(named.showTaskSvgString);
    taskName = std::move(named.taskName);
}
