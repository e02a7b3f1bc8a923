#pragma once
// The machine calibration dialog's controller: the step machine of the two calibrations (print then
// cut, cutting pressure), every device message they send and wait for, the materials of the pressure
// test, the chart printing and the usage record of each write. One per dialog, registered by type.
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "core/device/model/device_info_model.h"
#include "core/metadata/material_models.h"
#include "pages/device/calibration/error_type.h"
#include "pages/device/connect/device_connect_model.h"
#include "platform/event_bus.h"
#include "platform/screen_controller.h"

class HttpClient;

enum class CalibrationType { print, pressure };

enum class CalibrationStep {
    machineChoose,
    calibrationChoose,
    machineConnect,
    machineSurePrint,
    machineSurePressure,
    calibrationPrintFirst,
    calibrationPrintSecond,
    calibrationPressureFirst,
    calibrationCutting,
    calibrationPrintSet,
    calibrationPressureSet,
    calibrationComplete,
};

class CalibrationController : public ScreenController {
    Q_OBJECT
public:
    // Refresh ids: the whole dialog and the views that rebuild on their own.
    static inline const QString kRefreshId = QStringLiteral("CalibrationView");
    static inline const QString kChooseId = QStringLiteral("CalibrationChooseView");
    static inline const QString kSurePrintId = QStringLiteral("MachineSurePrintView");
    static inline const QString kSurePressureId = QStringLiteral("MachineSurePressureView");
    static inline const QString kCuttingId = QStringLiteral("CalibrationCuttingView");

    // The preference holding how long the mark reading may take, in milliseconds.
    static constexpr const char* kMarkTimeoutKey = "calibration_mark_timeout_ms";
    static constexpr int kDefaultMarkTimeoutMs = 60000;

    explicit CalibrationController(QObject* parent = nullptr);
    ~CalibrationController() override;

    void onInit() override;
    void onClose() override;

    void setStep(CalibrationStep step);
    void calibrationTypeChange(CalibrationType type);
    void machineConnectSure();
    void setMachineItem(const DeviceConnectModel& row);
    void machineChange(const QString& label);
    static QString machineNameRender(const DeviceConnectModel& row);
    void getMaterialInfo();
    void getMaterialBrandList(std::function<void()> done = {});
    void getMaterialPattern(std::function<void()> done = {});
    void getMaterialTypeList();
    void materialChange(const QString& name);
    void setMaterialItem(const MaterialInfoModel& material);
    void calibrationPrint();
    void calibrationPrintCutting();
    void calibrationPressureCutting();
    void calibrationCuttingFinished();
    void calibrationPrintSet(const QList<double>& values);
    void calibrationPressureSet(double value);
    void handleMessage(const QString& text);
    void sendRecords(CalibrationType type, int status);
    void closeDialog();
    // The tips bar's reconnect link: back to the search, the error cleared.
    void reconnect();
    // RECUT after a mark-reading failure.
    void recut();

    // What the new-device test shares with the calibration about the machine and its cut.
    // One row per connected machine, newest first; `withModelCode` also takes the model code ("ver").
    static QList<DeviceConnectModel> connectedRows(bool withModelCode);
    // The row's connected device (nullptr when it is gone or the row names none), and its mat.
    static DeviceInfoModel* deviceOf(const DeviceConnectModel& row);
    static bool paperLoaded(const DeviceConnectModel& row);
    // A text member ("" when absent) and a number member (a number or its decimal text).
    static QString textOf(const nlohmann::ordered_json& j, const char* name);
    static std::optional<double> numberOf(const nlohmann::ordered_json& j, const char* name);
    // "progress" / "total" of a progress event's content; none without a usable total.
    static std::optional<double> progressOf(const nlohmann::ordered_json& content);
    // Whether the message's content names the row's device.
    static bool namesDevice(const nlohmann::ordered_json& json, const DeviceConnectModel& row);
    // Whether the message reports a disconnection (one that cannot be read is logged under `context`).
    static bool isDisconnection(const nlohmann::ordered_json& json, const QObject* context);
    // A cut ended by a disconnection: the machines are searched again and the row's task stopped.
    static void stopAfterDisconnection(const DeviceConnectModel& row);

    // The chosen machine among the connected ones; nullptr when it is gone (or none was chosen).
    DeviceInfoModel* currentDevice() const;
    // Whether the chosen machine reports a loaded mat.
    bool devicePaperStatus() const;

    // The write commands, from the offsets as last read.
    static QString printOffsetCommand(const QHash<QString, double>& offsets, const QList<double>& values);
    static QString pressureOffsetCommand(const QHash<QString, double>& offsets, double value);
    // The calibration cut task for `deviceId` with the chart's cut pattern; `seekMark` is the content
    // of the mark result (its five values go into the origin for "G" machines).
    static QString calibrationCutTask(const QString& deviceId, const QString& svg, const std::optional<QString>& mainctrl,
                                      const nlohmann::ordered_json& seekMark);
    // The translated name of a material (its name is a translation key).
    static QString materialName(const MaterialInfoModel& m);

    CalibrationStep step = CalibrationStep::machineChoose;
    CalibrationType calibrationType = CalibrationType::print;
    QList<DeviceConnectModel> machineList;
    DeviceConnectModel machineSelected;
    QList<std::shared_ptr<const BrandInfoModel>> brandList;
    QList<std::shared_ptr<const PatternInfoModel>> patternList;
    QHash<QString, QList<MaterialInfoModel>> materialTypeMap;
    QList<MaterialInfoModel> materialTypeList;
    // In the request's order: consumableType, deviceModel, modeId, brandId.
    QList<QPair<QString, QString>> materialParams;
    bool materialLoading = false;
    MaterialInfoModel materialItem;
    double progress = 0;
    bool isCutting = false;
    bool isSetting = false;
    QHash<QString, double> offsetMap;
    EventSubscription subscription;
    ErrorType errorType = ErrorType::normal;

    QString materialParam(const QString& key) const;
    void setMaterialParam(const QString& key, const QString& value);
    // Whether a mark result is awaited (between SeekMark sent and its result or the time limit).
    bool awaitingMarks() const { return _awaitingMarks; }

    // Seams (tests replace them).
    std::function<void(const nlohmann::ordered_json& record)> recordPoster;
    std::function<void(const QByteArray& chartSvg)> printer;
    std::function<bool(const QString& url)> urlLauncher;
    // Runs `fn` after `ms` unless `context` is gone (default: a single-shot timer).
    std::function<void(int ms, QObject* context, std::function<void()> fn)> timerSource;
    // Closes the dialog (set by the view).
    std::function<void()> closer;
    HttpClient* http = nullptr;  // default: the shared client
    // Where the chart drawing and the cut pattern are read from.
    QString chartPath = QStringLiteral(":/assets/svg/deviceCalibrationPreview.svg");
    QString cutPatternPath = QStringLiteral(":/assets/svg/deviceCalibration.svg");

    // The help article on unreadable registration marks (the task list's setting).
    void openSeekMarkHelp();

private:
    // The checks and state both calibration cuts start with: the chosen machine still there and
    // the mat loaded; false (with its toast) when the cut cannot start.
    bool startCutting();
    bool isOwnMessage(const nlohmann::ordered_json& json, bool byReply) const;
    void sendCutTask(const nlohmann::ordered_json& seekMark);
    void markReadingFailed();
    HttpClient& client() const;
    void rebuild() { update({kRefreshId}); }

    bool _awaitingMarks = false;
    int _markGeneration = 0;
};

QString calibrationStepName(CalibrationStep step);
