#pragma once
// The task list dialog's controller: the queued tasks of one connected machine, the machine choice,
// the task actions (start, pause, resume, delete, clear) and the machine actions (load, unload,
// blade reset) behind a shared click debounce. Created by the dialog, closed with it.
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "core/device/model/device_info_model.h"
#include "core/provider/cut_task_tree_entity.h"
#include "foundation/manager/user_info.h"
#include "pages/device/calibration/error_type.h"
#include "platform/screen_controller.h"

class CutTaskProvider;
class TickerTimer;

class CutTaskListController : public ScreenController {
    Q_OBJECT
public:
    static inline const QString kRefreshId = QStringLiteral("cut_task_iew");
    // The preference holding the address of the help article on registration marks.
    static constexpr const char* kSeekMarkHelpKey = "seek_mark_help_url";
    static constexpr const char* kDefaultSeekMarkHelp = "https://www.penwick.example/app-help/detail?id=12";

    explicit CutTaskListController(std::optional<QString> deviceId = std::nullopt, QObject* parent = nullptr);
    ~CutTaskListController() override;

    void onInit() override;
    void onReady() override;
    void onClose() override;

    void initDevicesAndTaskList();
    void handleDeviceDisConnect();
    void selectDevice(const SelectValue& choice);

    // The selected connected machine, or nullptr (looked up each time: the list may change).
    DeviceInfoModel* currentDevice();
    bool devicePaperStatus();
    bool deviceRunningTask() const;
    bool deviceHasRunningTask() const;
    // Whether the machine has reported a status (the list shows only then).
    bool deviceHasStatus();
    // The shared debounce: false while it runs, else starts it for `seconds` and answers true.
    bool isTimerToCome(int seconds = 2);
    void sendRecords(const QString& code);

    void taskSubsetEvent(const CutTaskPtr& record, qint64 status);
    void taskDelete(const CutTaskPtr& record);
    void clearTask();
    void loadEvent();
    void unloadEvent();
    void goHomeEvent();
    void openSeekMarkHelp();

    // The card's figures: the value of the bar (0..1 and beyond) and its text ("75%").
    static double progressValue(const CutTaskTreeEntity& t);
    static QString progressPercent(const CutTaskTreeEntity& t);
    static QString passesText(const CutTaskTreeEntity& t);

    // The 48 x 48 preview of a record, parsed once in the background; null until it is ready.
    QImage preview(const CutTaskPtr& record);
    // How many previews have been parsed in this process (tests and benchmarks).
    static int previewParseCount();

    QList<SelectValue> deviceList;
    ErrorType errorType = ErrorType::normal;
    std::optional<QString> selectDeviceId;
    std::optional<SelectValue> selectValue;
    CutTaskPtr currentTask;
    bool canClick = true;
    QList<CutTaskPtr> taskList;

    // Seams: the usage record poster and the help article opener.
    std::function<void(const nlohmann::ordered_json& record)> recordPoster;
    std::function<bool(const QString& url)> urlLauncher;

    static QString _getDeviceName(const DeviceInfoModel& machine);

private:
    CutTaskProvider* queue() const;
    void announce() { update({kRefreshId}); }

    struct Preview {
        std::weak_ptr<CutTaskTreeEntity> record;  // tells a reused address from the record
        QImage image;
        bool ready = false;
    };
    TickerTimer* _debounce = nullptr;
    QHash<const CutTaskTreeEntity*, Preview> _previews;
};
