#pragma once
// The cut parameters of one task as the output page hands them to the cut queue. Defined down here
// so the queue can hold them; the output page names them through
// pages/device/output_config/cut_task_list_args.h.
#include <QList>
#include <QString>
#include <optional>

struct CutTaskListArgs {
    QString svg;  // the device SVG document
    std::optional<QString> pressure;
    std::optional<QString> speed;
    std::optional<QString> repeat;  // number of passes, as decimal text
    bool flipX = false;
    std::optional<QString> channel;  // "2" cutting, "1" drawing
    QList<double> dimensions;        // document width and height in points
    std::optional<QString> deviceId;
};
