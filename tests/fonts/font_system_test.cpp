// The system font tab on folders of our own: the suffix rules, names, favourites, search and the
// consent that must come before anything is read.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QTemporaryDir>

#include "font_fixture.h"
#include "foundation/manager/font_family_registry.h"
#include "pages/canvas_design/font_display_widget/font_system_controller.h"
#include "pages/canvas_design/font_display_widget/font_system_widget.h"
#include "pages/canvas_design/font_display_widget/lazy_cell_list.h"

using Json = nlohmann::ordered_json;

// Each file that put() writes holds the same DejaVu Sans bytes, so entries can differ only through
// file name and folder. The folder seam and the suffix rule are static and outlive a test, so both
// have to be put back afterwards.
class FontSystemTest : public FontFixture {
public:
    void SetUp() override {
        FontFixture::SetUp();
        savedRule = FontSystemController::suffixRule();
        // The lambda captures this fixture, so TearDown must clear the seam before the fixture is
        // destroyed.
        FontSystemController::foldersSeam() = [this] {
            return std::vector<FontSystemController::Folder>{{system.path(), false, false}, {user.path(), false, true}};
        };
        fontBytes = readAll(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        // A fatal failure here makes GoogleTest skip the test body, so no test runs on empty font
        // files.
        ASSERT_FALSE(fontBytes.isEmpty());
    }
    void TearDown() override {
        FontSystemController::foldersSeam() = nullptr;
        FontSystemController::suffixRule() = savedRule;
        FontFixture::TearDown();
    }
    // A file that cannot be opened reads as an empty array, which SetUp then reports.
    static QByteArray readAll(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The name may contain sub folders, as in "truetype/dejavu/One.ttf"; they are created first
    // because QFile does not create directories.
    void put(const QTemporaryDir& d, const QString& name) {
        const QString path = d.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fontBytes);
    }
    // Has to be called before scan(), since the controller looks for consent when it starts.
    void agree(bool yes = true) { prefs().setBool(QString::fromLatin1(FontProvider::kUsedSystemFontsKey), yes); }
    // A controller made as the tab makes it, its scan finished.
    std::unique_ptr<FontSystemController> scan() {
        auto c = std::make_unique<FontSystemController>();
        c->onInit();
        c->onReady();
        // The scan ends asynchronously, so the list is read only after this wait. EXPECT is used
        // because ASSERT cannot return from a function that yields a value.
        EXPECT_TRUE(testutil::waitUntil([&] { return !c->isScanning(); }));
        return c;
    }
    static std::vector<std::string> names(const std::vector<FontListData>& list) {
        std::vector<std::string> out;
        for (const auto& d : list) out.push_back(d.fontName.value_or("<none>").toStdString());
        return out;
    }
    QTemporaryDir system, user;
    QByteArray fontBytes;
    FontSystemController::SuffixRule savedRule;
};

// The suffix match depends on case: "Beta.FON" is listed and "Gamma.fon" is not.
TEST_F(FontSystemTest, TheWindowsRuleListsCapitalFonAndSkipsFonAndCompositeFont) {
    FontSystemController::suffixRule() = FontSystemController::SuffixRule::windows;
    for (const char* n : {"Alpha.ttf", "Beta.FON", "Gamma.fon", "Delta.CompositeFont", "Epsilon.otf"}) put(system, QString::fromLatin1(n));
    put(user, QStringLiteral("Alpha.ttf"));
    agree();
    auto c = scan();
    ASSERT_TRUE(c->systemFonts);
    // The system folder comes first and the user folder last. The two files called Alpha are not
    // merged, which gives four entries.
    EXPECT_EQ(names(*c->systemFonts), (std::vector<std::string>{"Alpha", "Beta", "Epsilon", "Alpha"}));
    EXPECT_EQ(c->allSystemFonts.size(), 4u);
    EXPECT_EQ(c->systemFonts->back().fontLoalPath, user.filePath(QStringLiteral("Alpha.ttf")));
}

// The bytes declare DejaVu Sans, yet both fontName and family must come from "Zed Display.ttf"
// without its suffix.
TEST_F(FontSystemTest, NameAndFamilyAreTheFileNameWhateverTheFileDeclares) {
    put(system, QStringLiteral("Zed Display.ttf"));
    agree();
    auto c = scan();
    ASSERT_EQ(c->systemFonts->size(), 1u);
    const FontListData& d = (*c->systemFonts)[0];
    EXPECT_EQ(d.fontName, "Zed Display");
    EXPECT_EQ(d.family, "Zed Display");
    EXPECT_EQ(d.isCollection, "0");
    EXPECT_EQ(d.id, "null");
    // QFontInfo reports the family Qt really matched, so the file name has not become a family
    // that Qt knows.
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Zed Display"))).family(), "DejaVu Sans");
}

TEST_F(FontSystemTest, TheLinuxRuleScansSubFoldersAndSkipsIndexFiles) {
    FontSystemController::suffixRule() = FontSystemController::SuffixRule::unixLike;
    // Replaces the fixture's folders. The second one does not exist and must simply add nothing.
    FontSystemController::foldersSeam() = [this] {
        return std::vector<FontSystemController::Folder>{{system.path(), true, true}, {system.path() + "/missing", true, true}};
    };
    for (const char* n : {"truetype/dejavu/One.ttf", "opentype/Two.OTF", "Three.ttc", ".uuid", "truetype/.uuid", "fonts.dir",
                          "fonts.scale", "Four.pfb"})
        put(system, QString::fromLatin1(n));
    agree();
    auto c = scan();
    // Files directly in the folder precede those of its sub folders, and opentype comes before
    // truetype.
    EXPECT_EQ(names(*c->systemFonts), (std::vector<std::string>{"Three", "Two", "One"}));
}

TEST_F(FontSystemTest, NothingIsReadWithoutConsent) {
    put(system, QStringLiteral("Alpha.ttf"));
    agree(false);
    // The registry's count is not tied to this test, so it is compared with its earlier value, not
    // with zero.
    const int before = FontFamilyRegistry::registeredFontCount();
    auto c = scan();
    // Gives work that was queued by mistake a chance to run before the checks.
    testutil::drainEvents();
    // No value means that nothing was scanned, which differs from a scan that found no fonts.
    EXPECT_FALSE(c->systemFonts.has_value());
    EXPECT_EQ(FontFamilyRegistry::registeredFontCount(), before);
    // The search before any scan shows an empty list rather than nothing.
    c->filterSearch(QStringLiteral("A"));
    ASSERT_TRUE(c->systemFonts.has_value());
    EXPECT_TRUE(c->systemFonts->empty());
}

// handleCollect() toggles the row it is given and writes the favourites to the preferences as a
// JSON array.
TEST_F(FontSystemTest, FavouritesAreStoredInMarkingOrderAndUnmarkingAMissingEntryLeavesTheArray) {
    for (const char* n : {"Alpha.ttf", "Beta.ttf"}) put(system, QString::fromLatin1(n));
    agree();
    auto c = scan();
    const QString key = QString::fromLatin1(FontProvider::kSystemFontsCollectKey);
    // Row 1 is marked before row 0, so the stored order Beta, Alpha can only come from the order
    // of marking.
    c->handleCollect(1);
    c->handleCollect(0);
    Json stored = Json::parse(prefs().getString(key)->toStdString());
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]["fontName"], "Beta");
    EXPECT_EQ(stored[1]["fontName"], "Alpha");
    EXPECT_EQ(stored[1]["fontLoalPath"], system.filePath(QStringLiteral("Alpha.ttf")).toStdString());

    // Marked elsewhere meanwhile: unmarking drops only what is there and adds nothing.
    prefs().setString(key, QStringLiteral(R"([{"fontName":"Other","fontLoalPath":"/o.ttf"}])"));
    // Alpha is still marked in this controller, so the call unmarks it although the store no
    // longer lists it.
    c->handleCollect(0);
    EXPECT_EQ(prefs().getString(key), R"([{"fontName":"Other","fontLoalPath":"/o.ttf"}])");
    EXPECT_EQ((*c->systemFonts)[0].isCollection, "0");

    // A new scan takes the flags from the store.
    prefs().setString(key, QStringLiteral(R"([{"fontName":"Beta","fontLoalPath":"x"}])"));
    // The stored path "x" matches no file, yet Beta is flagged, so the match goes by name.
    auto again = scan();
    EXPECT_EQ((*again->systemFonts)[0].isCollection, "0");
    EXPECT_EQ((*again->systemFonts)[1].isCollection, "1");
}

