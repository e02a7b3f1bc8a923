/*
 * Drives the discover page's controller without any widget, against the fixture's test server.
 * Timers fire only when a test fires them and the clock moves only when a test moves it, so the
 * 300 ms settle delay and the 300 ms double-click limit are checked exactly. Tests about lists
 * call load() first and then read the reactive lists; the tap tests skip it, because handleTap
 * works on an id and a row number alone. The last tests bring in the all-materials controller,
 * which is found through ControllerRegistry, and check that toggles, events and searches reach it.
 */
#include <QDateTime>

#include "core/event/user_space_event.h"
#include "materials_fixture.h"
#include "pages/material/material_new_all_controller.h"

using mfx::MaterialsTest;

namespace {

class HomeControllerTest : public MaterialsTest {
protected:
    // The three hooks are replaced before any test can call onInit. The clock lambda reads the
    // member now on every call, so a later after() takes effect at once, and the opener only
    // collects ids, so no detail page is built.
    void SetUp() override {
        MaterialsTest::SetUp();
        home = new MaterialNewController();
        home->timer = timers.source();
        home->clock = [this] { return now; };
        home->detailOpener = [this](const QString& id, MaterialGoDesign) { detailsOpened << id; };
        ControllerRegistry::instance().put<MaterialNewController>(home);
    }
    // Runs in the reverse order of SetUp: the controller is closed, then deleted, and the base
    // fixture goes last.
    void TearDown() override {
        home->onClose();
        delete home;
        MaterialsTest::TearDown();
    }
    // Starts the controller and waits for its five replies.
    void load() {
        home->onInit();
        // One pending settle timer stands for all five replies, because the controller starts it
        // once per load, after the last of them. The timer is left unfired, so isLoading is still
        // true when this returns. A fatal failure here ends only this helper, not the calling
        // test.
        ASSERT_TRUE(testutil::waitUntil([&] { return timers.pending(MaterialNewController::kLoadSettleMs) == 1; }));
    }
    // Moves the clock only; a pending timer still needs timers.fire().
    void after(int ms) { now = now.addMSecs(ms); }
    // A record without an id gives an empty string. The row must hold more than i entries.
    static QString idAt(const Rx<QList<MaterialListRecords>>& row, int i) { return row.value()[i].id.value_or(QString()); }

    MaterialNewController* home = nullptr;
    mfx::ManualTimers timers;
    // A fixed start makes every gap exact; only differences between two readings matter to the tap
    // tests.
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1760000000000LL);
    QStringList detailsOpened;
};

TEST_F(HomeControllerTest, OneLoadSendsFiveRequestsAndSettlesOnce) {
    load();
    const auto lists = requestsUnder(materialPath("/list"));
    ASSERT_EQ(lists.size(), 3u);
    std::vector<std::string> types;
    for (const auto& r : lists) {
        // The first 35 characters fix the order and values of the leading parameters and end
        // inside the name recommendType, whose value differs per row.
        EXPECT_EQ(r.queryText.substr(0, 35), "current=1&sort=create&size=21&recom");
        types.push_back(r.query.at("recommendType"));
    }
    // The three row requests may arrive in any order, so the types are sorted before they are
    // compared.
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(requestsUnder(materialPath("/theme/list")).size(), 1u);
    EXPECT_EQ(requestsUnder(materialPath("/theme/banner-list")).size(), 1u);
    // Each row is filled to the requested page size of 21.
    EXPECT_EQ(home->mostLikedList.value().size(), 21);
    EXPECT_EQ(home->latestLaunchList.value().size(), 21);
    EXPECT_EQ(home->popularList.value().size(), 21);
    EXPECT_EQ(home->bannerList.value().size(), 3);
    EXPECT_EQ(home->hotSubjectList.value().size(), 4);
    for (const MaterialSubjectData& theme : home->hotSubjectList.value())
        EXPECT_GT(theme.mateCount.value_or(0), 0) << "every theme lists designs: " << theme.name.value_or(QString()).toStdString();

    EXPECT_TRUE(home->isLoading.value()) << "placeholders until 300 ms after the last reply";
    timers.fire(MaterialNewController::kLoadSettleMs);
    EXPECT_FALSE(home->isLoading.value());
    // Only the first load shows placeholders: this second one must leave isLoading false from its
    // start to its settle timer.
    home->getMaterial();
    EXPECT_FALSE(home->isLoading.value()) << "a reload shows no placeholders";
    // The count is 1 again, not 2, because the first load's timer has already been fired.
    ASSERT_TRUE(testutil::waitUntil([&] { return timers.pending(MaterialNewController::kLoadSettleMs) == 1; }));
    timers.fire(MaterialNewController::kLoadSettleMs);
    EXPECT_FALSE(home->isLoading.value());
}

