/*
 * Drives the controller behind the full material list against a test server and judges it by the
 * requests that arrive there and by the observable values it exposes. The fixture registers a home
 * controller first; a test then creates the list controller with start(), directly, or through an
 * entry of the home controller. Clicks, scroll bar moves and events change the selection or the
 * page, settle() lets the resulting request finish, and lists() gives the logged list requests to
 * compare. Selections build up within a test, so the order of the steps matters. Canned answers
 * and delays must be added before the step whose request they are meant for.
 */
#include <algorithm>

#include <QScrollBar>

#include "localization/i18n_event.h"
#include "materials_fixture.h"
#include "pages/material/material_new_all_controller.h"

using mfx::MaterialsTest;

namespace {

class AllControllerTest : public MaterialsTest {
protected:
    // The home controller gets its timer source before it is registered, so whoever finds it in
    // the registry already sees the test's timers.
    void SetUp() override {
        MaterialsTest::SetUp();
        home = new MaterialNewController();
        home->timer = timers.source();
        ControllerRegistry::instance().put<MaterialNewController>(home);
    }
    // The list controller was built with a pointer to the home controller, so it is closed first,
    // while that one still exists. It is null when a test ends before creating it. The base
    // fixture goes last because both controllers work on what it set up.
    void TearDown() override {
        if (all) all->onClose();
        home->onClose();
        delete home;
        MaterialsTest::TearDown();
    }
    // Starts the controller and waits for its filters and first page.
    void start() {
        all = ControllerRegistry::instance().putFirst<MaterialNewAllController>(new MaterialNewAllController(home));
        settle();
        ASSERT_FALSE(all->attrTree.value().isEmpty());
    }
    // Both conditions are needed: before the first request isLoading may be false simply because
    // nothing has begun, and the design types show that the filters have come. Once they are
    // there, later calls rest on isLoading alone, so an action has to raise it before it returns.
    // An assertion failing in here ends this helper, not the calling test.
    void settle() {
        ASSERT_TRUE(testutil::waitUntil([&] { return !all->isLoading.value() && !all->designTypeOptions.value().isEmpty(); }));
        testutil::drainEvents();
    }
    std::vector<devcloud::Request> lists() const { return requestsUnder(materialPath("/list")); }
    // Needs at least one logged list request, since back() on an empty vector is undefined.
    devcloud::Request lastList() const { return lists().back(); }
    static bool has(const devcloud::Request& r, const char* key) { return r.query.count(key) > 0; }
    // An unknown key gives an empty DesignType, not a failure, so a wrong key shows up only in the
    // query that follows.
    DesignType designOption(const QString& key) const {
        for (const DesignType& d : all->designTypeOptions.value())
            if (d.dictKey == key) return d;
        return {};
    }
    // Looks at the children alone, so the id of a group is never found, and a group without
    // children is passed over. An unknown id gives an empty Attr.
    Attr child(const QString& id) const {
        for (const Attr& g : all->attrTree.value())
            if (g.children)
                for (const Attr& c : *g.children)
                    if (c.id == id) return c;
        return {};
    }

