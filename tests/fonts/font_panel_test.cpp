// The font panel's frame: tabs, the consent dialog, the search and the session while it is open;
// and the current-font-name field.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/application/user_interface_session.h"
#include "font_fixture.h"
#include "localization/string_ext.h"
#include "pages/canvas_design/font_display_widget/font_current_selected_widget.h"
#include "pages/canvas_design/font_display_widget/font_display_controller.h"
#include "pages/canvas_design/font_display_widget/font_display_widget.h"
#include "pages/canvas_design/font_display_widget/font_picker_controller.h"
#include "pages/canvas_design/font_display_widget/font_picker_view.h"
#include "pages/canvas_design/font_display_widget/font_system_widget.h"
#include "widgets/dialog_content/dialog_public_widget.h"
#include "widgets/dropdown/dropdown_menu_button.h"
#include "widgets/easy_loading/easy_loading.h"
#include "widgets/modal_route/modal_route.h"

class FontPanelTest : public FontFixture {
public:
    void SetUp() override {
        FontFixture::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(1000, 800);
        // The main window is set before the panel exists, so a dialog opened from the panel has
        // its window from the start.
        ModalRoute::setMainWindow(window.get());
        panel = new FontDisplayWidget(window.get());
        window->show();
        // Lets work queued by opening the panel run before the test body begins.
        testutil::drainEvents();
    }
    // Takes things down from the inside out: open dialogs, the panel, then the window that is its
    // parent. Deleting the panel first also takes it off the window's child list, so it is not
    // deleted twice. The last drain runs work left by closing while the server is still up.
    void TearDown() override {
        for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
        delete panel;
        window.reset();
        ModalRoute::setMainWindow(nullptr);
        testutil::drainEvents();
        FontFixture::TearDown();
    }
    FontDisplayState& state() { return *panel->state(); }
    QString consent() { return QString::fromLatin1(FontProvider::kUsedSystemFontsKey); }
    // Waits until the dialog is visible and not merely created, since clicks follow. After a
    // timeout it may return null, so callers assert the result.
    DialogPublicWidget* waitForDialog() {
        EXPECT_TRUE(testutil::waitUntil([&] { return state().consentDialog() && state().consentDialog()->isVisible(); }));
        return state().consentDialog();
    }
    std::unique_ptr<QWidget> window;
    // Null until SetUp builds the panel and again after a test has deleted it, which makes the
    // delete in TearDown do nothing.
    FontDisplayWidget* panel = nullptr;
};

TEST_F(FontPanelTest, WhileOpenTheSessionSelectsFontsAndClosingLeavesTheSelectSession) {
    // The session is waited for, because it need not have changed by the time the constructor
    // returns.
    ASSERT_TRUE(testutil::waitUntil([&] { return dynamic_cast<TextFontSelectSession*>(&app->sessionCategory()) != nullptr; }));
    // Switches to another tool while the panel is open, so the select session found later must
    // come from the closing and not from what was active before.
    use<PenToolSession>();
    delete panel;
    // Keeps TearDown from deleting the panel a second time.
    panel = nullptr;
    auto* session = dynamic_cast<SelectToolSession*>(&app->sessionCategory());
    ASSERT_TRUE(session);
    EXPECT_EQ(session->target, SelectorTarget::folder);
    // Closing must also remove the controllers, or the next panel would meet the old ones with
    // their old state.
    EXPECT_FALSE(ControllerRegistry::instance().isRegistered<FontDisplayController>());
    EXPECT_FALSE(ControllerRegistry::instance().isRegistered<FontPickerController>(QString::fromLatin1(FontPickerController::kPickerTag)));
}

TEST_F(FontPanelTest, TappingTheCurrentTabDoesNothingAndKeepsTheText) {
    // The pointer is compared later: a rebuilt tab would be another widget even if it looked the
    // same.
    auto* before = panel->currentFontWidget();
    panel->searchField()->setText(QStringLiteral("Lo"));
    QTest::mouseClick(panel->tabButton(0), Qt::LeftButton);
    EXPECT_EQ(panel->searchField()->text(), "Lo");
    EXPECT_EQ(panel->currentFontWidget(), before);
    QTest::mouseClick(panel->tabButton(2), Qt::LeftButton);
    EXPECT_EQ(state().currentTab(), 2);
    EXPECT_TRUE(qobject_cast<FontCollectedWidget*>(panel->currentFontWidget()));
    // A real change of tab empties the search, unlike the tap on the current tab above. The
    // language filter is hidden on the favourites.
    EXPECT_TRUE(panel->searchField()->text().isEmpty());
    EXPECT_FALSE(panel->languageFilter()->isVisible());
}

// The search is emptied as soon as the system tab is tapped, although Cancel then leaves the tab
// at 0. Cancelling also stores the refusal.
TEST_F(FontPanelTest, SystemTabThenCancelKeepsTheTabEmptiesTheSearchAndStoresFalse) {
    panel->searchField()->setText(QStringLiteral("Lo"));
    QTest::mouseClick(panel->tabButton(1), Qt::LeftButton);
    DialogPublicWidget* dialog = waitForDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(panel->searchField()->text().isEmpty());
    // The box may be smaller than 380 by 340 but never larger, even in this window of 1000 by 800.
    EXPECT_LE(dialog->box()->width(), 380);
    EXPECT_LE(dialog->box()->height(), 340);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    testutil::drainEvents();
    EXPECT_EQ(state().currentTab(), 0);
    EXPECT_EQ(prefs().getBool(consent()), false);
    EXPECT_FALSE(state().agreed());
}

