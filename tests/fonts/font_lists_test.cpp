// The online and favourites lists: download state, favourites, search and the taps that apply.
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "font_fixture.h"
#include "pages/canvas_design/font_display_widget/font_list_cell_widget.h"
#include "pages/canvas_design/font_display_widget/font_picker_controller.h"
#include "pages/canvas_design/font_display_widget/font_picker_view.h"
#include "pages/canvas_design/font_display_widget/lazy_cell_list.h"

using Json = nlohmann::ordered_json;

class FontListsTest : public FontFixture {
public:
    // An online list shown in a window, its catalogue loaded.
    FontPickerView* openOnline() {
        // The window owns the view, so the returned pointer is good until window is reset or
        // another open call replaces it.
        window = std::make_unique<QWidget>();
        window->resize(480, 500);
        auto* view = new FontPickerView(window.get());
        view->resize(480, 500);
        window->show();
        // An EXPECT, because a fatal ASSERT cannot be used in a function that returns a value.
        // After a timeout the view is still returned.
        EXPECT_TRUE(testutil::waitUntil([&] { return view->state() == "list"; }));
        return view;
    }
    FontCollectedWidget* openFavourites() {
        window = std::make_unique<QWidget>();
        window->resize(480, 500);
        auto* view = new FontCollectedWidget(window.get());
        view->resize(480, 500);
        window->show();
        // Favourites may end as a list or as empty, so the wait looks at the controller, which
        // must have stopped loading and hold an answer, and not at one named state.
        EXPECT_TRUE(testutil::waitUntil([&] { return !view->controller()->isLoading && view->controller()->fontList(); }));
        testutil::drainEvents();
        return view;
    }
    // The index counts within the shown, filtered records, so it matches a row of the list just as
    // long as the search does not change. A name not shown gives -1.
    static int indexOf(FontPickerController* c, const QString& name) {
        const auto& shown = c->shown();
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i].fontName == name) return int(i);
        return -1;
    }
    // The cast is unchecked, so it holds just for lists built of FontListCellWidget. A row without
    // a cell gives null, which callers test where the cell may be missing.
    static FontListCellWidget* cell(FontListViewBase* view, int index) {
        return static_cast<FontListCellWidget*>(view->list()->cellAt(index));
    }
    void TearDown() override {
        // Closing a view can send one more catalogue request, so the window goes while the server
        // and the controllers still exist.
        window.reset();
        FontFixture::TearDown();
    }
    std::unique_ptr<QWidget> window;
};

TEST_F(FontListsTest, TappingAFontNotDownloadedSendsNothing) {
    FontPickerView* view = openOnline();
    const auto before = fonts().currentFont;
    // Drops the catalogue request made on opening, so what is left was sent after this point.
    server.clearRequests();
    QTest::mouseClick(cell(view, 0), Qt::LeftButton);
    testutil::drainEvents();
    // Preview pictures may still be arriving; nothing else may be asked for.
    for (const auto& r : server.requests()) EXPECT_EQ(r.path.rfind("/files/fonts/logo/", 0), 0u) << r.path;
    // Compares with the font held before the tap: an ignored tap must leave it in place.
    EXPECT_EQ(fonts().currentFont, before);
}

