#pragma once
// The display unit and its conversions. The full board is 150 inches = 3810 mm = 381 cm =
// 15000 px wide (1 inch = 100 px); the 12-inch mat is 12 in = 304.8 mm = 30.48 cm = 1200 px.
#include <QString>
#include <array>

enum class SizeUnit { inch, mm, cm, px };

namespace SizeUnitExt {

inline constexpr std::array<SizeUnit, 4> kValues{SizeUnit::inch, SizeUnit::mm, SizeUnit::cm, SizeUnit::px};

// The stored form ("in", "mm", "cm", "px"), kept under "local_selected_sizeUnit_key".
QString name(SizeUnit unit);
// The board side in the unit.
double value(SizeUnit unit);
// The side of the 12-inch mat in the unit.
double cutpadValue(SizeUnit unit);
// Shown label: translated for inch and mm, looked up on every read; "cm" and "px" as they are.
QString unitName(SizeUnit unit);
// The ruler's label step multiplier: 1 for every unit.
int unit(SizeUnit unit);
// The unit whose name is the text; inch when none matches.
SizeUnit fromName(const QString& text);

}  // namespace SizeUnitExt