// Covers two kinds of failure: HTTP 200 with an error code in the body for banners and themes, and
// HTTP 500 for the rows.
TEST_F(HomeControllerTest, RefusedAndFailedRepliesKeepTheOldLists) {
    load();
    const auto banners = home->bannerList.value().size();
    const auto themes = home->hotSubjectList.value().size();
    const QString firstLiked = idAt(home->mostLikedList, 0);
    server->addFault({"GET", materialPath("/theme/banner-list"), 200, R"({"code":"500","msg":"no"})"});
    server->addFault({"GET", materialPath("/theme/list"), 200, R"({"code":"500","msg":"no"})"});
    server->addFault({"GET", materialPath("/list"), 500, "", 0, 3});
    int announced = 0;
    // Equal sizes would not reveal a list replaced by another of the same length, so change
    // signals are counted as well.
    QObject::connect(&home->bannerList, &RxBase::changed, [&] { ++announced; });
    QObject::connect(&home->hotSubjectList, &RxBase::changed, [&] { ++announced; });
    home->getMaterial();
    // Two are pending: the one load() left unfired and the one from this reload. Failed replies
    // therefore count towards the settling of a load just as good ones do.
    ASSERT_TRUE(testutil::waitUntil([&] { return timers.pending(MaterialNewController::kLoadSettleMs) == 2; }));
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(home->bannerList.value().size(), banners);
    EXPECT_EQ(home->hotSubjectList.value().size(), themes);
    EXPECT_EQ(idAt(home->mostLikedList, 0), firstLiked) << "a failed row stays";
}

// One pair of clicks: the gap between them and whether the second one opens the detail.
struct TapCase {
    const char* name;
    int gapMs;
    bool detail;
};

class DoubleTapTest : public HomeControllerTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(DoubleTapTest, TwoClicksOnOneCard) {
    int selects = 0;
    QObject::connect(&home->selectedRow, &RxBase::changed, [&] { ++selects; });
    QObject::connect(&home->selectedId, &RxBase::changed, [&] { ++selects; });
    home->handleTap(QStringLiteral("m1"), 2);
    after(GetParam().gapMs);
    home->selectedId.set(QString());  // a second select would set it again
    selects = 0;
    home->handleTap(QStringLiteral("m1"), 2);
    EXPECT_EQ(detailsOpened.size(), GetParam().detail ? 1 : 0);
    // The id was cleared between the clicks, so its state shows what the second click did. After
    // 299 ms it stays empty because the click opened the detail; after 300 ms the click counts as
    // a new first one and sets m1 again.
    EXPECT_EQ(home->selectedId.value().isEmpty(), GetParam().detail) << "the detail click does not select";
}

