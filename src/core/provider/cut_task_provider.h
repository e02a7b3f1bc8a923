#pragma once
// The cut task queue of every connected machine: the only place that turns queued tasks into task
// commands for the driver service. It follows each machine's current task through the service's
// task events and replies, runs the registration-mark step of print-then-cut tasks, and tells the
// open task list page after every message. Owned by Application; main thread only.
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "core/device/model/device_info_model.h"
#include "core/device/model/device_message_models.h"
#include "core/provider/cut_task_tree_entity.h"
#include "platform/event_bus.h"

class CutTaskProvider : public QObject {
    Q_OBJECT
public:
    // The callback of a start: with null when the marks start being read and after a sent task,
    // with false after a failed mark reading.
    using StartCallback = std::function<void(std::optional<bool> seekMark)>;

    explicit CutTaskProvider(QObject* parent = nullptr);
    ~CutTaskProvider() override;

    // An empty queue takes the batch as it is; otherwise the batch goes to the front.
    void addCutTaskList(const QList<CutTaskPtr>& records);
    // Makes the record its machine's current task and sends it (or reads its marks first).
    void startCuttingTask(const CutTaskPtr& record, StartCallback callback = {});
    // Sends the command the machine's current task calls for by its status.
    void cutTaskTest(const std::optional<QString>& deviceId);
    void deleteTask(const CutTaskPtr& record);
    void clearCutTaskList(const std::optional<QString>& deviceId);

    // The connected machine with this id; the first one when the id is empty or matches none.
    static DeviceInfoModel* currentDevice(const std::optional<QString>& deviceId);
    bool isContainsWorkTaskModel(const std::optional<QString>& deviceId) const;
    std::optional<DeviceWorkStatusModel> currentDeviceWorkStatusModel(const std::optional<QString>& deviceId) const;

    // Routes one device message text (all matching rows, in order), then calls refreshCallback.
    void handlerTask(const QString& text);

    void resetData();
    // resetData(), then ends the event subscription.
    void dispose();

    // The queue's entries of one machine, in queue order.
    QList<CutTaskPtr> tasksOf(const std::optional<QString>& deviceId) const;
    CutTaskPtr workTask(const std::optional<QString>& deviceId) const { return workTaskMap.value(key(deviceId)); }
    bool isRunning(const std::optional<QString>& deviceId) const { return runningMap.value(key(deviceId), false); }

    // The map key of a device id (an absent id and "" share one).
    static QString key(const std::optional<QString>& deviceId) { return deviceId.value_or(QString()); }
    // The progress text of `progress` out of `total`: floor(progress / total × 100) / 100 in its
    // shortest decimal form ("0.37", "1.0"); "0.0" when total is 0.
    static QString progressText(qint64 progress, qint64 total);

    QList<CutTaskPtr> cutTaskList;
    QHash<QString, CutTaskPtr> selectedTaskMap;
    QHash<QString, CutTaskPtr> workTaskMap;
    QHash<QString, std::optional<DeviceWorkStatusModel>> workStatusMap;
    QHash<QString, bool> runningMap;
    // Set by the task list page while it is open.
    std::function<void()> refreshCallback;
    // The open task list page's reset when a machine disconnects.
    std::function<void()> disconnectCallback;
    int resetCount = 0;

private:
    struct SeekMarkStep;
    using Json = nlohmann::ordered_json;

    void _init();
    std::shared_ptr<SeekMarkStep> _acceptTask(const QString& deviceId, const StartCallback& callback);
    void _completeSeekMark(const QString& deviceId, std::optional<bool> result);
    void _handleActionResult(const Json& message);
    void _handleDevDevStatus(const QString& text, const Json& message);
    void _handleDevConnectStatus(const Json& message);
    void _handleTaskStop(const QString& deviceId);
    void _deleteTaskModel(const CutTaskPtr& record);
    void _removeEntriesOf(const QString& deviceId);
    bool _hasEntriesOf(const QString& deviceId) const;
    static bool _taskIsNotReadyOrFinish(const CutTaskTreeEntity& t);
    bool _isLastChild(const CutTaskPtr& t) const;

    // The pending mark reading of each machine (one machine's result never completes another's).
    QHash<QString, std::shared_ptr<SeekMarkStep>> seekMarkCompleter;
    EventSubscription _subscription;
    bool _subscribed = false;
};

// Converts a value of the machine's mark result to a double: a double as it is, anything else
// through its text; 0 when that is no number.
double _safeToDouble(const nlohmann::ordered_json& value);