    MaterialNewController* home = nullptr;
    MaterialNewAllController* all = nullptr;
    mfx::ManualTimers timers;
};

// The cases run on one controller and each starts from what the one before left behind, so they
// can't be reordered or removed singly. Clicking 0, 1, 0, 1 gives free, both, premium and none.
TEST_F(AllControllerTest, TheQuerySendsWhatIsChosenInItsOrder) {
    start();
    struct Case {
        const char* what;
        std::function<void()> act;
        std::string queryText;  // "" when no request is expected
    };
    // With both prices chosen isFree is left out, exactly as with none, because the two together
    // exclude nothing. A bare "key" at the end stands for an empty search text. The comparison
    // covers the whole text, so the order of the parameters counts too.
    const Case cases[] = {
        {"FREE alone", [&] { all->payClick(0); }, "current=1&size=35&sort=create&isFree=1&key"},
        {"FREE and PREMIUM", [&] { all->payClick(1); }, "current=1&size=35&sort=create&key"},
        {"PREMIUM alone", [&] { all->payClick(0); }, "current=1&size=35&sort=create&isFree=0&key"},
        {"none", [&] { all->payClick(1); }, "current=1&size=35&sort=create&key"},
        {"featured 2", [&] { all->featuredClick(QStringLiteral("2")); }, "current=1&size=35&sort=create&recommendType=2&key"},
        {"featured 2 again", [&] { all->featuredClick(QStringLiteral("2")); }, "current=1&size=35&sort=create&key"},
        {"design types in the order chosen",
         [&] {
             all->designClick(designOption(QStringLiteral("4")));
             // The first choice is allowed to finish, so the last logged request is the one with
             // both ids. They come out as 4,1, in click order and not sorted.
             settle();
             all->designClick(designOption(QStringLiteral("1")));
         },
         "current=1&size=35&sort=create&designType=4,1&key"},
        {"attributes in the order chosen",
         [&] {
             all->attrClick(child(QStringLiteral("style-star")));
             settle();
             all->attrClick(child(QStringLiteral("occasion-holiday")));
         },
         "current=1&size=35&sort=create&designType=4,1&attrIds=style-star,occasion-holiday&key"},
        {"sort 1", [&] { all->dropDownClick(QStringLiteral("MOST_LIKED")); },
         "current=1&size=35&sort=collection&designType=4,1&attrIds=style-star,occasion-holiday&key"},
        {"the shown sort again", [&] { all->dropDownClick(QStringLiteral("MOST_LIKED")); }, ""},
        {"the search text", [&] {
             // The reset drops the design types and attributes but not the sort, which is why the
             // expected text still has sort=collection.
             all->queryReset();
             home->searchController.set(QStringLiteral("star"));
             all->searchClick();
         },
         "current=1&size=35&sort=collection&key=star"},
    };
    EXPECT_EQ(lastList().queryText, "current=1&size=35&sort=create&key") << "the first page";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = lists().size();
        c.act();
        settle();
        // An empty text means that the action must send nothing, so just the request count is
        // compared.
        if (c.queryText.empty()) {
            EXPECT_EQ(lists().size(), before);
            continue;
        }
        // More than one new request is allowed, since some cases click twice; the last one must
        // carry the full selection.
        ASSERT_GT(lists().size(), before);
        EXPECT_EQ(lastList().queryText, c.queryText);
    }
}

// With 80 records in pages of 35 the list grows from 35 to 70 and then to 80, where the last page
// brings only 10.
TEST_F(AllControllerTest, ScrollingToTheEndPagesOnceWhileARequestIsOpen) {
    start();
    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 1000);
    all->setGridScrollBar(&bar);
    ASSERT_EQ(all->materialList.value().size(), 35);
    ASSERT_EQ(all->total.value(), 80);
    // The canned answer has no status or body of its own and merely holds the regular one back,
    // which leaves time to reach the end again while the request is open.
    server->addFault({"GET", materialPath("/list"), 0, "", 400});
    bar.setValue(1000);
    // A scroll bar signals only real changes of its value, so it must leave the end before it can
    // arrive there a second time.
    bar.setValue(999);
    bar.setValue(1000);
    ASSERT_TRUE(testutil::waitUntil([&] { return all->materialList.value().size() == 70; }));
    settle();
    EXPECT_EQ(lastList().query.at("current"), "2");
    EXPECT_EQ(lists().size(), 2u) << "one further page while the request was open";
    bar.setValue(0);
    bar.setValue(1000);
    ASSERT_TRUE(testutil::waitUntil([&] { return all->materialList.value().size() == 80; }));
    settle();
    const size_t sent = lists().size();
    bar.setValue(0);
    bar.setValue(1000);
    testutil::drainEvents();
    EXPECT_EQ(lists().size(), sent) << "as many records as the total: nothing more";
    // The bar is local to the test, so the controller has to let go of it before it is destroyed.
    all->setGridScrollBar(nullptr);
}

// The request counts tell the story: after the refusal another arrival at the end adds none, the
// price click adds one for page one, and the next arrival adds one more.
TEST_F(AllControllerTest, ARefusedPageStopsPagingUntilTheNextSelectionChange) {
    start();
    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 1000);
    all->setGridScrollBar(&bar);
    // The refusal is in the body: the HTTP status is 200 and the code inside is "500". The
    // controller must therefore read the code and can't rely on the transport status.
    server->addFault({"GET", materialPath("/list"), 200, R"({"code":"500","msg":"busy"})"});
    bar.setValue(1000);
    settle();
    const size_t sent = lists().size();
    bar.setValue(0);
    bar.setValue(1000);
    testutil::drainEvents();
    EXPECT_EQ(lists().size(), sent);
    all->payClick(0);
    settle();
    EXPECT_EQ(lists().size(), sent + 1);
    bar.setValue(0);
    bar.setValue(1000);
    settle();
    EXPECT_EQ(lists().size(), sent + 2) << "paging works again after the change";
    all->setGridScrollBar(nullptr);
}

