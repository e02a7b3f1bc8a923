/*
 * Holds a cut task message with defaults in nearly every field, so a caller sets what differs and
 * then calls toJson() on the outer struct.
 */
#pragma once
// The built-in complete "Ctrl.Task.RunSvg" message the calibration and test cuts start from.
#include <QString>
#include <nlohmann/json_fwd.hpp>

struct DeviceCuttingModel {
    struct Content {
        // Has no default, like svg: left unset, it is written as "".
        QString deviceId;
        QString jobname = QStringLiteral("task_0.33603693853915395");
        QString svg;
        // Kept as text, as are the other figures declared as QString, because toJson() writes them
        // as JSON strings.
        QString pressure = QStringLiteral("600");
        QString speed = QStringLiteral("9");
        QString channel = QStringLiteral("2");
        QString jobid = QStringLiteral("777854715664089982");
        QString jobModel = QStringLiteral("0");
        double dimensions[2] = {863.9999999999882, 863.9999999999882};
        int originOffset[5] = {0, 0, 0, 1, 1};
        QString repeat = QStringLiteral("1");
        QString tolerance = QStringLiteral("0.1");
        QString closeComps = QStringLiteral("2");
        QString tipComps = QStringLiteral("0.8");
        QString mode = QStringLiteral("0");
        bool flipX = false;
        bool flipY = false;
        nlohmann::ordered_json toJson() const;
    };

    // Every message left at this default has the same id, so the id cannot tell two of them apart.
    QString mid = QStringLiteral("986f6981-3e74-4316-8daa-6d71e2d4d819");
    QString subject = QStringLiteral("Ctrl.Task.RunSvg");
    Content content;

    nlohmann::ordered_json toJson() const;
};
