#pragma once
// The guided tour: its seven target keys and the places registered under them, the tour texts from
// the help centre, whether a user still needs the tour, and its two starts. Screens mark a target with
// Showcase::put (the widget and its step card's settings); the engine (show_case_widget.h) looks the
// targets up by key.
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/video_player.h"

class ShowCaseWidget;
class ShowCaseWidgetState;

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

// One step's texts from the help centre.
struct GuideEntity {
    QString title;
    QString content;   // line breaks already applied
    QString helpFile;  // the step video's address
};

class AppGuide {
public:
    // In tour order.
    static inline const QString dartboardGuideKey = QStringLiteral("dartboardGuideKey");
    static inline const QString leftSidebarGuideKey = QStringLiteral("leftSidebarGuideKey");
    static inline const QString canvasGuideKey = QStringLiteral("canvasGuideKey");
    static inline const QString layersGuideKey = QStringLiteral("layersGuideKey");
    static inline const QString makeGuideKey = QStringLiteral("makeGuideKey");
    static inline const QString moreGuideKey = QStringLiteral("moreGuideKey");
    static inline const QString helpGuideKey = QStringLiteral("helpGuideKey");
    static const QStringList& keys();

    static constexpr const char* kNoviceGuidePref = "local_beginner_guide_key2";

    // Entry i belongs to step i; refilled by each successful getGuideConfig.
    static QList<GuideEntity>& guideHintList();

    // Completes with true when the tour has already been shown: false once for a profile whose
    // isFirstLogin is 1 (then cleared in the cached profile), else the preference.
    void isNeedNoviceGuide(std::function<void(bool)> done);
    // Loads the texts; `done` runs once the answer has been handled, but not when an element has a
    // member of the wrong type (the entries before it stay, the error is logged).
    void getGuideConfig(std::function<void()> done = {});
    // Starts the walk over the seven keys on the engine above `context` (the frame's engine when
    // null); does nothing but log when the list is empty.
    void startGuide(const QWidget* context);
    // Marks the tour as shown (without waiting for the write).
    void setNoviceGuide();

    // The automatic start after a full profile refresh, and the Help menu's start.
    static void autoStart();
    static void startFromMenu(const QWidget* context);

    // What the cards reach outside the tour.
    struct Seams {
        VideoPlayerFactory players;
        // Opens the device-testing dialog modal over `context`, not closed by an outside click.
        std::function<void(QWidget* context)> openDeviceTesting;
        static Seams platform();
    };
    // Wraps the application frame in the engine: the log callbacks of the root, the tour's cards and
    // the quit handling's dismissal (installed into `dismissGuide`, the frame's hook). The engine is
    // the one the tour's starts use.
    static ShowCaseWidget* wrapRoot(QWidget* frame, std::function<void()>& dismissGuide, Seams seams,
                                    QWidget* parent = nullptr);
    // Installs the tour's cards on an engine.
    static void installCards(ShowCaseWidgetState& engine, Seams seams);
    // The engine made by wrapRoot, while it lives.
    static ShowCaseWidget* rootEngine();
};
