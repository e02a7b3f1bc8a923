#pragma once
// A cut mode of the material service. Kept beside the board metadata: the output board reads it.
#include <QString>

struct PatternInfoModel {
    // "ORDINARY_CUTTING", "PRINTABLE" (print then cut) or "PAINTING".
    QString code;

    bool isPrintable() const { return code == QStringLiteral("PRINTABLE"); }
};
