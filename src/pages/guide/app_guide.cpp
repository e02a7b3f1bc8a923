/*
 * Keeps the tour's targets, fetches its texts and starts the walk on a showcase engine. The
 * automatic start first asks whether the tour was shown, then loads the texts, starts the walk and
 * marks it as shown; the menu start goes straight to loading. These steps are chained through
 * callbacks, as profile and texts are delivered that way. Targets, texts and the root engine are
 * static and shared by all AppGuide objects, which hold no state of their own.
 */
#include "pages/guide/app_guide.h"

#include <QApplication>
#include <QHash>
#include <stdexcept>

#include "foundation/config/global_instance.h"
#include "foundation/log/log.h"
#include "foundation/log/logger_manager.h"
#include "foundation/manager/user_info_manager.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "pages/device/testing/device_testing_view.h"
#include "pages/guide/guide_tips_widget.h"
#include "pages/guide/show_case_widget.h"
#include "platform/mpv_video_player.h"
#include "platform/page_navigator.h"
#include "widgets/modal_route/modal_route.h"

namespace {
// The target belongs to its screen. When it is destroyed the pointer turns null and the entry
// counts as absent, though it stays in the map.
struct Entry {
    QPointer<QWidget> target;
    GuideCard card;
};
// Created on first use, so a put does not depend on the order in which static objects are set up.
QHash<QString, Entry>& entries() {
    static QHash<QString, Entry> map;
    return map;
}

QPointer<ShowCaseWidget>& rootEngineRef() {
    static QPointer<ShowCaseWidget> engine;
    return engine;
}

const QString kGuideTag = QStringLiteral("AppGuide");

// One element of the help centre's list; throws on a member of the wrong type.
GuideEntity guideEntityFrom(const nlohmann::ordered_json& e) {
    // Reads a required string member. The object and presence checks come before the access,
    // because operator[] on a constant JSON value must not be used with a missing key.
    auto text = [&](const char* name) {
        if (!e.is_object() || !e.contains(name) || !e[name].is_string())
            throw std::runtime_error(std::string("guide entry member \"") + name + "\" is not a string");
        return QString::fromStdString(e[name].get<std::string>());
    };
    GuideEntity g;
    g.title = text("title");
    // The text carries its line breaks as two characters, a backslash and an n; each pair becomes
    // one real line break.
    g.content = text("content").replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    g.helpFile = text("helpFile");
    // An entry without an integer here is rejected, but the value is not kept: the list follows
    // the order of the answer.
    if (!e.contains("sort") || !e["sort"].is_number_integer())
        throw std::runtime_error("guide entry member \"sort\" is not an integer");
    return g;
}
}  // namespace

void Showcase::put(const QString& key, QWidget* target, const GuideCard& card) { entries().insert(key, {target, card}); }

QWidget* Showcase::target(const QString& key) {
    auto it = entries().constFind(key);
    return it == entries().constEnd() ? nullptr : it->target.data();
}

// Gives nothing once the target has been destroyed, so a card is never returned for a key whose
// target() is null.
std::optional<GuideCard> Showcase::card(const QString& key) {
    auto it = entries().constFind(key);
    if (it == entries().constEnd() || !it->target) return std::nullopt;
    return it->card;
}

// Built once. Position 0 is dartboardGuideKey and position 6 helpGuideKey, which matches the card
// index 6 that installCards treats as the last step.
const QStringList& AppGuide::keys() {
    static const QStringList list = {dartboardGuideKey, leftSidebarGuideKey, canvasGuideKey, layersGuideKey,
                                     makeGuideKey,      moreGuideKey,        helpGuideKey};
    return list;
}

QList<GuideEntity>& AppGuide::guideHintList() {
    static QList<GuideEntity> list;
    return list;
}

void AppGuide::isNeedNoviceGuide(std::function<void(bool)> done) {
    UserInfoManager::instance().getUserInfo([done = std::move(done)](UserInfo* info) {
        // Clearing the flag makes this answer a one-time one: the next call with the same profile
        // falls through to the preference. Without a profile the preference decides at once, and
        // an unset one means not shown.
        if (info && info->isFirstLogin == 1) {
            info->isFirstLogin = 0;
            if (done) done(false);
            return;
        }
        Preferences& prefs = GlobalInstance::instance().ensurePreferences();
        if (done) done(prefs.getBool(QString::fromLatin1(kNoviceGuidePref)).value_or(false));
    });
}

// A failed request or another code leaves the old list untouched and still runs `done`, so a start
// can go on with texts loaded earlier.
void AppGuide::getGuideConfig(std::function<void()> done) {
    HttpClient::instance().get(HttpApi::get_beginner_guide(), qApp, [done = std::move(done)](HttpResult r) {
        if (r.ok && r.data.is_object()) {
            const auto& code = r.data.contains("code") ? r.data["code"] : nlohmann::ordered_json();
            // Accepts the code as a string or a number: the number 200 is dumped as "200". A
            // missing code becomes "null" and does not match.
            const std::string codeText = code.is_string() ? code.get<std::string>() : code.dump();
            if (codeText == "200") {
                QList<GuideEntity>& list = guideHintList();
                list.clear();
                const auto& data = r.data.contains("data") ? r.data["data"] : nlohmann::ordered_json();
                try {
                    if (!data.is_array()) throw std::runtime_error("guide data is not a list");
                    for (const auto& e : data) list.append(guideEntityFrom(e));
                } catch (const std::exception& e) {
                    // What the handler of uncaught errors would write; the tour does not start.
                    LoggerManager::instance().error(QStringLiteral("guide config: ") + QString::fromUtf8(e.what()));
                    // Leaving here skips `done`, so the callers neither start the tour nor mark it
                    // as shown.
                    return;
                }
            }
        }
        if (done) done();
    });
}