TEST_F(FontListsTest, ADownloadShowsItsPercentageThenTheCheckMark) {
    // The input is a fraction of one, shown as a percentage with two decimals: 0.425 becomes 42.5
    // and is written 42.50%.
    EXPECT_EQ(FontPickerController::progressText(0.425), "42.50%");
    EXPECT_EQ(FontPickerController::progressText(0), "0.00%");
    FontPickerView* view = openOnline();
    const int i = indexOf(view->controller(), QStringLiteral("Lobster"));
    ASSERT_GE(i, 0);
    // The list builds its cells lazily, so the row is scrolled into view before its cell is asked
    // for.
    view->list()->scrollToRow(i);
    testutil::drainEvents();
    ASSERT_TRUE(cell(view, i));
    EXPECT_EQ(cell(view, i)->statusKind(), "download");
    // Status 0 keeps the normal answer and 600 delays it once, so the progress state lasts long
    // enough for the wait below to catch it.
    server.addFault({"GET", kLobsterPath, 0, "", 600, 1});
    QTest::mouseClick(cell(view, i)->downloadButton(), Qt::LeftButton);
    // The cell is fetched twice per check, since it may be missing for a moment or replaced while
    // the progress moves.
    ASSERT_TRUE(testutil::waitUntil([&] { return cell(view, i) && cell(view, i)->statusKind() == "progress"; }));
    EXPECT_TRUE(cell(view, i)->progressLabel()->text().endsWith('%'));
    ASSERT_TRUE(testutil::waitUntil([&] { return cell(view, i) && cell(view, i)->statusKind() == "downloaded"; }));
    EXPECT_TRUE(cell(view, i)->progressLabel()->isHidden());
    // Now a tap applies it: the name field hears of it 300 ms later.
    QTest::mouseClick(cell(view, i), Qt::LeftButton);
    // There is no wait here: the controller's name and the highlight must change within the click
    // itself.
    EXPECT_EQ(view->controller()->currentFontName, "Lobster");
    EXPECT_TRUE(cell(view, i)->highlighted());
}

// The delay on the first request keeps isCollecting set while the second star is clicked. One
// request and an unchanged second record show that the second click was dropped, not queued.
TEST_F(FontListsTest, AStarDuringAFavouriteRequestInFlightIsIgnored) {
    FontPickerView* view = openOnline();
    server.addFault({"POST", kCollectPath, 0, "", 500, 1});
    QTest::mouseClick(cell(view, 0)->starButton(), Qt::LeftButton);
    QTest::mouseClick(cell(view, 1)->starButton(), Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil([&] { return !view->controller()->isCollecting; }));
    testutil::drainEvents();
    // Counted after the first request has ended and the events have been drained, so a queued
    // second request would show up here.
    ASSERT_EQ(requestCount(kCollectPath), 1u);
    EXPECT_EQ(view->controller()->shown()[0].isCollection, "1");
    EXPECT_EQ(view->controller()->shown()[1].isCollection, "0");
    EXPECT_EQ(cell(view, 0)->starButton()->text(), QString(QChar(FontListCellWidget::starGlyph("1"))));
}

TEST_F(FontListsTest, AnUnknownFontIdChangesNothing) {
    FontPickerView* view = openOnline();
    // The id matches no catalogue record. The controller must still leave its collecting state, or
    // later stars would be ignored, and collectChanged must stay false, so closing has no reason
    // to fetch again.
    view->controller()->collectFont(QStringLiteral("nope"), QStringLiteral("1"));
    ASSERT_TRUE(testutil::waitUntil([&] { return !view->controller()->isCollecting; }));
    EXPECT_FALSE(view->controller()->collectChanged);
}

// One row of the search table. name becomes part of the gtest name, so it must be unique and hold
// just letters, digits and underscores. A language of nullopt means no language filter at all.
struct SearchCase {
    const char* name;
    const char* text;
    std::optional<const char*> language;
    std::vector<const char*> expected;
};