TEST_F(AllControllerTest, APreselectionOpensOnlyItsGroupAndIgnoresGroupIds) {
    start();
    all->filterToggle(MaterialNewAllController::kDesignSection);
    all->payClick(0);
    settle();
    const size_t sent = lists().size();
    // No request is expected here, so the events are merely drained before counting. The price
    // chosen above must survive, which shows that the reset does not run for an id that matches no
    // child.
    all->attrIdInit(QStringLiteral("group-occasion"));
    testutil::drainEvents();
    EXPECT_EQ(lists().size(), sent) << "a group id changes nothing";
    EXPECT_EQ(all->selectedPrices.value(), QList<int>{0});

    all->attrIdInit(QStringLiteral("occasion-wedding"));
    settle();
    // Resetting the query and selecting the attribute must share one request; a separate one for
    // each would give sent + 2.
    EXPECT_EQ(lists().size(), sent + 1);
    EXPECT_TRUE(all->selectedPrices.value().isEmpty()) << "the query is reset";
    EXPECT_EQ(all->expandedSections.value(), (QStringList{QStringLiteral("design"), QStringLiteral("attr")}));
    EXPECT_EQ(all->expandedAttrIds.value(), QStringList{QStringLiteral("group-occasion")});
    EXPECT_EQ(lastList().query.at("attrIds"), "occasion-wedding");
    EXPECT_EQ(lastList().query.at("current"), "1");
}

// The filter answer is held back, so the id can't yet be looked up in the attribute tree. It has
// to be kept until the tree arrives, and no list request may go out before that, or an unfiltered
// first page would be loaded as well.
TEST_F(AllControllerTest, APreselectionBeforeTheFiltersIsAppliedWhenTheyArrive) {
    server->addFault({"GET", materialPath("/filter/list"), 0, "", 300});
    all = ControllerRegistry::instance().putFirst<MaterialNewAllController>(new MaterialNewAllController(home));
    all->attrIdInit(QStringLiteral("style-heart"));
    EXPECT_TRUE(lists().empty());
    settle();
    ASSERT_EQ(lists().size(), 1u) << "one first page, with the preselection";
    EXPECT_EQ(lastList().query.at("attrIds"), "style-heart");
}

TEST_F(AllControllerTest, AnEntryThatCreatesTheControllerAsksForOneFirstPage) {
    server->addFault({"GET", materialPath("/filter/list"), 0, "", 300});
    home->materialMore(QStringLiteral("3"));
    // The home controller has created this one, so it is fetched from the registry. Storing it in
    // the member also lets TearDown close it.
    all = ControllerRegistry::instance().find<MaterialNewAllController>();
    ASSERT_TRUE(all);
    ASSERT_TRUE(testutil::waitUntil([&] { return !all->designTypeOptions.value().isEmpty(); }));
    settle();
    // Further rounds of the event loop give a surplus second request the chance to appear before
    // the count is taken.
    for (int i = 0; i < 3; ++i) testutil::drainEvents();
    ASSERT_EQ(lists().size(), 1u);
    EXPECT_EQ(lastList().query.at("recommendType"), "3");
    EXPECT_EQ(all->materialList.value().size(), all->total.value());
}

// The older query is answered after the newer one. Its reply must neither replace the list nor
// touch the loading flag, which belongs to the newer query.
TEST_F(AllControllerTest, AChangeDuringADelayedRequestShowsOnlyTheNewQuery) {
    start();
    server->addFault({"GET", materialPath("/list"), 0, "", 500});
    all->payClick(1);  // PREMIUM: delayed
    EXPECT_TRUE(all->isLoading.value());
    all->payClick(1);  // back to everything, sent at once
    EXPECT_TRUE(all->isLoading.value());
    // The server logs a request when it has answered it: on a loaded machine the delayed premium
    // query may still come before the new one.
    ASSERT_TRUE(testutil::waitUntil([&] {
        const std::vector<devcloud::Request> l = lists();
        // The first entry is the page loaded by start(), which has no isFree either; counting it
        // would end the wait at once.
        return std::any_of(l.begin() + 1, l.end(), [](const devcloud::Request& r) { return !has(r, "isFree"); });
    })) << "the new query is sent at once";
    ASSERT_TRUE(testutil::waitUntil([&] { return !all->isLoading.value(); }));
    // The delayed reply arrives later and is dropped; a later answer makes sure it has come.
    ASSERT_TRUE(testutil::waitUntil([&] { return lists().size() == 3u; }));
    bool filtersBack = false;
    all->getMaterialFilters([&] { filtersBack = true; });
    ASSERT_TRUE(testutil::waitUntil([&] { return filtersBack; }));
    for (int i = 0; i < 5; ++i) testutil::drainEvents();
    // 80 is the unfiltered total. As 60 of these are free, a premium reply let through would leave
    // at most 20.
    EXPECT_EQ(all->materialList.value().size(), 35);
    EXPECT_EQ(all->total.value(), 80);
    EXPECT_FALSE(all->isLoading.value());
}

