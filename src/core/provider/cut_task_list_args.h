#pragma once
// The cut parameters of one task or colour group, as the output page hands them to the cut queue
// (the output page names it through pages/device/output_config/cut_task_list_args_model.h).
// Machine numbers are decimal texts. Written only, never read back.
#include <QList>
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

struct CutTaskListArgs {
    std::optional<QString> deviceId;
    QString svg;  // the device SVG document; a null text when there is none yet
    std::optional<QString> channel;  // "2" cutting, "1" drawing
    std::optional<QString> speed;
    std::optional<QString> speedMax;
    std::optional<QString> speedMin;
    std::optional<QString> pressure;
    std::optional<QString> pressureMin;
    std::optional<QString> pressureMax;
    std::optional<QString> repeat;  // number of passes
    bool flipX = false;
    bool flipY = false;
    // Page width and height in points. Only ever replaced, so copies may share it.
    QList<double> dimensions;
    std::optional<bool> scaleLocked;

    nlohmann::ordered_json toJson() const;
};