// Uses no FontFixture: the filter works on records in memory and needs neither server nor app.
class FontSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(FontSearch, FiltersTheCatalogueByNameAndLanguage) {
    FontPickerController c;
    // The records cover the odd cases: 3 has a bare code for its language, 4 starts with a small
    // letter, 5 has no name and 6 no language.
    const Json answer = Json::parse(R"({"code":"200","data":[
        {"id":1,"fontName":"Lobster","language":"English,Deutsch,Français"},
        {"id":2,"fontName":"Lato","language":"Français"},
        {"id":3,"fontName":"Open Sans","language":"en"},
        {"id":4,"fontName":"lowercase","language":"Deutsch"},
        {"id":5,"language":"English"},
        {"id":6,"fontName":"NoLanguage"}]})");
    Fontlist list = Fontlist::fromJson(answer);
    // No view has loaded anything here, so the full list and the shown list are both filled by
    // hand.
    c.allFonts = *list.data;
    c.setFontList(list);
    const SearchCase& p = GetParam();
    c.filterSearch(QString::fromUtf8(p.text), p.language ? std::optional<QString>(QString::fromUtf8(*p.language)) : std::nullopt);
    std::vector<std::string> names;
    for (const auto& d : c.shown()) names.push_back(d.fontName.value_or("<none>").toStdString());
    EXPECT_EQ(names, std::vector<std::string>(p.expected.begin(), p.expected.end()));
}

// The name must contain the text with the same case: "L" finds NoLanguage by its inner capital but
// not lowercase, and "lo" misses Lobster. The language must stand in the record's list, so "en"
// does not answer to English. Record 5 serves English yet is absent even for an empty text,
// because it has no name. With "Lo" and Deutsch, records 1 and 4 pass the language and just
// Lobster passes the name.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, FontSearch,
    ::testing::ValuesIn(std::vector<SearchCase>{
        {"EmptyKeepsAllNamed", "", std::nullopt, {"Lobster", "Lato", "Open Sans", "lowercase", "NoLanguage"}},
        {"CaseSensitive", "lo", std::nullopt, {"lowercase"}},
        {"CapitalFindsTheCapital", "L", std::nullopt, {"Lobster", "Lato", "NoLanguage"}},
        {"EnglishInsideAList", "", "English", {"Lobster"}},
        {"CodeOnlyNeverMatches", "Open", "English", {}},
        {"Deutsch", "", "Deutsch", {"Lobster", "lowercase"}},
        {"NameAndLanguage", "Lo", "Deutsch", {"Lobster"}},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// The favourites come straight from the preferences, without a view or a request. A text of blanks
// alone counts as no search, but a blank after a word is kept: "Open " is contained in "Open Sans"
// and not in "Open". Case counts here too, so "open" finds nothing.
TEST_F(FontListsTest, FavouritesSearchOfBlanksShowsAllAndATrailingBlankOnlyNamesHoldingIt) {
    prefs().setString(QString::fromLatin1(FontProvider::kSystemFontsCollectKey),
                      QStringLiteral(R"([{"fontName":"Open Sans","fontLoalPath":"/x/OpenSans.ttf"},{"fontName":"Open","fontLoalPath":"/x/Open.ttf"},{"fontName":"Lato","fontLoalPath":"/x/Lato.ttf"}])"));
    FontPickerController c;
    // Asks the controller afresh on each call, so it sees the filter set just before.
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& d : c.handleCollectList()) out.push_back(d.fontName->toStdString());
        return out;
    };
    c.filterCollectSearch(QStringLiteral("   "));
    EXPECT_EQ(names(), (std::vector<std::string>{"Open Sans", "Open", "Lato"}));
    c.filterCollectSearch(QStringLiteral("Open "));
    EXPECT_EQ(names(), (std::vector<std::string>{"Open Sans"}));
    c.filterCollectSearch(QStringLiteral("open"));
    EXPECT_TRUE(names().empty());
}

