/*
 * Runs the material pages as real widgets at a chosen window width, then clicks, types and reads
 * pixels to check what a user would see. openHome() and openAll() build a page and wait for its
 * data; click() then drains the event queue after each press, so that queued rebuilds are done
 * before the next check. Because rebuilds replace child widgets, tests look children up again
 * after a change instead of keeping pointers. The last group builds rows and cards alone from
 * made-up records, without server data.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <cmath>

#include "foundation/utils/public_util.h"
#include "localization/locale_manager.h"
#include "localization/string_ext.h"
#include "materials_fixture.h"
#include "pages/device/connect/tutorial_carousel.h"
#include "pages/material/material_find_item.h"
#include "pages/material/material_join_draw_success.h"
#include "pages/material/material_new_all_controller.h"
#include "pages/material/material_new_all_widget.h"
#include "pages/material/material_new_widget.h"
#include "platform/screen_util.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/dropdown/custom_dropdown_menu.h"

using mfx::MaterialsTest;

namespace {

// The contrast ratio of two colours by their relative luminance (as the web's accessibility rules
// measure it): 1 for equal colours, 21 for black on white.
double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        // Undoes the sRGB curve: dark values lie on a straight segment, the others on a power
        // curve. Luminance has to be summed from linear values.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    // Sorting the two makes the order of the arguments irrelevant, and the 0.05 keeps the divisor
    // above zero for black. White on black gives 1.05 / 0.05 = 21.
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Pages at a set window width: ScreenUtil and the widget follow it.
class PagesTest : public MaterialsTest {
protected:
    // Fonts are registered before any page is built, since the icons are font glyphs. The launcher
    // is replaced so that a clicked link is recorded instead of opened; returning true reports
    // success to the caller.
    void SetUp() override {
        MaterialsTest::SetUp();
        AppFonts::registerApplicationFonts();
        home = new MaterialNewController();
        home->timer = timers.source();
        home->detailOpener = [this](const QString& id, MaterialGoDesign) { homeDetails << id; };
        PublicUtil::setLauncher([this](const QUrl& u) {
            launched << u.toString();
            return true;
        });
    }
    // The pages go before the controllers they display; deleting a page that was never opened is a
    // harmless null delete. The launcher and the screen size are global and are put back for the
    // tests that follow, the launcher also because its lambda points at this fixture.
    void TearDown() override {
        delete page;
        delete allPage;
        if (auto* all = ControllerRegistry::instance().find<MaterialNewAllController>()) all->onClose();
        home->onClose();
        delete home;
        PublicUtil::setLauncher({});
        ScreenUtil::instance().setScreenSize(QSize(1920, 1080));
        MaterialsTest::TearDown();
    }
    // Changes only the size that ScreenUtil reports. A widget that already exists has to be
    // resized as well.
    void setWidth(int w) { ScreenUtil::instance().setScreenSize(QSize(w, 1080)); }
    // The home page, its five answers in and settled.
    void openHome(int w = 1920) {
        setWidth(w);
        // The page is built before onInit, so the lists reach it through change signals, as they
        // would in the running program.
        page = new MaterialNewWidget(home);
        page->resize(w, 1080);
        home->onInit();
        ASSERT_TRUE(testutil::waitUntil([&] { return timers.pending(MaterialNewController::kLoadSettleMs) == 1; }));
        // Ends the loading state before the page is first shown, so tests that use this helper
        // start without skeletons.
        timers.fire(MaterialNewController::kLoadSettleMs);
        page->show();
        testutil::drainEvents();
    }
    // The all-materials page alone, its first page in.
    void openAll(int w = 1920) {
        setWidth(w);
        // The widget is built without arguments, so the home controller is put in the registry
        // before it.
        ControllerRegistry::instance().put<MaterialNewController>(home);
        allPage = new MaterialNewAllWidget();
        allPage->resize(w, 1080);
        allPage->show();
        all = allPage->controller();
        // Waits for both the list and the attribute tree, because the filter panel needs the tree
        // for its groups.
        ASSERT_TRUE(testutil::waitUntil([&] { return !all->isLoading.value() && !all->attrTree.value().isEmpty(); }));
        testutil::drainEvents();
    }
    // Searches the whole subtree by object name and returns null if there is no match; several
    // tests use that null to check that a row is gone.
    template <class T = QWidget>
    T* child(QWidget* root, const QString& name) {
        return root->findChild<T*>(name);
    }
    // Clicks and lets the queued rebuilds run.
    static void click(QWidget* w, QPoint at = {}) {
        ASSERT_TRUE(w);
        // A default QPoint is null and means the centre of the widget. (0, 0) is null as well, so
        // that corner cannot be clicked through this helper.
        QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
        testutil::drainEvents();
    }

    MaterialNewController* home = nullptr;
    MaterialNewWidget* page = nullptr;
    MaterialNewAllWidget* allPage = nullptr;
    // Borrowed from allPage. TearDown finds the controller through the registry and closes it
    // after the page has been deleted.
    MaterialNewAllController* all = nullptr;
    // Only the home controller runs on these; the all-materials controller keeps its own timer, so
    // tests wait for its loading flag.
    mfx::ManualTimers timers;
    QStringList homeDetails;
    QStringList launched;
};

// --- the all-materials page ---------------------------------------------------------------------

TEST_F(PagesTest, ColumnsFollowTheWindowWidthAndTheToggle) {
    openAll(1280);
    struct Case {
        int w, more, fewer;
    };
    // The widths sit on both sides of the steps at 960, 1200 and 1440: 959 still gives three
    // columns and 960 gives four.
    const Case cases[] = {{959, 3, 2}, {960, 4, 3}, {1199, 4, 3}, {1200, 5, 4}, {1439, 5, 4}, {1440, 7, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        // Both sizes change together, since the column count comes from the window width and the
        // layout from the widget.
        setWidth(c.w);
        allPage->resize(c.w, 900);
        testutil::drainEvents();
        EXPECT_EQ(allPage->columnCount(), all->moreColumns.value() ? c.more : c.fewer);
        // The grid gets what the filter panel and margins leave: 1038 of 1280.
        EXPECT_EQ(allPage->gridWidth(), c.w - 242);
        EXPECT_EQ(allPage->columnToggle()->text(), IconFont::glyph(IconFont::gridMoreColumns));
        click(allPage->columnToggle());
        EXPECT_EQ(allPage->columnCount(), c.fewer);
        EXPECT_EQ(allPage->grid()->columns(), c.fewer);
        EXPECT_EQ(allPage->columnToggle()->text(), IconFont::glyph(IconFont::gridFewerColumns));
        // Toggles back, so that each width starts with the larger column count and its glyph.
        click(allPage->columnToggle());
        EXPECT_EQ(allPage->columnCount(), c.more);
    }
}

TEST_F(PagesTest, OnlyTheCardsInViewAreWidgets) {
    openAll(1920);
    // The first page holds 35 records, but fewer cards than that may exist as widgets.
    ASSERT_EQ(all->materialList.value().size(), 35);
    const auto& cards = allPage->grid()->cards();
    EXPECT_FALSE(cards.isEmpty());
    EXPECT_LT(cards.size(), 35);
    const QSizeF cell = allPage->grid()->cellSize();
    EXPECT_NEAR(cell.width() / cell.height(), MaterialGrid::kRatio, 0.01);
}

TEST_F(PagesTest, WideTagsShowTheRightArrowAtOnceAndTheArrowsScroll) {
    openAll(1280);
    // Every attribute: the strip is far wider than 1280 - 374.
    for (const Attr& g : all->attrTree.value())
        if (g.children)
            for (const Attr& c : *g.children) {
                all->attrClick(c);
                // Each click starts a query; waiting for it keeps the next click from meeting an
                // open request.
                ASSERT_TRUE(testutil::waitUntil([&] { return !all->isLoading.value(); }));
            }
    testutil::drainEvents();
    MaterialTopTag* strip = allPage->topTag();
    // The strip has 1280 - 374 = 906 pixels, and the tags together must need more for the right
    // arrow to appear.
    EXPECT_GT(all->currentSelectedTagsW(), 1280 - 374);
    EXPECT_FALSE(strip->rightArrow()->isHidden());
    EXPECT_FALSE(strip->rightMask()->isHidden());
    EXPECT_TRUE(strip->leftArrow()->isHidden());

    QScrollBar* bar = strip->scroll()->horizontalScrollBar();
    // An arrow scrolls by 50, so a range above 60 leaves room for one full step that is not cut
    // short by the end.
    ASSERT_GT(bar->maximum(), 60);
    click(strip->rightArrow());
    // The scroll takes time, so the bar is polled until it arrives. The left arrow belongs to any
    // position past 0.
    ASSERT_TRUE(testutil::waitUntil([&] { return bar->value() == 50; }));
    EXPECT_TRUE(all->showLeftArrow.value());
    EXPECT_FALSE(strip->leftArrow()->isHidden());
    click(strip->leftArrow());
    ASSERT_TRUE(testutil::waitUntil([&] { return bar->value() == 0; }));
    EXPECT_FALSE(all->showLeftArrow.value());

    // A tag's close glyph removes its filter.
    const int before = int(all->selectedAttrs.value().size());
    MaterialFilterTag* first = strip->tags().first();
    click(first, first->closeRect().center());
    ASSERT_TRUE(testutil::waitUntil([&] { return all->selectedAttrs.value().size() == before - 1; }));
}

TEST_F(PagesTest, TickedRowsAndTheFeaturedHighlight) {
    openAll();
    QWidget* panel = allPage->filterPanel();
    // The rows publish their leading icon's code as a dynamic property, which lets the test read
    // it without drawing. The row is looked up on each call because a click may have rebuilt the
    // panel.
    auto lead = [&](const QString& name) { return child(panel, name)->property("lead").toInt(); };
    EXPECT_EQ(lead(QStringLiteral("price0")), int(IconFont::uncheckedBox));
    click(child(panel, QStringLiteral("price0")));
    EXPECT_EQ(lead(QStringLiteral("price0")), int(IconFont::checkedBox));
    // The tick is teal on screen.
    QWidget* row = child(panel, QStringLiteral("price0"));
    const QImage shot = row->grab().toImage();
    bool teal = false;
    // Scans the 16 columns that hold the box for one pixel of the exact colour; blended edge
    // pixels do not match, so at least one must be fully covered.
    for (int x = 16; x < 32 && !teal; ++x)
        for (int y = 0; y < shot.height() && !teal; ++y) teal = shot.pixelColor(x, y) == QColor::fromRgba(0xFF1ECAD3);
    EXPECT_TRUE(teal);

    click(child(panel, QStringLiteral("featured_2")));
    EXPECT_TRUE(child(panel, QStringLiteral("featured_2"))->property("chosen").toBool());
    // A second click on the chosen row takes the choice back and leaves no featured type.
    click(child(panel, QStringLiteral("featured_2")));
    EXPECT_FALSE(child(panel, QStringLiteral("featured_2"))->property("chosen").toBool());
    EXPECT_EQ(all->featuredType.value(), MaterialNewAllController::kNoFeatured);

    // Sections and groups open and close.
    click(child(panel, QStringLiteral("designHeader")));
    EXPECT_FALSE(child(panel, QStringLiteral("design_1")));
    // Attribute rows exist only while their group is open, so this click has to come before the
    // lookup of style-star.
    click(child(panel, QStringLiteral("group_group-style")));
    ASSERT_TRUE(child(panel, QStringLiteral("attr_style-star")));
    EXPECT_EQ(child(panel, QStringLiteral("group_group-style"))->property("trail").toInt(), int(IconFont::dropArrowOpen));
}

TEST_F(PagesTest, TheLoadingAnimationAndTheEmptyPlaceholder) {
    // Slows the list reply so that the loading state can be caught. openAll() cannot be used here,
    // because it returns only after loading has ended.
    server->addFault({"GET", materialPath("/list"), 0, "", 300});
    setWidth(1920);
    ControllerRegistry::instance().put<MaterialNewController>(home);
    allPage = new MaterialNewAllWidget();
    allPage->resize(1920, 1080);
    allPage->show();
    all = allPage->controller();
    ASSERT_TRUE(testutil::waitUntil([&] { return all->isLoading.value(); }));
    EXPECT_TRUE(allPage->loadingView()->isVisible()) << "the first page loads";
    ASSERT_TRUE(testutil::waitUntil([&] { return !all->isLoading.value(); }));
    EXPECT_FALSE(allPage->loadingView()->isVisible());
    EXPECT_TRUE(allPage->grid()->isVisible());

    server->addFault({"GET", materialPath("/list"), 0, "", 300});
    all->payClick(1);
    // Checked without a wait: the animation must be up as soon as the query changes.
    EXPECT_TRUE(allPage->loadingView()->isVisible()) << "a query change with a request open";
    home->searchController.set(QStringLiteral("no such design"));
    all->searchClick();
    EXPECT_TRUE(allPage->loadingView()->isVisible());
    // The search was sent while the price query was still open. What is left at the end must be
    // the search's empty result, not the other query's cards.
    ASSERT_TRUE(testutil::waitUntil([&] { return !all->isLoading.value(); }));
    EXPECT_FALSE(allPage->loadingView()->isVisible());
    EXPECT_TRUE(allPage->emptyView()->isVisible());
    EXPECT_FALSE(allPage->grid()->isVisible());
}

TEST_F(PagesTest, TwoClicksAQuarterSecondApartOpenTheDetailWithoutASecondSelect) {
    openAll();
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1760000000000LL);
    // The page has its own clock and opener, separate from those of the home controller.
    allPage->clock = [&] { return now; };
    QStringList opened;
    allPage->detailOpener = [&](const QString& id, MaterialGoDesign) { opened << id; };
    // value(1) gives null instead of failing when there are fewer than two cards, and the
    // assertion below reports that.
    MaterialScrollItem* card = allPage->grid()->cards().value(1);
    ASSERT_TRUE(card);
    const QString id = card->record().id.value_or(QString());
    int selects = 0;
    QObject::connect(&all->selectedId, &RxBase::changed, [&] { ++selects; });
    click(card, QPoint(card->width() / 2, card->height() - 5));
    EXPECT_EQ(all->selectedId.value(), id);
    // 250 ms is inside the 300 ms limit, so the second click opens the detail and the change count
    // stays at 1.
    now = now.addMSecs(250);
    click(card, QPoint(card->width() / 2, card->height() - 5));
    EXPECT_EQ(opened, QStringList{id});
    EXPECT_EQ(selects, 1);
}

TEST_F(PagesTest, TheSortDropDownAsksForTheOtherOrder) {
    openAll();
    auto* sort = static_cast<GenericDropdownMenu<QString>*>(allPage->sortDropdown());
    ASSERT_EQ(sort->items().size(), 2u);
    // Emits the menu's signal directly, with the index of the second entry, so no popup has to be
    // opened.
    emit sort->picked(1);
    ASSERT_TRUE(testutil::waitUntil([&] { return !all->isLoading.value() && all->sortIndex.value() == 1; }));
    EXPECT_EQ(requestsUnder(materialPath("/list")).back().query.at("sort"), "collection");
    // The label shows the total the server reports, 80, not the 35 records loaded so far.
    EXPECT_TRUE(allPage->totalLabel()->text().startsWith(QStringLiteral("80 ")));
}

// --- the home page ------------------------------------------------------------------------------

TEST_F(PagesTest, TabsBannersAndTheSearch) {
    openHome();
    // The baseline for counting reloads: each load of the home page asks for the banners once.
    const size_t loads = requestsUnder(materialPath("/theme/banner-list")).size();
    click(page->tab(0));
    testutil::drainEvents();
    EXPECT_EQ(requestsUnder(materialPath("/theme/banner-list")).size(), loads) << "the selected tab sends nothing";

    click(page->tab(1));
    EXPECT_EQ(home->tabIndex.value(), 1);
    ASSERT_TRUE(page->allPage());
    // The reload's answer rebuilds the carousel: take it only after that.
    int bannerAnswers = 0;
    QObject::connect(&home->bannerList, &RxBase::changed, page, [&] { ++bannerAnswers; });
    // Going back to the first tab removes the all-materials page and reloads the lists, whereas
    // clicking the tab that is already selected did neither.
    click(page->tab(0));
    EXPECT_FALSE(page->allPage());
    ASSERT_TRUE(testutil::waitUntil([&] { return requestsUnder(materialPath("/theme/banner-list")).size() == loads + 1; }));
    ASSERT_TRUE(testutil::waitUntil([&] { return bannerAnswers == 1; }));
    EXPECT_FALSE(page->skeleton()->isVisible()) << "a reload shows no skeletons";

    // The first banner has a link: the launcher gets it and the page stays.
    TutorialCarousel* carousel = page->carousel();
    ASSERT_TRUE(carousel);
    // One banner takes 83.125 % of the band, so its neighbours show at the sides: 1596 pixels for
    // a width of 1920.
    EXPECT_EQ(carousel->pageWidth(), qRound(carousel->width() * 0.83125));
    EXPECT_GE(carousel->width(), 1880) << "as wide as the window, less the page's scroll bar";
    click(carousel);
    EXPECT_EQ(launched, QStringList{QStringLiteral("https://www.penwick.example/blog/spring")});
    EXPECT_EQ(home->tabIndex.value(), 0);
    // The second has none: the all-materials page filtered by its first attribute.
    click(page->bannerArrow(true));
    // The page number is read only after the slide has come to rest, and so is the click that
    // follows.
    ASSERT_TRUE(testutil::waitUntil([&] { return carousel->animation()->state() == QAbstractAnimation::Stopped; }));
    EXPECT_EQ(carousel->page(), 1);
    click(carousel);
    EXPECT_EQ(home->tabIndex.value(), 1);
    auto* all = ControllerRegistry::instance().find<MaterialNewAllController>();
    ASSERT_TRUE(all);
    // The attribute is preselected after the new page has its data, so the test waits for the
    // selection as well as for the end of loading.
    ASSERT_TRUE(testutil::waitUntil([&] { return !all->selectedAttrs.value().isEmpty() && !all->isLoading.value(); }));
    EXPECT_EQ(all->selectedAttrs.value()[0].id, QStringLiteral("style-heart"));

    // Enter in the search field.
    page->searchField()->setFocus();
    QTest::keyClicks(page->searchField(), QStringLiteral("star"));
    QTest::keyClick(page->searchField(), Qt::Key_Return);
    // Only the latest request counts, since earlier list requests carry no key or another one.
    ASSERT_TRUE(testutil::waitUntil([&] { return requestsUnder(materialPath("/list")).back().query.count("key") &&
                                                  requestsUnder(materialPath("/list")).back().query.at("key") == "star"; }));
    EXPECT_EQ(home->tabIndex.value(), 1);
}

TEST_F(PagesTest, AFileLinkOpensNothingAndNoBannersLeaveAnEmptyBand) {
    openHome(1280);
    MaterialBannerData b;
    // A link the page refuses to launch must not be treated as a missing link either: the tab
    // stays 0 instead of switching to the filtered page.
    b.link = QStringLiteral("file:///etc/passwd");
    b.picPath = QString();
    home->bannerList.set({b});
    testutil::drainEvents();
    click(page->carousel());
    EXPECT_TRUE(launched.isEmpty());
    EXPECT_EQ(home->tabIndex.value(), 0);

    home->bannerList.set({});
    testutil::drainEvents();
    EXPECT_FALSE(page->carousel());
    // The band keeps its height without banners, so the rows below do not jump: 408 * 1280 / 1920
    // = 272.
    EXPECT_EQ(page->bannerBand()->height(), qRound(408 * 1280 / 1920.0));
}

TEST_F(PagesTest, ThemesRowsAndTheNotice) {
    openHome();
    QList<QWidget*> themes = page->themeCards();
    ASSERT_EQ(themes.size(), 4);
    EXPECT_EQ(themes[0]->findChild<QLabel*>(QStringLiteral("themeCount"))->text(), QStringLiteral("14 resource"));
    EXPECT_EQ(themes[2]->findChild<QLabel*>(QStringLiteral("themeCount"))->text(), QStringLiteral("13 resource"));
    // A theme the server sends without a count.
    QList<MaterialSubjectData> uncounted = home->hotSubjectList.value();
    // A missing count is shown as 0 and does not hide the card.
    uncounted[2].mateCount.reset();
    home->hotSubjectList.set(uncounted);
    testutil::drainEvents();
    // Setting the list rebuilds the cards, so the earlier pointers must not be used again.
    themes = page->themeCards();
    ASSERT_EQ(themes.size(), 4);
    EXPECT_EQ(themes[2]->findChild<QLabel*>(QStringLiteral("themeCount"))->text(), QStringLiteral("0 resource"));

    home->popularList.set({});
    testutil::drainEvents();
    MaterialFindItem* row = page->row(2);
    EXPECT_TRUE(row->titleLabel()->text().isEmpty());
    EXPECT_TRUE(row->strip()->cards().isEmpty());
    // The baseline for showing that the link of an empty row sends no request.
    const size_t sent = requestsUnder(materialPath("/list")).size();
    click(row->moreLink());
    testutil::drainEvents();
    EXPECT_EQ(home->tabIndex.value(), 0) << "an empty row's CHECK_MORE does nothing";
    EXPECT_EQ(requestsUnder(materialPath("/list")).size(), sent);
    EXPECT_FALSE(page->row(0)->titleLabel()->text().isEmpty());

    // Raises the flag directly, which shows the notice without adding a material or starting its
    // reset timer.
    home->showJoinSuccess.set(true);
    testutil::drainEvents();
    ASSERT_TRUE(page->notice()->isVisible());
    EXPECT_EQ(page->notice()->y(), 40);
    EXPECT_EQ(page->notice()->x(), (1920 - page->notice()->width()) / 2);
    // Its link reads on the dark box: the ink of "GO_DESIGN" against the box, at least 4.5 : 1.
    const QImage look = page->notice()->grab().toImage();
    const QRect link = page->notice()->link()->geometry();
    // A point near the left edge at half height lies on the plain box, clear of any text.
    const QColor box = look.pixelColor(6, look.height() / 2);
    // Starts at 1, the lowest possible ratio, and keeps the best pixel. Smoothed glyph edges blend
    // into the box and score lower, so the maximum stands for the full ink colour.
    double best = 1;
    for (int y = link.top(); y <= link.bottom(); ++y)
        for (int x = link.left(); x <= link.right(); ++x) best = std::max(best, contrast(look.pixelColor(x, y), box));
    EXPECT_GE(best, 4.5);
}

TEST_F(PagesTest, SkeletonsCoverTheDiscoverPageWhileItLoads) {
    setWidth(1920);
    page = new MaterialNewWidget(home);
    page->resize(1920, 1080);
    // Shown before onInit, unlike in openHome(), because the skeletons have to be there from the
    // first moment until the settle timer fires.
    page->show();
    EXPECT_TRUE(page->skeleton()->isVisible());
    home->onInit();
    ASSERT_TRUE(testutil::waitUntil([&] { return timers.pending(MaterialNewController::kLoadSettleMs) == 1; }));
    timers.fire(MaterialNewController::kLoadSettleMs);
    EXPECT_FALSE(page->skeleton()->isVisible());
}

// --- rows and cards -----------------------------------------------------------------------------

QList<MaterialListRecords> someRecords(int n) {
    QList<MaterialListRecords> list;
    for (int i = 0; i < n; ++i) {
        MaterialListRecords r;
        r.id = QStringLiteral("r%1").arg(i);
        r.isFree = 1;
        list << r;
    }
    return list;
}

TEST_F(PagesTest, StepWidths) {
    // The number of cards one arrow press moves at each window width. RowArrows uses the middle
    // case: five cards at 1280.
    const std::pair<double, int> cases[] = {{1920, 7}, {1280, 5}, {2560, 9}};
    for (const auto& [w, n] : cases) EXPECT_EQ(MaterialFindItem::stepCards(w), n) << w;
}

TEST_F(PagesTest, RowArrows) {
    setWidth(1280);
    MaterialFindItem row;
    row.resize(1280, 400);
    row.setRow(QStringLiteral("Row"), someRecords(30), 0, QString(), false, {});
    row.show();
    testutil::drainEvents();
    EXPECT_TRUE(row.showRightArrow());
    EXPECT_FALSE(row.showLeftArrow());
    row.scrollRightCheck();
    EXPECT_TRUE(row.isAnimating());
    // A press during a running step must not change that step, which the final offset below
    // confirms.
    row.scrollLeftCheck();  // while the step runs: only shows the other arrow
    EXPECT_TRUE(row.showRightArrow());
    ASSERT_TRUE(testutil::waitUntil([&] { return !row.isAnimating(); }));
    // One step is five cards of 230 pixels each, gap included: 1150.
    EXPECT_DOUBLE_EQ(row.strip()->offset(), 5 * 230);
    EXPECT_TRUE(row.showLeftArrow());
    // Far right: the last step stops at the end, the right arrow goes.
    while (row.showRightArrow()) {
        row.scrollRightCheck();
        ASSERT_TRUE(testutil::waitUntil([&] { return !row.isAnimating(); }));
    }
    EXPECT_GE(row.strip()->offset() + 10, row.strip()->maxExtent()) << "the arrow goes within 10 of the end";
    const double atEnd = row.strip()->offset();
    row.scrollRightCheck();
    EXPECT_FALSE(row.isAnimating()) << "within 5 of the end nothing moves";
    EXPECT_DOUBLE_EQ(row.strip()->offset(), atEnd);
    while (row.showLeftArrow()) {
        row.scrollLeftCheck();
        ASSERT_TRUE(testutil::waitUntil([&] { return !row.isAnimating(); }));
    }
    EXPECT_EQ(row.strip()->offset(), 0);
    // 1280 / 230 is about 5.6, so six cards are enough to cover the view.
    EXPECT_LE(row.strip()->cards().size(), 6) << "only the cards in view are widgets";

    // All cards fit: the right arrow stays, a press moves nothing and shows the left.
    row.setRow(QStringLiteral("Row"), someRecords(2), 0, QString(), false, {});
    row.scrollRightCheck();
    EXPECT_FALSE(row.isAnimating());
    EXPECT_TRUE(row.showRightArrow());
    EXPECT_TRUE(row.showLeftArrow());
}

TEST_F(PagesTest, TheAddControlFollowsTheLabelWidth) {
    EXPECT_FALSE(MaterialScrollItem::addIsRound()) << "English: the pill";
    // The locale is global. The German results are stored and English is restored before the
    // checks, so later tests do not run in German.
    LocaleManager::instance().updateLocale(LanguageUtils::getLanguage(QStringLiteral("de")), {}, false);
    const bool germanRound = MaterialScrollItem::addIsRound();
    MaterialScrollItem card(someRecords(1)[0], false, {}, 214);
    card.show();
    QTest::mouseMove(&card, QPoint(100, 100));
    const QRectF add = card.addRect();
    LocaleManager::instance().updateLocale(LanguageUtils::getLanguage(QStringLiteral("en")), {}, false);
    EXPECT_TRUE(germanRound);
    // A round control has equal sides of 28; the longer German label does not fit the pill.
    EXPECT_EQ(add.size(), QSizeF(28, 28));
}

TEST_F(PagesTest, CardsShowTheirRecord) {
    MaterialListRecords fav = someRecords(1)[0];
    fav.isCollection = 1;
    MaterialListRecords plain = someRecords(1)[0];
    plain.isFree = 0;
    // The second argument is the joining state, so b spins from the start and a does not.
    MaterialScrollItem a(fav, false, {}, 214), b(plain, true, {}, 214);
    EXPECT_TRUE(a.starVisible()) << "a favourite shows its star without hover";
    EXPECT_FALSE(b.starVisible());
    EXPECT_FALSE(a.showsPopularIcon());
    EXPECT_TRUE(b.showsPopularIcon());
    EXPECT_EQ(a.priceText(), StringExt::localString(QStringLiteral("FREE")));
    EXPECT_TRUE(b.priceText().isEmpty()) << "no price and not free";
    EXPECT_TRUE(b.isJoining());
    // The missing cover is reported through the event loop, so the queue has to run before the
    // failed state can be read.
    testutil::drainEvents();
    EXPECT_TRUE(a.coverFailed()) << "no cover: the failed picture";
    b.show();
    QTest::mouseMove(&b, QPoint(100, 60));
    EXPECT_TRUE(b.isHovered());
    EXPECT_TRUE(b.starVisible());
    // The star's light circle is drawn on hover.
    const QImage shot = b.grab().toImage();
    // Four pixels in from the left edge at half height: inside the light circle but beside the
    // star's own shape.
    const QPoint well = QPoint(int(b.starRect().left()) + 4, int(b.starRect().center().y()));
    const QColor px = shot.pixelColor(well);
    // Sums the differences of the three channels from EF F3 F5; the margin of 40 allows for
    // blending with the card beneath.
    EXPECT_LT(std::abs(px.red() - 0xEF) + std::abs(px.green() - 0xF3) + std::abs(px.blue() - 0xF5), 40);

    // While any material is added, every card of a row spins.
    setWidth(1920);
    MaterialFindItem row;
    row.resize(1920, 400);
    row.setRow(QStringLiteral("Row"), someRecords(9), 0, QString(), false, {});
    // The flag belongs to the row and is passed on to its cards, whichever material is being
    // added.
    row.setJoining(true);
    for (MaterialScrollItem* card : row.strip()->cards()) EXPECT_TRUE(card->isJoining());
}

}  // namespace
