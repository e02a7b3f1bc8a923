#pragma once
// The guided tour's target keys and the places registered under them. Screens mark a target with
// Showcase::put (the widget and its step card); the tour engine looks the targets up by key.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

namespace AppGuide {
// In tour order.
inline const QString dartboardGuideKey = QStringLiteral("dartboardGuideKey");
inline const QString leftSidebarGuideKey = QStringLiteral("leftSidebarGuideKey");
inline const QString canvasGuideKey = QStringLiteral("canvasGuideKey");
inline const QString layersGuideKey = QStringLiteral("layersGuideKey");
inline const QString makeGuideKey = QStringLiteral("makeGuideKey");
inline const QString moreGuideKey = QStringLiteral("moreGuideKey");
inline const QString helpGuideKey = QStringLiteral("helpGuideKey");
}  // namespace AppGuide

enum class TooltipPosition { top, bottom, left, right };

// The step card beside a target: its step number and where it sits. Back goes to the previous
// step, next to the following one, skip ends the tour.
struct GuideCard {
    int index = 0;
    bool showSkip = true;
    bool hasBack = true;
    std::optional<double> cardHeight;
    std::optional<TooltipPosition> cardPosition;
    std::optional<double> cardTop, cardBottom, cardLeft, cardRight;
};

class Showcase {
public:
    // Marks `target` as the place of `key` for as long as it lives (a later put replaces it).
    static void put(const QString& key, QWidget* target, const GuideCard& card);
    // The live target of the key, or nullptr.
    static QWidget* target(const QString& key);
    static std::optional<GuideCard> card(const QString& key);
};