// The design type and the attribute share the id "x" on purpose, so deleting by id has to choose
// between them. The attribute is selected first, so the tag order can't simply be the click order.
TEST_F(AllControllerTest, TagsDeleteByIdPreferringDesignTypesAndClearAllKeepsTheSort) {
    start();
    DesignType d;
    d.dictKey = QStringLiteral("x");
    d.dictValue = QStringLiteral("Shared");
    Attr a;
    a.id = QStringLiteral("x");
    a.title = QStringLiteral("Shared attr");
    all->attrClick(a);
    settle();
    all->designClick(d);
    settle();
    ASSERT_EQ(all->filterTags().size(), 2);
    EXPECT_EQ(all->filterTags()[0].source, QStringLiteral("design")) << "design types come first";
    // Widths are kept by title: 80 + 100 = 180, and the later 120 for the same title is ignored.
    // Deleting the design tag by its id must also find its title's width, which leaves 100.
    all->handleSelectedTagsW(QStringLiteral("Shared"), 80);
    all->handleSelectedTagsW(QStringLiteral("Shared attr"), 100);
    all->handleSelectedTagsW(QStringLiteral("Shared attr"), 120);
    EXPECT_EQ(all->currentSelectedTagsW(), 180) << "the first width of a title is kept";
    all->filterTagDelete(QStringLiteral("x"));
    settle();
    EXPECT_TRUE(all->selectedDesignTypes.value().isEmpty());
    EXPECT_EQ(all->selectedAttrs.value().size(), 1);
    EXPECT_EQ(all->currentSelectedTagsW(), 100) << "the removed tag's width goes";
    // An id that no tag has must be tolerated.
    all->filterTagDelete(QStringLiteral("nothing"));

    all->dropDownClick(QStringLiteral("MOST_LIKED"));
    settle();
    all->payClick(0);
    settle();
    all->queryReset();
    all->getMaterialList();
    settle();
    EXPECT_TRUE(all->filterTags().isEmpty());
    EXPECT_TRUE(all->tagWidths.value().isEmpty());
    EXPECT_TRUE(all->selectedPrices.value().isEmpty());
    EXPECT_EQ(all->sortIndex.value(), 1);
    EXPECT_EQ(lastList().queryText, "current=1&size=35&sort=collection&key");
}

TEST_F(AllControllerTest, ALanguageChangeReloadsFiltersAndPageOneKeepingTheSelections) {
    start();
    all->payClick(0);
    settle();
    const size_t filters = requestsUnder(materialPath("/filter/list")).size();
    const size_t sent = lists().size();
    eventBus().fire(std::make_shared<LocaleChangeEvent>(Locale{QStringLiteral("de"), QStringLiteral("CH")}));
    // The wait is for the new list request and not just for settle(), which could return before
    // the reload has begun and see the old idle state.
    ASSERT_TRUE(testutil::waitUntil([&] { return lists().size() == sent + 1; }));
    settle();
    EXPECT_EQ(requestsUnder(materialPath("/filter/list")).size(), filters + 1);
    EXPECT_EQ(lastList().query.at("current"), "1");
    EXPECT_EQ(lastList().query.at("isFree"), "1");
    // The total of 60 instead of 80 shows that the price selection was applied to the reloaded
    // page and not merely kept in the controller.
    EXPECT_EQ(all->total.value(), 60) << "the free ones";
    EXPECT_EQ(all->materialList.value().size(), 35);
}

// One material appears in two lists held by different controllers. The home rows are loaded first
// to supply an id, which must then be found on the first page of the grid.
TEST_F(AllControllerTest, AFavouriteToggleMarksTheGridAndTheHomeRows) {
    home->onInit();
    ASSERT_TRUE(testutil::waitUntil([&] { return !home->mostLikedList.value().isEmpty(); }));
    start();
    const QString id = home->mostLikedList.value()[0].id.value_or(QString());
    qsizetype at = -1;
    for (qsizetype i = 0; i < all->materialList.value().size(); ++i)
        if (all->materialList.value()[i].id == id) at = i;
    ASSERT_GE(at, 0);
    int done = 0;
    all->collectMaterial(all->materialList.value()[at], [&] { ++done; });
    ASSERT_TRUE(testutil::waitUntil([&] { return done == 1; }));
    // Both lists are read anew after the callback, so the test holds whether the entries were
    // changed in place or the lists replaced.
    EXPECT_TRUE(all->materialList.value()[at].isCollected());
    EXPECT_TRUE(home->mostLikedList.value()[0].isCollected());
}

}  // namespace
