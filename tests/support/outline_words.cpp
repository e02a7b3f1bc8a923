/*
 * Finds a word's outline inside a larger one by comparing path elements, then uses the offsets
 * found to put words into reading order. An offset tells how far a word moved from where it was
 * laid out alone, so offsets compare as positions only if layOut starts each word at the same
 * origin.
 */
#include "outline_words.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace testutil {

std::optional<QPointF> offsetWithin(const QPainterPath& whole, const QPainterPath& part, double tolerance) {
    const int n = part.elementCount();
    if (n == 0) return std::nullopt;
    const QPainterPath::Element first = part.elementAt(0);
    for (int at = 0; at + n <= whole.elementCount(); ++at) {
        const QPainterPath::Element start = whole.elementAt(at);
        if (start.type != first.type) continue;
        // The first element fixes the offset and the rest must agree with it. If part starts at
        // (0, 10) and this element is at (50, 40), the offset is (50, 30), and a part point (5,
        // 10) must be found at (55, 40).
        const QPointF offset = QPointF(start) - QPointF(first);
        bool same = true;
        for (int i = 1; i < n && same; ++i) {
            const QPainterPath::Element a = whole.elementAt(at + i), b = part.elementAt(i);
            const QPointF d = QPointF(a) - QPointF(b) - offset;
            same = a.type == b.type && std::abs(d.x()) <= tolerance && std::abs(d.y()) <= tolerance;
        }
        // The earliest match in element order wins.
        if (same) return offset;
    }
    return std::nullopt;
}

QStringList wordsAsDrawn(const QPainterPath& whole, const QStringList& words,
                         const std::function<QPainterPath(const QString&)>& layOut, double tolerance) {
    struct Found {
        QString word;
        QPointF at;
    };
    std::vector<Found> found;
    QStringList missing;
    for (const QString& w : words) {
        if (const std::optional<QPointF> at = offsetWithin(whole, layOut(w), tolerance)) found.push_back({w, *at});
        else missing << w + QStringLiteral(" (missing)");
    }
    // Lines lie a line height apart: baselines within a tolerance are one line.
    std::sort(found.begin(), found.end(), [&](const Found& a, const Found& b) {
        if (std::abs(a.at.y() - b.at.y()) > tolerance) return a.at.y() < b.at.y();
        return a.at.x() < b.at.x();
    });
    QStringList out;
    for (const Found& f : found) out << f.word;
    return out + missing;
}

}  // namespace testutil