// The limit is exclusive: 299 ms still makes a pair, 300 ms does not.
INSTANTIATE_TEST_SUITE_P(Materials, DoubleTapTest,
                         ::testing::Values(TapCase{"QuarterSecond", 250, true}, TapCase{"JustUnder", 299, true},
                                           TapCase{"Exactly", 300, false}, TapCase{"ThreeTenths", 350, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HomeControllerTest, AThirdClickAfterTheDetailCountsAsFirst) {
    home->handleTap(QStringLiteral("m1"), 0);
    after(100);
    home->handleTap(QStringLiteral("m1"), 0);
    ASSERT_EQ(detailsOpened.size(), 1);
    // The third click comes 10 ms after the second and 110 ms after the first, inside the limit
    // either way. It still selects, so opening a detail must also forget the remembered click.
    after(10);
    home->handleTap(QStringLiteral("m2"), 1);
    EXPECT_EQ(detailsOpened.size(), 1);
    EXPECT_EQ(home->selectedId.value(), QStringLiteral("m2"));
    EXPECT_EQ(home->selectedRow.value(), 1);
}

// Only the time between clicks counts, not whether they hit the same card. The second card's
// detail opens while the selection stays on the first.
TEST_F(HomeControllerTest, TwoCardsWithinTheRuleOpenTheSecond) {
    home->handleTap(QStringLiteral("m1"), 0);
    after(200);
    home->handleTap(QStringLiteral("m2"), 1);
    EXPECT_EQ(detailsOpened, QStringList{QStringLiteral("m2")});
    EXPECT_EQ(home->selectedId.value(), QStringLiteral("m1"));
    EXPECT_EQ(home->selectedRow.value(), 0);
}

// The id of a material that sits in two rows, and its positions there.
struct Shared {
    // Stays empty when no two rows share a material; callers test this to detect a miss.
    QString id;
    // Index into *a and index into *b, in that order.
    int first = -1, second = -1;
    // Both point at lists inside the controller, so they show later changes and must not be used
    // after it is deleted.
    Rx<QList<MaterialListRecords>>* a = nullptr;
    Rx<QList<MaterialListRecords>>* b = nullptr;
};

// Compares each ordered pair of different rows entry by entry and returns the first match. With 21
// entries per row that is at most 441 comparisons per pair.
Shared sharedMaterial(MaterialNewController& home) {
    Rx<QList<MaterialListRecords>>* rows[] = {&home.mostLikedList, &home.latestLaunchList, &home.popularList};
    for (auto* a : rows)
        for (auto* b : rows) {
            if (a == b) continue;
            for (int i = 0; i < a->value().size(); ++i)
                for (int j = 0; j < b->value().size(); ++j)
                    if (a->value()[i].id == b->value()[j].id) return {*a->value()[i].id, i, j, a, b};
        }
    return {};
}

TEST_F(HomeControllerTest, AFavouriteChangeReachesTheMaterialInEveryRowAndTheServer) {
    load();
    Shared s = sharedMaterial(*home);
    ASSERT_FALSE(s.id.isEmpty()) << "the catalogue puts some materials in two rows";
    // A copy, so the toggle below changes the lists but not this record.
    const MaterialListRecords record = s.a->value()[s.first];
    // The record's own mark decides the direction of the toggle, so it has to start unmarked for
    // the first call to be an add.
    ASSERT_FALSE(record.isCollected());
    int done = 0;
    home->collectMaterial(record, [&] { ++done; });
    ASSERT_TRUE(testutil::waitUntil([&] { return done == 1; }));
    EXPECT_TRUE(s.a->value()[s.first].isCollected());
    EXPECT_TRUE(s.b->value()[s.second].isCollected());
    EXPECT_EQ(requestsUnder(materialPath("/collect/add-collect/")).size(), 1u);

    // Passes the entry as it now stands in the list. The old copy is still unmarked and would ask
    // for another add.
    home->collectMaterial(s.a->value()[s.first], [&] { ++done; });
    ASSERT_TRUE(testutil::waitUntil([&] { return done == 2; }));
    const auto removes = requestsUnder(materialPath("/collect/remove-collect/"));
    ASSERT_EQ(removes.size(), 1u);
    EXPECT_EQ(removes[0].method, "DELETE");
    EXPECT_FALSE(s.a->value()[s.first].isCollected());
    EXPECT_EQ(s.b->value()[s.second].isCollection, 0);
}

TEST_F(HomeControllerTest, ARefusedToggleChangesNothingAndSkipsOnDone) {
    load();
    const MaterialListRecords record = home->mostLikedList.value()[0];
    // The path ends in the record's id, so only the add for this material is refused.
    server->addFault({"POST", materialPath("/collect/add-collect/") + record.id->toStdString(), 200, R"({"code":"500","msg":"no"})"});
    bool done = false;
    home->collectMaterial(record, [&] { done = true; });
    // onDone is not expected to run, so the test waits for the request to reach the server and
    // then drains the events to let the refusal be handled.
    ASSERT_TRUE(testutil::waitUntil([&] { return !requestsUnder(materialPath("/collect/")).empty(); }));
    testutil::drainEvents();
    EXPECT_FALSE(done);
    EXPECT_FALSE(home->mostLikedList.value()[0].isCollected());
}

TEST_F(HomeControllerTest, TheCloudSpaceEventClearsTheMarkInEveryRow) {
    load();
    Shared s = sharedMaterial(*home);
    // Sets the mark first, so that the event has something to clear.
    home->handleCurrentCollectStatus(s.id, true);
    ASSERT_TRUE(s.b->value()[s.second].isCollected());
    eventBus().fireNew<UserSpaceDeletedColltectEvent>(s.id);
    ASSERT_TRUE(testutil::waitUntil([&] { return !s.a->value()[s.first].isCollected(); }));
    EXPECT_FALSE(s.b->value()[s.second].isCollected());
}

TEST_F(HomeControllerTest, TheFirstEntryCreatesTheAllMaterialsControllerAndLaterOnesReuseIt) {
    // Nothing is registered until an entry point needs it; the pointer found below is compared
    // with later lookups to prove reuse.
    EXPECT_FALSE(ControllerRegistry::instance().find<MaterialNewAllController>());
    home->materialAllMore();
    EXPECT_EQ(home->tabIndex.value(), 1);
    auto* all = ControllerRegistry::instance().find<MaterialNewAllController>();
    ASSERT_TRUE(all);
    ASSERT_TRUE(testutil::waitUntil([&] { return !all->materialList.value().isEmpty() && !all->isLoading.value(); }));
    ASSERT_TRUE(testutil::waitUntil([&] { return !all->attrTree.value().isEmpty(); }));

    // Back to the first tab, so that the switch made by materialMore can be seen.
    home->tabIndex.set(0);
    home->materialMore(QStringLiteral("2"));
    EXPECT_EQ(ControllerRegistry::instance().find<MaterialNewAllController>(), all);
    EXPECT_EQ(home->tabIndex.value(), 1);
    EXPECT_EQ(all->featuredType.value(), QStringLiteral("2"));

    // This needs the attribute tree awaited above: the click names only style-heart, and its group
    // is expected to open with it. The featured type is still "2" here, so the reset is visible.
    home->attrClick(QStringLiteral("style-heart"));
    EXPECT_EQ(all->selectedAttrs.value().size(), 1);
    EXPECT_EQ(all->expandedAttrIds.value(), QStringList{QStringLiteral("group-style")});
    EXPECT_EQ(all->featuredType.value(), MaterialNewAllController::kNoFeatured) << "a preselection resets the query";

    ASSERT_TRUE(testutil::waitUntil([&] { return !all->isLoading.value(); }));
    home->searchController.set(QStringLiteral("heart"));
    home->search();
    EXPECT_TRUE(home->searchFocused.value());
    EXPECT_EQ(ControllerRegistry::instance().find<MaterialNewAllController>(), all);
    ASSERT_TRUE(testutil::waitUntil([&] {
        const auto lists = requestsUnder(materialPath("/list"));
        // Looks at the latest list request only. count() comes before at(), which would throw for
        // a request without a key.
        return !lists.empty() && lists.back().query.count("key") && lists.back().query.at("key") == "heart";
    }));
}

// The home controller never loads here, so its own rows are empty; the toggle and the event must
// still reach the other controller's list.
TEST_F(HomeControllerTest, AToggleReachesARegisteredAllMaterialsController) {
    home->materialAllMore();
    auto* all = ControllerRegistry::instance().find<MaterialNewAllController>();
    ASSERT_TRUE(testutil::waitUntil([&] { return !all->materialList.value().isEmpty() && !all->isLoading.value(); }));
    const MaterialListRecords record = all->materialList.value()[0];
    int done = 0;
    home->collectMaterial(record, [&] { ++done; });
    ASSERT_TRUE(testutil::waitUntil([&] { return done == 1; }));
    EXPECT_TRUE(all->materialList.value()[0].isCollected());
    eventBus().fireNew<UserSpaceDeletedColltectEvent>(*record.id);
    EXPECT_TRUE(testutil::waitUntil([&] { return !all->materialList.value()[0].isCollected(); }));
}

}  // namespace