// Runs a favourite through both lists: marked in the online list, shown in the favourites,
// unmarked there. Each view fetches once on opening and once more on closing if a mark has
// changed, and the request counts below follow from that.
TEST_F(FontListsTest, UnmarkingACatalogueFavouriteDropsItAfterTheAnswerAndClosingFetchesOnceMore) {
    {
        FontPickerView* online = openOnline();
        online->controller()->collectFont(QStringLiteral("101"), QStringLiteral("1"));
        ASSERT_TRUE(testutil::waitUntil([&] { return !online->controller()->isCollecting; }));
        EXPECT_TRUE(online->controller()->collectChanged);
        window.reset();  // closing fetches once more after a change
    }
    // Two requests: one from opening the online list, one from closing it after the change.
    ASSERT_TRUE(testutil::waitUntil([&] { return requestCount(kFontsPath) == 2; }));
    FontCollectedWidget* view = openFavourites();
    ASSERT_EQ(view->controller()->handleCollectList().size(), 1u);
    EXPECT_EQ(view->list()->count(), 1);
    // The delay of 300 gives the count check after the click time to run before the answer.
    server.addFault({"POST", kCollectPath, 0, "", 300, 1});
    QTest::mouseClick(cell(view, 0)->starButton(), Qt::LeftButton);
    EXPECT_EQ(view->list()->count(), 1);  // still there until the server answers
    ASSERT_TRUE(testutil::waitUntil([&] { return view->state() == "empty"; }));
    // After the unmark the stored catalogue is gone from the preferences, so its outdated mark
    // cannot be read back.
    EXPECT_FALSE(prefs().getString(QString::fromLatin1(FontProvider::kOnlineFontsKey)).has_value());
    // Clears the count, so the single request expected next can come just from closing.
    server.clearRequests();
    window.reset();
    ASSERT_TRUE(testutil::waitUntil([&] { return requestCount(kFontsPath) == 1; }));
    // The wait stops as soon as the count is 1; draining and counting again would reveal a second
    // fetch.
    testutil::drainEvents();
    EXPECT_EQ(requestCount(kFontsPath), 1u);
    // Once the late fetch is over, the favourites controller must have left the registry as well.
    EXPECT_FALSE(ControllerRegistry::instance().isRegistered<FontPickerController>(QString::fromLatin1(FontPickerController::kCollectTag)));
}

// A system favourite is stored with a local path, so there is nothing to download and its cell
// shows no download button or progress. It is listed from its record although the path names no
// existing file.
TEST_F(FontListsTest, ASystemFavouriteShowsOnlyItsStar) {
    prefs().setString(QString::fromLatin1(FontProvider::kSystemFontsCollectKey),
                      QStringLiteral(R"([{"fontName":"Lobster","fontLoalPath":"/nowhere/Lobster.ttf"}])"));
    FontCollectedWidget* view = openFavourites();
    ASSERT_EQ(view->list()->count(), 1);
    FontListCellWidget* c = cell(view, 0);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->statusKind(), "");
    EXPECT_TRUE(c->downloadButton()->isHidden());
    EXPECT_TRUE(c->progressLabel()->isHidden());
    EXPECT_FALSE(c->starButton()->isHidden());
    EXPECT_EQ(c->record().type, "collect");
}

// Index 0 lies outside an empty array. The call must return without a refresh and without
// rewriting the stored text.
TEST_F(FontListsTest, RemovingFromAnEmptyStoredArrayDoesNothing) {
    prefs().setString(QString::fromLatin1(FontProvider::kSystemFontsCollectKey), QStringLiteral("[]"));
    FontPickerController c;
    int updates = 0;
    QObject owner;
    // Counts refreshes under the update id, so a needless one would show as a number above zero.
    c.registerRefresh(QString::fromLatin1(FontPickerController::kUpdateId), &owner, [&] { ++updates; });
    c.deletedCollect(0);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(prefs().getString(QString::fromLatin1(FontProvider::kSystemFontsCollectKey)), "[]");
}

TEST_F(FontListsTest, AFailedCatalogueWithNothingStoredShowsNoData) {
    // Set before the view is built, so its first catalogue request meets the error. The
    // preferences are fresh and hold no earlier catalogue to fall back on.
    server.addFault({"GET", kFontsPath, 500, "", 0, 1});
    window = std::make_unique<QWidget>();
    auto* view = new FontPickerView(window.get());
    ASSERT_TRUE(testutil::waitUntil([&] { return view->state() == "empty"; }));
}