// A given context selects the engine through ShowCaseWidget::of; without one the root engine is
// used if it lives. Both callers catch exceptions from here.
void AppGuide::startGuide(const QWidget* context) {
    VideoPlayer::ensureInitialized();
    if (guideHintList().isEmpty()) {
        Log::d(kGuideTag, QStringLiteral("guideHintList 数据为空"));
        return;
    }
    if (!context && rootEngine()) {
        rootEngine()->state().startShowCase(keys());
        return;
    }
    ShowCaseWidget::of(context).startShowCase(keys());
}

// Does nothing while no preferences are loaded, unlike isNeedNoviceGuide, which calls
// ensurePreferences.
void AppGuide::setNoviceGuide() {
    if (Preferences* p = GlobalInstance::instance().preferences()) p->setBool(QString::fromLatin1(kNoviceGuidePref), true);
}

void AppGuide::autoStart() {
    AppGuide().isNeedNoviceGuide([](bool shown) {
        if (shown) return;
        AppGuide().getGuideConfig([] {
            // The page is looked up when the texts have arrived, since the user may have moved on
            // during the request.
            QWidget* ctx = PageNavigator::current() ? PageNavigator::current()->view() : nullptr;
            try {
                AppGuide().startGuide(ctx);
            } catch (const std::exception& e) {
                Log::e(kGuideTag, QString::fromUtf8(e.what()));
            }
            // Reached after an exception or an empty list too, so the tour is then marked as shown
            // although no walk ran.
            AppGuide().setNoviceGuide();
        });
    });
}

void AppGuide::startFromMenu(const QWidget* context) {
    // The widget can be destroyed while the request runs. The callback then takes the current
    // page's view, and with no page passes null, which leads to the root engine.
    QPointer<const QWidget> ctx(context);
    AppGuide().getGuideConfig([ctx] {
        const QWidget* c = ctx ? ctx.data() : (PageNavigator::current() ? PageNavigator::current()->view() : nullptr);
        try {
            AppGuide().startGuide(c);
        } catch (const std::exception& e) {
            Log::e(kGuideTag, QString::fromUtf8(e.what()));
        }
        AppGuide().setNoviceGuide();
    });
}

AppGuide::Seams AppGuide::Seams::platform() {
    Seams s;
    s.players = MpvVideoPlayer::factory();
    s.openDeviceTesting = [](QWidget* context) {
        ModalRouteOptions o = kitDialogOptions();
        o.barrierDismissible = false;
        showKitDialog(context, new DeviceTestingView(), o);
    };
    return s;
}

// Gives the engine a builder that makes the card for each step. The builder keeps its own copy of
// the seams, and the buttons reach the engine through a QPointer, so a late click does nothing
// once it is gone.
void AppGuide::installCards(ShowCaseWidgetState& engine, Seams seams) {
    engine.cardBuilder = [seams](const QString&, const GuideCard& card, ShowCaseWidgetState& e, QWidget* parent) -> QWidget* {
        QPointer<ShowCaseWidgetState> walk(&e);
        GuideTipsWidget::Options o;
        o.index = card.index;
        o.showSkip = card.showSkip;
        o.onNext = [walk] { if (walk) walk->next(); };
        o.onSkip = [walk] { if (walk) walk->dismiss(); };
        // Without hasBack the callback stays empty.
        if (card.hasBack) o.onBack = [walk] { if (walk) walk->previous(); };
        if (card.index == 6) {
            // The last card: both buttons end the tour; the right one goes on to test the machine.
            o.showSkip = false;
            o.backText = QStringLiteral("START_CREATING");
            o.nextText = QStringLiteral("EQUIPMENT_TESTING");
            o.onBack = [walk] { if (walk) walk->dismiss(); };
            QPointer<QWidget> where(parent);
            auto open = seams.openDeviceTesting;
            // The tour ends before the dialog opens. The card's parent may be gone by then, so it
            // is checked and the dialog gets null instead of its window.
            o.onNext = [walk, where, open] {
                if (walk) walk->dismiss();
                if (open) open(where ? where->window() : nullptr);
            };
        }
        return new GuideTipsWidget(o, seams.players, parent);
    };
}

ShowCaseWidget* AppGuide::wrapRoot(QWidget* frame, std::function<void()>& dismissGuide, Seams seams,
                                   QWidget* parent) {
    auto* engine = new ShowCaseWidget(frame, parent);
    ShowCaseWidgetState& s = engine->state();
    const QString tag = QStringLiteral("main");
    s.onStart = [tag](int i, const QString& key) { Log::d(tag, QStringLiteral("onStart: %1 , %2").arg(i).arg(key)); };
    s.onComplete = [tag](int i, const QString& key) {
        Log::d(tag, QStringLiteral("guide onComplete: %1, %2").arg(i).arg(key));
    };
    s.onFinish = [tag] { Log::d(tag, QStringLiteral("guide onFinish()")); };
    installCards(s, std::move(seams));
    QPointer<ShowCaseWidget> e(engine);
    // The frame may call this hook after the engine has been destroyed; it then does nothing.
    dismissGuide = [e] {
        if (e) e->state().dismiss();
    };
    // A later call replaces the engine, so the tour's starts use the one made last.
    rootEngineRef() = engine;
    return engine;
}

ShowCaseWidget* AppGuide::rootEngine() { return rootEngineRef().data(); }