// The search respects case: "Al" finds "Alpine" but not "alpha".
TEST_F(FontSystemTest, ClearingTheSearchRestoresScanOrder) {
    for (const char* n : {"Bravo.ttf", "alpha.ttf", "Charlie.ttf", "Alpine.ttf"}) put(system, QString::fromLatin1(n));
    agree();
    auto c = scan();
    // Taken from the scan itself, so the test does not depend on how the scan sorts mixed case.
    const auto order = names(*c->systemFonts);
    c->filterSearch(QStringLiteral("Al"));
    EXPECT_EQ(names(*c->systemFonts), (std::vector<std::string>{"Alpine"}));
    c->filterSearch(QString());
    EXPECT_EQ(names(*c->systemFonts), order);
}

TEST_F(FontSystemTest, ATappedFontBecomesCurrentAndAnUnreadableOneAppliesNothing) {
    put(system, QStringLiteral("Alpha.ttf"));
    agree();
    auto c = scan();
    c->tapRow(0);
    EXPECT_EQ(c->currentFontName, "Alpha");
    ASSERT_TRUE(fonts().currentFont);
    EXPECT_EQ(fonts().currentFont->data.fontName, "Alpha");
    QFile::remove(system.filePath(QStringLiteral("Alpha.ttf")));
    // Cleared so that the font of the first tap cannot be mistaken for a result of the second.
    fonts().currentFont = nullptr;
    // The row is still in the list, but its file is gone, so the tap must leave the current font
    // null.
    c->tapRow(0);
    EXPECT_EQ(fonts().currentFont, nullptr);
}

TEST_F(FontSystemTest, TheTabListsOnceTheScanHasEnded) {
    put(system, QStringLiteral("Alpha.ttf"));
    agree();
    QWidget window;
    auto* tab = new FontSystemWidget(&window);
    window.resize(480, 400);
    tab->resize(480, 400);
    window.show();
    // Read before the event loop runs again, while the scan is still pending.
    EXPECT_EQ(tab->fontList()->state(), "loading");
    ASSERT_TRUE(testutil::waitUntil([&] { return tab->fontList()->state() == "list"; }));
    EXPECT_EQ(tab->fontList()->list()->count(), 1);
    // Deleting the tab by hand also detaches it from the window, so the window does not delete it
    // again. The tab's controller must leave the registry with it.
    delete tab;
    EXPECT_FALSE(ControllerRegistry::instance().isRegistered<FontSystemController>());
}
