/*
 * Tests the navigator's route stack and the lifetime of the controllers that belong to it.
 * NavigatorFixture registers three routes whose probe controllers write their init, ready and
 * close calls into one shared list, while guarded pointers show when a controller is really
 * destroyed. The last test checks the application's own route table and builds its screens.
 */
#include <gtest/gtest.h>

#include <QPointer>

#include "route/app_navigator.h"
#include "route/app_pages.h"
#include "support/test_util.h"

namespace {
class ProbeController : public ScreenController {
public:
    // The list is borrowed, not owned, so it must outlive the controller.
    explicit ProbeController(QStringList* events, QString name) : _events(events), _name(std::move(name)) {}
    void onInit() override { *_events << _name + ":init"; }
    void onReady() override { *_events << _name + ":ready"; }
    void onClose() override { *_events << _name + ":close"; }

private:
    QStringList* _events;
    QString _name;
};

struct NavigatorFixture {
    QStringList events;
    // QPointer turns null by itself when its object is deleted, which is how gone() notices the
    // end of a controller.
    std::map<QString, QPointer<ScreenController>> live;
    // Declared last so that it is destroyed first: controllers closed with the navigator can still
    // write to events and live.
    std::unique_ptr<AppNavigator> nav;

    NavigatorFixture() {
        std::vector<AppRoute> routes;
        for (const char* n : {"/a", "/b", "/c"}) {
            const QString name = n;
            // The builder captures this, so the fixture must stay where it was created and not be
            // copied or moved. The name is captured by value because the loop variable ends with
            // each pass.
            routes.push_back({name,
                              [this, name] {
                                  auto* c = new ProbeController(&events, name);
                                  live[name] = c;
                                  return c;
                              },
                              nullptr});
        }
        nav = std::make_unique<AppNavigator>(std::move(routes));
    }
    bool gone(const QString& name) {
        // Deletion may happen only after the event loop has run, so this waits instead of checking
        // once.
        return testutil::waitUntil([&] { return live[name].isNull(); });
    }
};
}  // namespace

TEST(AppNavigator, ControllerLivesExactlyAsLongAsItsRoute) {
    NavigatorFixture f;
    f.nav->toNamed("/a");
    f.nav->toNamed("/b");
    testutil::drainEvents();
    // Both init calls come before both ready calls: init runs as a route is pushed, ready waits
    // for the event loop, which first turns in drainEvents().
    EXPECT_EQ(f.events, QStringList({"/a:init", "/b:init", "/a:ready", "/b:ready"}));
    EXPECT_EQ(f.nav->routeNames(), QStringList({"/a", "/b"}));

    f.nav->offNamed("/c");  // replaces /b
    EXPECT_EQ(f.nav->routeNames(), QStringList({"/a", "/c"}));
    // The close call is expected at once, while the deletion checked next may come later.
    EXPECT_TRUE(f.events.contains("/b:close"));
    EXPECT_TRUE(f.gone("/b"));
    EXPECT_FALSE(f.live["/a"].isNull());

    f.nav->back();
    EXPECT_EQ(f.nav->routeNames(), QStringList({"/a"}));
    EXPECT_TRUE(f.gone("/c"));
    f.nav->back();  // never pops the last route
    EXPECT_EQ(f.nav->routeNames(), QStringList({"/a"}));
}

TEST(AppNavigator, ReplaceAllPopUntilAndUnknownNames) {
    NavigatorFixture f;
    f.nav->toNamed("/a");
    f.nav->toNamed("/b");
    f.nav->toNamed("/c");
    f.nav->untilNamed("/a");
    EXPECT_EQ(f.nav->routeNames(), QStringList({"/a"}));
    // An unknown name must leave the stack alone and not pop routes while searching for it.
    f.nav->untilNamed("/missing");
    EXPECT_EQ(f.nav->routeNames(), QStringList({"/a"}));

    f.nav->toNamed("/b");
    EXPECT_TRUE(f.nav->offAllNamed("/c"));
    EXPECT_EQ(f.nav->routeNames(), QStringList({"/c"}));
    EXPECT_TRUE(f.gone("/a"));
    EXPECT_TRUE(f.gone("/b"));
    // The controllers of /a and /b are gone by now, so the lookup by type can only give the one of
    // /c.
    EXPECT_EQ(AppNavigator::find<ProbeController>(), f.live["/c"].data());

    EXPECT_FALSE(f.nav->toNamed("/nope"));
    EXPECT_EQ(f.nav->routeNames(), QStringList({"/c"}));
}

TEST(AppPages, TheSixRoutesInOrder) {
    QStringList names;
    for (const auto& r : AppPages::routes()) names << r.name;
    EXPECT_EQ(names, QStringList({"/pages/launch/update-check", "/pages/login-register/login", "/pages/main-window",
                                  "/pages/material", "/pages/space", "/pages/device/test"}));
    EXPECT_EQ(AppPages::initial(), "/pages/launch/update-check");
    // Every route builds its screen and controller.
    AppNavigator nav(AppPages::routes());
    for (const auto& r : AppPages::routes()) {
        if (r.name == AppPages::updateCheck) continue;  // it navigates on its own
        // Each pass replaces the whole stack, so the previous screen is taken down before the next
        // one is checked.
        ASSERT_TRUE(nav.offAllNamed(r.name));
        EXPECT_NE(nav.currentWidget(), nullptr) << r.name.toStdString();
    }
}
