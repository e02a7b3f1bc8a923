/*
 * Fixed tables that tie each display unit to its stored name, its label and two reference lengths.
 * The stored name makes the round trip through `name` and `fromName`; the label is for display and
 * isn't read back.
 */
#include "core/graphic/common/size_unit.h"

#include "localization/string_ext.h"

QString SizeUnitExt::name(SizeUnit unit) {
    switch (unit) {
        case SizeUnit::inch: return QStringLiteral("in");
        case SizeUnit::mm: return QStringLiteral("mm");
        case SizeUnit::cm: return QStringLiteral("cm");
        case SizeUnit::px: return QStringLiteral("px");
    }
    return QStringLiteral("in");
}

double SizeUnitExt::value(SizeUnit unit) {
    switch (unit) {
        case SizeUnit::inch: return 150;
        case SizeUnit::mm: return 3810;
        case SizeUnit::cm: return 381;
        case SizeUnit::px: return 15000;
    }
    return 150;
}

// Must stay in proportion to `value`: mat over board is 0.08 in each unit, as in 12 / 150 and
// 304.8 / 3810.
double SizeUnitExt::cutpadValue(SizeUnit unit) {
    switch (unit) {
        case SizeUnit::inch: return 12;
        case SizeUnit::mm: return 304.8;
        case SizeUnit::cm: return 30.48;
        case SizeUnit::px: return 1200;
    }
    return 12;
}

QString SizeUnitExt::unitName(SizeUnit unit) {
    switch (unit) {
        case SizeUnit::inch: return StringExt::localString(QStringLiteral("INCH"));
        case SizeUnit::mm: return StringExt::localString(QStringLiteral("MILLIMETER"));
        case SizeUnit::cm: return QStringLiteral("cm");
        case SizeUnit::px: return QStringLiteral("px");
    }
    return QString();
}

int SizeUnitExt::unit(SizeUnit) { return 1; }

// Compares exactly, case included: "mm" gives mm, while "MM" or an empty text ends at inch.
SizeUnit SizeUnitExt::fromName(const QString& text) {
    for (SizeUnit u : kValues)
        if (name(u) == text) return u;
    return SizeUnit::inch;
}
