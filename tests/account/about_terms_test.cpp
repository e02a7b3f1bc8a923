// The read-only dialogs of the user menu: release notes, about (with the licence page) and terms.
#include "account_fixture.h"

#include <QTextBrowser>

#include "foundation/utils/public_util.h"
#include "pages/setting/about/about_view.h"
#include "pages/setting/terms/terms_view.h"
#include "pages/setting/version_details/version_details_view.h"
#include "widgets/network_image/network_image_view.h"

namespace account {
namespace {

// The launcher is a static hook of PublicUtil, so one installed by a test stays in place for the
// tests after it unless it is removed here.
class AboutTermsTest : public AccountTest {
protected:
    void TearDown() override {
        // A launcher lambda may refer to locals of the finished test, so it goes before the base
        // teardown runs queued events.
        PublicUtil::setLauncher(nullptr);
        AccountTest::TearDown();
    }
};

// Each case builds a fresh view: "1.4.2" turns into "V1.4.2", while an empty version leaves the
// placeholder "V0.0.0" standing.
TEST_F(AboutTermsTest, AboutShowsV000UntilTheVersionIsKnown) {
    const std::pair<const char*, const char*> cases[] = {{"1.4.2", "V1.4.2"}, {"", "V0.0.0"}};
    for (const auto& [version, shown] : cases) {
        AboutView view;
        EXPECT_EQ(view.versionLabel()->text(), QStringLiteral("V0.0.0"));
        // Replaced before the events are drained, so the test relies on the view asking for its
        // version later than in its constructor. The string is captured by value because the
        // source can outlive the loop's variables.
        view.controller()->versionSource = [v = QString::fromLatin1(version)] { return v; };
        testutil::drainEvents();
        EXPECT_EQ(view.versionLabel()->text(), QString::fromLatin1(shown));
    }
}

TEST_F(AboutTermsTest, TheLogoIsDrawnInTheAccentColourOnly) {
    AboutView view;
    const QImage logo = view.logo()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(logo.width(), AboutView::kLogoWidth);
    int inked = 0;
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x) {
            const QColor c = logo.pixelColor(x, y);
            // Partly transparent edge pixels can lose colour precision in rendering, so only
            // nearly opaque ones are compared.
            if (c.alpha() < 250) continue;
            ++inked;
            EXPECT_EQ(c.rgb() & 0xFFFFFF, 0x1ECAD3u) << x << "," << y;
            // One wrong pixel is enough; otherwise a wrong colour would report a failure for every
            // inked pixel.
            if (HasFailure()) return;
        }
    // Without this an empty picture would pass, since the loop would have compared nothing.
    EXPECT_GT(inked, 500);
}

TEST_F(AboutTermsTest, TheNoticeLinkOpensTheLicencePage) {
    auto* view = new AboutView();
    showKitDialog(window, view);
    // Emitting the signal stands in for the click, so the test covers what follows the link and
    // not where it lies in the label.
    emit view->notice()->linkActivated(QStringLiteral("licences"));
    ASSERT_TRUE(testutil::waitUntil([&] { return openDialog<LicensePage>() != nullptr; }));
    EXPECT_FALSE(LicensePage::libraries().isEmpty());
    EXPECT_TRUE(view->notice()->text().contains(tr("THANKS_FOR")));
    EXPECT_TRUE(view->notice()->text().contains(tr("OPEN_SOURCE_DESCRIPTION")));
}

struct TermsCase {
    const char* code;
    const char* visible;
    const char* title;  // the visible version's title
};

// Only "zh" shows the Chinese terms; "ja" and "de" fall back to English. For "ja" the cn block has
// class "con", the en block "active", and the visible document contains only id="en".
TEST_F(AboutTermsTest, TermsShowOnlyTheVersionOfTheInterfaceLanguage) {
    const TermsCase cases[] = {{"zh", "cn", "Norvel Penwick 通用使用条款"},
                               {"en", "en", "Norvel Penwick General Terms of Use"},
                               {"ja", "en", "Norvel Penwick General Terms of Use"},
                               {"de", "en", "Norvel Penwick General Terms of Use"}};
    for (const TermsCase& c : cases) {
        SCOPED_TRACE(c.code);
        // Stored before the view is built, because the checks follow without running events in
        // between.
        prefs().setString(QStringLiteral("local_selected_language_key"), QString::fromLatin1(c.code));
        TermsView view;
        const bool chinese = QString::fromLatin1(c.visible) == QLatin1String("cn");
        EXPECT_EQ(view.visibleVersion(), QString::fromLatin1(c.visible));
        // The whole document holds both, the hidden one of class "con".
        EXPECT_TRUE(view.document().contains(QStringLiteral("<div id=\"cn\" class=\"%1\">").arg(QString::fromLatin1(chinese ? "active" : "con"))));
        EXPECT_TRUE(view.document().contains(QStringLiteral("<div id=\"en\" class=\"%1\">").arg(QString::fromLatin1(chinese ? "con" : "active"))));
        EXPECT_TRUE(view.document().contains(QStringLiteral(".con{display:none;}")));
        // The renderer gets only the visible one.
        EXPECT_EQ(view.visibleDocument().contains(QStringLiteral("id=\"cn\"")), chinese);
        EXPECT_EQ(view.visibleDocument().contains(QStringLiteral("id=\"en\"")), !chinese);
        // Both versions have the same 18 elements of this class, so one count serves every case.
        EXPECT_EQ(view.visibleDocument().count(QStringLiteral("class=\"t\"")), 18);
        const QString shown = view.browser()->toPlainText();
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.title)));
        EXPECT_FALSE(shown.contains(chinese ? QStringLiteral("General Terms of Use") : QStringLiteral("通用使用条款")));
        EXPECT_FALSE(view.document().contains(QStringLiteral("<script")));
        EXPECT_FALSE(view.document().contains(QStringLiteral("<a ")));
    }
}

