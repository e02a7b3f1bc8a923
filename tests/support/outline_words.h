#pragma once
// Where words stand in a text's outline: each word is laid out alone and found in the whole
// outline, moved and otherwise unchanged. What the reading order of a drawn text is checked by.
#include <QPainterPath>
#include <QPointF>
#include <QStringList>
#include <functional>
#include <optional>

namespace testutil {

// The offset by which `part` stands inside `whole`: its elements, one for one and in order, at the
// same places moved by that offset, within `tolerance`. None when it is not there.
std::optional<QPointF> offsetWithin(const QPainterPath& whole, const QPainterPath& part, double tolerance);

// `words` in the order in which they are drawn in `whole`: line by line from the top, left to right
// in each. `layOut` gives a word's outline alone. A word not found is listed last, marked "missing".
QStringList wordsAsDrawn(const QPainterPath& whole, const QStringList& words,
                         const std::function<QPainterPath(const QString&)>& layOut, double tolerance);

}  // namespace testutil
