#pragma once
// The records of the cut queue: one task for one machine (a device SVG and its parameters), its
// status number, and the origin offset a print-then-cut task gets from the registration marks.
#include <QList>
#include <QRgb>
#include <QString>
#include <array>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

#include "core/provider/cut_task_list_args.h"

class LayerData;

// The task statuses with their own numbers; records store the number, never the member.
struct CutTaskStatus {
    const char* name;
    qint64 number;
    const char* value;

    static const CutTaskStatus ready;
    static const CutTaskStatus processing;
    static const CutTaskStatus finish;
    static const CutTaskStatus pause;
    static const CutTaskStatus restart;
    static const CutTaskStatus delete_;
    static const CutTaskStatus allDelete;
    static const CutTaskStatus unknown;

    // The members in declaration order.
    static const std::vector<CutTaskStatus>& values();
    // The number of the first member whose value is `text`; unknown's (-1) when none is.
    static qint64 getNumber(const QString& text);

    nlohmann::ordered_json toJson() const;
    // "CutTaskStatus." followed by the name.
    QString toString() const;
};

// Tests on a map whose "status" is a status number; a missing or null status satisfies none.
class TaskStatusUtil {
public:
    static bool taskIsReady(const nlohmann::ordered_json& map);
    static bool taskIsFinish(const nlohmann::ordered_json& map);
    static bool taskIsPause(const nlohmann::ordered_json& map);
    static bool taskIsProcessingOrRestart(const nlohmann::ordered_json& map);
    static bool taskIsDeleteOrAllDelete(const nlohmann::ordered_json& map);
};

// Where the machine puts the origin of a print-then-cut task; passed to it unchanged.
struct CutOriginOffset {
    double x = 0, y = 0, a = 0, xr = 1, yr = 1;
    std::array<double, 5> toCommand() const { return {x, y, a, xr, yr}; }
};

class CutTaskTreeEntity;
using CutTaskPtr = std::shared_ptr<CutTaskTreeEntity>;

// Base of the two record kinds; never made on its own.
class CutTaskTreeEntity {
public:
    virtual ~CutTaskTreeEntity() = default;

    std::optional<CutTaskListArgs> cutArgs;
    std::optional<CutOriginOffset> originOffset;  // none until the marks are read
    std::shared_ptr<LayerData> layerData;
    std::optional<QString> taskId;
    std::optional<QString> taskName;  // material name, a translation key
    std::optional<QString> modeName;  // cut mode name, a translation key
    std::optional<QString> showTaskSvgString;
    QString progress = QStringLiteral("0.0");  // of the pass in progress; "1" when finished
    QString taskCount = QStringLiteral("0");   // the pass in progress
    std::optional<QString> deviceId;
    std::optional<QRgb> fillColor;
    bool mirror = false;
    qint64 status = 0;
    std::optional<QList<CutTaskPtr>> tasks;

    bool hasStatus(const CutTaskStatus& s) const { return status == s.number; }

protected:
    CutTaskTreeEntity() = default;
};

// An ordinary cutting or drawing task.
class CutTaskListSvgModel : public CutTaskTreeEntity {
public:
    struct Args {
        std::optional<CutTaskListArgs> cutArgs;
        std::optional<QString> deviceId;
        std::optional<QRgb> fillColor;
        std::shared_ptr<LayerData> layerData;
        std::optional<QString> showTaskSvgString;
        std::optional<QString> taskId;
        std::optional<QString> taskName;
        std::optional<QList<CutTaskPtr>> tasks;
    };
    explicit CutTaskListSvgModel(Args args = {});
};

// A print-then-cut task: the registration marks are read before it is first sent.
class CutTaskSeekMarkSvgModel : public CutTaskTreeEntity {
public:
    struct Args {
        std::optional<QString> deviceId;
        std::shared_ptr<LayerData> layerData;
        std::optional<QString> showTaskSvgString;
        std::optional<QString> taskName;
    };
    CutTaskSeekMarkSvgModel(std::optional<CutTaskListArgs> cutArgs, std::optional<QString> taskId, Args args = {});

    bool isSeekMarkRunning = false;  // the machine is reading the marks
};