TEST_F(AboutTermsTest, TheReleasePictureLoadsFromTheContentStorage) {
    VersionDetailsView view;
    // The view is not shown here, so isVisible() would be false; isVisibleTo() asks whether the
    // indicator would show along with its view.
    EXPECT_TRUE(view.loadingIndicator()->isVisibleTo(&view));
    ASSERT_TRUE(testutil::waitUntil([&] { return !view.picture()->isLoading(); }));
    testutil::drainEvents();
    EXPECT_FALSE(view.picture()->showsFallback());
    EXPECT_EQ(view.picture()->image().width(), 452);
    EXPECT_FALSE(view.loadingIndicator()->isVisibleTo(&view));
}

TEST_F(AboutTermsTest, AFailingReleasePictureShowsTheFailurePictureAndTheLinkStillOpens) {
    // Overrides the root that SetUp pointed at the devcloud. Nothing is expected to listen on this
    // port, so the load fails without leaving the machine.
    prefs().setString(QStringLiteral("server_content_root"), QStringLiteral("http://127.0.0.1:1"));
    prefs().setString(QStringLiteral("app_tutorial_help_url"), QStringLiteral("https://help.example/app"));
    QStringList launched;
    // Records the address instead of opening a browser.
    PublicUtil::setLauncher([&](const QUrl& u) {
        launched << u.toString();
        return true;
    });
    VersionDetailsView view;
    ASSERT_TRUE(testutil::waitUntil([&] { return !view.picture()->isLoading(); }));
    testutil::drainEvents();
    EXPECT_TRUE(view.picture()->showsFallback());
    // QImage compares contents, so a picture loaded separately from the same resource is equal.
    EXPECT_EQ(view.picture()->image(), QImage(QString::fromLatin1(VersionDetailsView::kFailedPicture)));
    EXPECT_TRUE(view.picture()->isVisibleTo(&view));
    EXPECT_TRUE(view.link()->text().contains(QStringLiteral("https://help.example/app")));
    emit view.link()->linkActivated(QStringLiteral("https://help.example/app"));
    EXPECT_EQ(launched, QStringList{QStringLiteral("https://help.example/app")});
}

}  // namespace
}  // namespace account