// Consent is stored by the tick and not by the confirm button, so it is checked between the two
// clicks. The button then just decides whether the system tab opens.
TEST_F(FontPanelTest, ATickStoresConsentAtOnceAndContinueOpensTheSystemTab) {
    QTest::mouseClick(panel->tabButton(1), Qt::LeftButton);
    DialogPublicWidget* dialog = waitForDialog();
    ASSERT_TRUE(dialog);
    // Unticked, CONTINUE shows the hint and the dialog stays.
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    // Compared through the same localisation lookup, so the check holds in whatever language the
    // test runs.
    EXPECT_EQ(EasyLoading::currentText(), StringExt::localString(QStringLiteral("CHECK_AGREE")));
    EXPECT_FALSE(ModalRoute::openRoutes().isEmpty());
    EXPECT_EQ(state().currentTab(), 0);

    QTest::mouseClick(dialog->agreeRow(), Qt::LeftButton);
    EXPECT_EQ(prefs().getBool(consent()), true);
    EXPECT_TRUE(state().agreed());
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    // Read straight after the click: the tab changes within the click, without a further wait.
    EXPECT_EQ(state().currentTab(), 1);
    EXPECT_TRUE(qobject_cast<FontSystemWidget*>(panel->currentFontWidget()));
    // Once agreed, no dialog again.
    QTest::mouseClick(panel->tabButton(0), Qt::LeftButton);
    QTest::mouseClick(panel->tabButton(1), Qt::LeftButton);
    // Had the dialog come up again, the tab would still be 0 here.
    EXPECT_EQ(state().currentTab(), 1);
}

// Name and language filter together, and each can be changed without losing the other. Index 0
// stands for no language filter; index 3 is Deutsch.
TEST_F(FontPanelTest, LanguageIndexZeroFiltersByNameOnlyAndDeutschByBoth) {
    auto* online = qobject_cast<FontPickerView*>(panel->currentFontWidget());
    ASSERT_TRUE(online);
    ASSERT_TRUE(testutil::waitUntil([&] { return online->state() == "list"; }));
    FontPickerController* c = online->controller();
    panel->searchField()->setText(QStringLiteral("DejaVu"));
    EXPECT_EQ(c->shown().size(), 2u);
    FontDisplayController* d = state().controller();
    // The entry is handed over as the dropdown would give it, and the controller finds its index
    // from the value.
    d->handleSelectedLanguage(d->languages[3]);  // Deutsch
    EXPECT_EQ(d->selectedLanguage(), 3);
    ASSERT_EQ(c->shown().size(), 2u);  // both DejaVu fonts serve German
    // Emptying the name leaves the language filter on, so the list grows to all German-serving
    // fonts.
    panel->searchField()->setText(QString());
    // The language can be read without a check, because a record without one does not pass a
    // language filter.
    for (const auto& f : c->shown()) EXPECT_TRUE(f.language->contains(QStringLiteral("Deutsch")));
    // Proves that the filter really left something out; the loop above would also pass on an empty
    // list.
    EXPECT_LT(c->shown().size(), c->allFonts.size());
    d->handleSelectedLanguage(d->languages[0]);
    // With no name and no language set, the whole catalogue is back.
    EXPECT_EQ(c->shown().size(), c->allFonts.size());
    // A value that is not in the list changes nothing.
    SelectValue other;
    other.value = QStringLiteral("Klingon");
    d->handleSelectedLanguage(other);
    // An unknown value keeps the earlier index, here 0, and the list is not filtered by it.
    EXPECT_EQ(d->selectedLanguage(), 0);
}

TEST_F(FontPanelTest, TheNameFieldShowsTheSelectedTextsFontAfterAnApply) {
    int taps = 0;
    // Built disabled, so the first click must not reach the callback; after setFieldEnabled the
    // same click counts once.
    FontCurrentSelectedNameWidget field([&] { ++taps; }, false, window.get());
    field.show();
    QTest::mouseClick(field.box(), Qt::LeftButton);
    EXPECT_EQ(taps, 0);
    field.setFieldEnabled(true);
    QTest::mouseClick(field.box(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    FontPickerController* names = FontPickerController::untagged();
    ASSERT_TRUE(names);
    // The field and the font service must share this one untagged controller; with two of them, an
    // applied font would never reach the field.
    EXPECT_EQ(qobject_cast<FontPickerController*>(fonts().fontNameController()), names);
    // Taken just before the update, so earlier rebuilds do not count. The equal count right after
    // it shows that the rebuild is put off, and the wait shows that it does come.
    const int before = field.rebuildCount();
    names->updateName(QStringLiteral("Lobster"));
    EXPECT_EQ(field.rebuildCount(), before);  // 300 ms later
    ASSERT_TRUE(testutil::waitUntil([&] { return field.rebuildCount() > before; }));
}
