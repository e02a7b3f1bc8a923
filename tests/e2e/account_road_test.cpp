// The account road end to end: the display unit and the language changed in the settings and
// followed at once by the rulers, the property inputs and the texts of the design page, the output
// page and the task list; a new picture for the account, a feedback, the about and terms dialogs,
// a sign-out that leaves nothing of the account behind, and a second sign-in.
#include "road_fixture.h"

#include <QAbstractItemView>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QFuture>

#include "core/application/application.h"
#include "core/graphic/operation/layer_common_operation.h"
#include "core/provider/cut_task_provider.h"
#include "foundation/config/global_instance.h"
#include "foundation/manager/user_info_manager.h"
#include "localization/string_ext.h"
#include "pages/canvas_design/basic_tool_bar/basic_tool_bar_widget.h"
#include "pages/canvas_design/design_shell/design_shell_widget.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_controller.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_widget.h"
#include "pages/canvas_design/main_canvas/axis_widget.h"
#include "pages/canvas_design/main_canvas/main_canvas_widget.h"
#include "pages/device/cut_task/cut_task_list_view.h"
#include "pages/device/output_config/output_config_controller.h"
#include "pages/device/output_config/output_config_view.h"
#include "pages/device/output_config/widgets/cutting_parameter/widgets/cutting_layers/cutting_layers_widget.h"
#include "pages/login_register/login_widget.h"
#include "pages/main_window/main_window_widget.h"
#include "pages/setting/about/about_view.h"
#include "pages/setting/terms/terms_view.h"
#include "pages/user/feedback/feedback_controller.h"
#include "pages/user/feedback/feedback_view.h"
#include "pages/user/user_info_controller.h"
#include "pages/user/user_info_edit/user_info_edit_controller.h"
#include "pages/user/user_info_edit/user_info_edit_view.h"
#include "pages/user/user_info_view.h"
#include "pages/user/user_popup_menu_item.h"
#include "platform/preferences.h"
#include "platform/window_manager.h"
#include "route/app_navigator.h"
#include "route/app_pages.h"
#include "route/app_widget.h"
#include "support/memory_secret_store.h"
#include "support/test_util.h"
#include "widgets/avatar/user_avatar.h"
#include "widgets/button/pel_custom_tool_button.h"
#include "widgets/button/round_fill_button.h"
#include "widgets/button/toggle_switch_button.h"
#include "widgets/dropdown/custom_dropdown_menu.h"
#include "widgets/easy_loading/easy_loading.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/tool_input_button/tool_input_button.h"

namespace {

// The texts a painting draws, in order: a paint device whose engine keeps the text items.
class AcctTextEngine : public QPaintEngine {
public:
    // Grows in drawing order for as long as the engine lives, so a device that is rendered once
    // holds the texts of exactly one painting.
    QStringList texts;
    // Claiming every feature keeps QPainter from emulating unsupported operations, which could
    // turn text into paths or pixmaps before it reaches drawTextItem.
    AcctTextEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    // QPainter treats false here as a failed start and would draw nothing, leaving the text list
    // empty.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    // One entry is added per text item. The checks on the first entry and on the number of entries
    // rely on this one-to-one order.
    void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }
};

// A paint device with no pixels behind it: it answers QPainter's questions about size and
// resolution and passes the drawing on to the recording engine.
class AcctTextDevice : public QPaintDevice {
public:
    explicit AcctTextDevice(QSize size) : _size(size) {}
    QPaintEngine* paintEngine() const override { return &_engine; }
    QStringList texts() const { return _engine.texts; }

protected:
    // The size comes from the constructor. The remaining answers describe a plain 96 dpi, 32-bit
    // surface at scale 1, so the result does not depend on the screen the test runs on.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return _size.width();
        case PdmHeight: return _size.height();
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        // Qt divides this metric by the same scale constant, so returning the constant itself
        // means a device pixel ratio of exactly 1.0.
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        default: return 0;
        }
    }

private:
    QSize _size;
    // Mutable because paintEngine() is const in QPaintDevice yet has to hand out a pointer through
    // which the painter changes the engine.
    mutable AcctTextEngine _engine;
};

// The texts a widget paints, in painting order.
QStringList acctPaintedTexts(QWidget* w) {
    // The device takes the widget's own size, so the painted area matches what the widget was laid
    // out for.
    AcctTextDevice device(w->size());
    // DrawChildren is left out of the flags, so texts painted by child widgets do not appear in
    // the list.
    w->render(&device, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return device.texts();
}

// What the horizontal ruler shows: the unit in its corner first, then the number at each major mark.
QStringList acctRulerTexts(AxisWidget* axis) { return acctPaintedTexts(axis); }

// The picture the road gives the account: 64 x 64 of one colour, a PNG well under the size limit.
constexpr QRgb kAcctAvatarColour = 0xFF2E7D32;

}  // namespace

// Adds the account steps to the common road fixture. An ASSERT inside a helper leaves that helper
// and not the test, which is why callers wrap each step in ASSERT_NO_FATAL_FAILURE; the helpers
// that return a pointer report failure as nullptr instead.
class AccountRoad : public RoadTest {
protected:
    void SetUp() override {
        RoadTest::SetUp();
        secrets = std::make_shared<MemorySecretStore>();
    }
    void TearDown() override {
        // The picker is a static hook, and the one the test installs holds a reference to a local
        // of the test body. Clearing it here, which also happens after a fatal failure, keeps a
        // later call from reaching that dead variable.
        LayerCommonOperation::setFilePicker(nullptr);
        RoadTest::TearDown();
        // The manager is a singleton and outlives the fixture, so it must let go of this test's
        // store. The store stays in place while the base fixture tears down.
        UserInfoManager::instance().setSecretStore(nullptr);
    }

    // ---- steps ----

    // Start-up as the user sees it, the remembered password kept in the test's secret store.
    void acctStart() {
        // The order matters: the app is started first, then the secret store is installed, and it
        // has to be there before signIn() because signing in is what writes the password.
        ASSERT_NO_FATAL_FAILURE(startApp());
        UserInfoManager::instance().setSecretStore(secrets);
        ASSERT_NO_FATAL_FAILURE(signIn());
        // The remembered password went to the secret store, and only there.
        EXPECT_EQ(secrets->values.count(QStringLiteral("login-password")), 1u);
        EXPECT_FALSE(prefs()->containsKey(QStringLiteral("login-password")));
        // The token, unlike the password, is kept in the preferences. The sign-out section later
        // checks that this same key is gone.
        EXPECT_TRUE(prefs()->getString(QStringLiteral("user_token")).has_value());
        // The menu shows who is signed in.
        UserInfoView* user = mainWindow()->userButton();
        // The email can arrive after the main window is up, so it is awaited before it is
        // compared.
        ASSERT_TRUE(testutil::waitUntil([&] { return !user->controller()->email.isEmpty(); }));
        EXPECT_EQ(user->controller()->email, kDemoEmail);
    }

    // The user menu open; answers its content.
    UserPopupMenuItemState* acctOpenMenu() {
        UserInfoView* user = mainWindow()->userButton();
        click(user);
        // ASSERT macros need a void function. This one returns a pointer, so a fatal failure
        // recorded by click() is turned into nullptr for the caller to assert on.
        if (::testing::Test::HasFatalFailure()) return nullptr;
        if (!testutil::waitUntil([&] { return user->popup() && user->popup()->isVisible(); })) return nullptr;
        return user->popup()->state();
    }

    // The menu row of `key` clicked; the popup closes first.
    void acctMenuRow(const char* key, const QString& shotName) {
        // Opens the menu itself, so it must be called while the menu is closed. The row is found
        // by its translated text, which lets the same key work before and after the language
        // change.
        UserPopupMenuItemState* menu = acctOpenMenu();
        ASSERT_NE(menu, nullptr);
        UserMenuRowButton* row = nullptr;
        for (UserMenuRowButton* r : menu->rows())
            if (r->text() == roadText(key)) row = r;
        ASSERT_NE(row, nullptr) << key;
        shot(shotName);
        // Signing out takes the button away with the main window.
        QPointer<UserInfoView> user(mainWindow()->userButton());
        click(row);
        // Two endings count as closed: the button was destroyed, which makes the QPointer null, or
        // it is still there and has no popup. Testing the pointer first avoids reading a deleted
        // button.
        ASSERT_TRUE(testutil::waitUntil([&] { return !user || !user->popup(); }));
    }

    // Polls for an open page of type T, since a dialog may appear some time after the click. A
    // timeout leaves the pointer null and records no failure, so each caller has to check the
    // result.
    template <class T>
    T* acctOpenDialog() {
        T* page = nullptr;
        testutil::waitUntil([&] { return (page = openPage<T>()) != nullptr; });
        return page;
    }

    // Closes a dialog with its close glyph.
    void acctCloseDialog(DialogCommonContentWidget* dialog) {
        // Closing may delete the dialog or just hide it. The guard covers both, where the raw
        // pointer could dangle during the wait.
        QPointer<DialogCommonContentWidget> guard(dialog);
        click(dialog->closeButton());
        ASSERT_TRUE(testutil::waitUntil([&] { return guard.isNull() || !guard->isVisible(); }));
    }

    // The texts of the design page that the road follows across the language change.
    struct AcctDesignTexts {
        QString make, size, setUp, signOut;
    };
    // Reads the labels afresh on each call and returns copies, so it can be polled inside
    // waitUntil while the language is changing. The size text is empty when the top bar has no
    // width input, so the callers select the rectangle before they compare it.
    AcctDesignTexts acctDesignTexts() {
        LayerToolBarWidget* top = designPage()->topToolBar();
        ToolInputButton* size = top->input(NVLayerProperty::width);
        AcctDesignTexts t;
        t.make = top->makeButton()->text();
        t.size = size ? size->params().title : QString();
        return t;
    }

    // MAKE with everything selected: the output page with its groups.
    void acctMake() {
        ASSERT_NO_FATAL_FAILURE(openOutputPage());
        // The page can be open before its colour groups are filled, and the later ticking of
        // groups needs them.
        ASSERT_TRUE(testutil::waitUntil([&] { return !outputPage()->controller()->colorGroups.isEmpty(); }));
    }

    // The output page's own texts in the current language: CANCEL, ADD_TO_TASK, the CUT/DRAW switch.
    void acctCheckOutputTexts() {
        OutputConfigView* out = outputPage();
        ASSERT_NE(out, nullptr);
        auto* cancel = out->findChild<QPushButton*>(QStringLiteral("outputCancel"));
        ASSERT_NE(cancel, nullptr);
        // Waited for and not read once, because the labels may follow a language change a little
        // later.
        EXPECT_TRUE(testutil::waitUntil([&] { return cancel->text() == roadText("CANCEL"); })) << cancel->text().toStdString();
        // The button is fetched again on every poll and checked for null, so a page that replaces
        // it during the change does not leave a stale pointer here.
        EXPECT_TRUE(testutil::waitUntil([&] { return out->addToTaskButton() && out->addToTaskButton()->text() == roadText("ADD_TO_TASK"); }))
            << (out->addToTaskButton() ? out->addToTaskButton()->text().toStdString() : "none");
        // The switch is optional: with none on the page this check is skipped. Its captions are
        // read from its painting, and the comparison demands exactly these two texts in this
        // order.
        if (ToggleSwitchView* sw = out->workModeSwitch()) {
            EXPECT_EQ(acctPaintedTexts(sw), (QStringList{roadText("CUT"), roadText("DRAW")}));
        }
    }

    // On the output page: CUT, every group ticked, ADD_TO_TASK; the task list opens.
    void acctAddToTask() {
        ASSERT_NO_FATAL_FAILURE(tickEveryGroupToCut());
        OutputConfigView* out = outputPage();
        // Tasks from earlier calls stay in the list, so success is measured against the count
        // before the click. On the second call the list already holds the first task.
        const auto before = app()->cutTaskProvider()->cutTaskList.size();
        click(out->addToTaskButton());
        ASSERT_TRUE(testutil::waitUntil([&] { return app()->cutTaskProvider()->cutTaskList.size() > before; }));
        const auto now = app()->cutTaskProvider()->cutTaskList.size();
        // The cards are built from the tasks and may lag behind them. Waiting for equal counts
        // makes sure the text checks see a card for each task, old ones included.
        ASSERT_TRUE(testutil::waitUntil([&] { return taskList() && taskList()->cards().size() == now; }));
    }

    // The task list's texts in the current language: its title, and each card's status and labels.
    void acctCheckTaskListTexts() {
        CutTaskListView* view = taskList();
        ASSERT_NE(view, nullptr);
        // Each expected text is looked up when the check runs, so one helper serves both
        // languages. Cards made before a language change must have followed it as well.
        EXPECT_EQ(view->titleLabel()->text(), roadText("TASK"));
        for (CutTaskCard* card : view->cards()) {
            EXPECT_EQ(card->statusLabel()->text(), roadText("READY"));
            QStringList texts;
            for (QLabel* l : card->findChildren<QLabel*>()) texts << l->text();
            // The labels are joined so that a caption is found whichever label holds it. The bar
            // between them keeps a match from running across two neighbouring labels.
            const QString all = texts.join(u'|');
            EXPECT_TRUE(all.contains(roadText("OPERATION_TYPE") + QStringLiteral(":"))) << all.toStdString();
            EXPECT_TRUE(all.contains(roadText("MATERIAL_") + QStringLiteral(":"))) << all.toStdString();
        }
    }

    // Needs both the task list and the output page open. The list is closed first, then CANCEL
    // leaves the output page, and the wait for nullptr confirms that the design page can be used
    // again.
    void acctCloseTaskListAndOutput() {
        CutTaskListView* view = taskList();
        ASSERT_NE(view, nullptr);
        ASSERT_NO_FATAL_FAILURE(acctCloseDialog(view));
        auto* cancel = outputPage()->findChild<QPushButton*>(QStringLiteral("outputCancel"));
        click(cancel);
        ASSERT_TRUE(testutil::waitUntil([&] { return outputPage() == nullptr; }));
    }

    Preferences* prefs() const { return GlobalInstance::instance().preferences(); }

    // Shared with UserInfoManager. The test keeps its own handle so that it can look inside the
    // store after signing in and after signing out.
    std::shared_ptr<MemorySecretStore> secrets;
};

// One long run in which each section builds on the state the previous one left: the drawn
// rectangle, the new unit, the German texts, the uploaded picture. Moving a section changes what
// the later checks can assume. ASSERT guards what later lines depend on, EXPECT lets the run go
// on.
TEST_F(AccountRoad, unitLanguageAvatarFeedbackAboutTermsSignOutAndBackIn) {
    ASSERT_NO_FATAL_FAILURE(acctStart());
    ASSERT_NO_FATAL_FAILURE(drawRectangleAndEllipse());

    // ---- the display unit, on the design page ----
    ASSERT_NO_FATAL_FAILURE(selectOnCanvas({rectangle}));
    ToolInputButton* size = designPage()->topToolBar()->input(NVLayerProperty::width);
    ASSERT_NE(size, nullptr);
    // The field is filled after the selection, and an empty text would read as a width of 0 and
    // spoil the comparison below.
    ASSERT_TRUE(testutil::waitUntil([&] { return !size->fields().isEmpty() && !size->fields()[0]->text().isEmpty(); }));
    AxisWidget* ruler = canvas()->axisX();
    const SizeUnit before = ruler->painter().sizeUnit;
    // Choosing the opposite of the current unit guarantees a real change whichever unit the app
    // starts in.
    const SizeUnit wanted = before == SizeUnit::inch ? SizeUnit::mm : SizeUnit::inch;
    const QStringList rulerBefore = acctRulerTexts(ruler);
    // Three texts mean the unit plus at least two numbered marks. With fewer, the loop over the
    // marks would prove little or nothing.
    ASSERT_GE(rulerBefore.size(), 3) << rulerBefore.join(',').toStdString();
    EXPECT_EQ(rulerBefore.front(), SizeUnitExt::name(before));
    const double widthBefore = size->fields()[0]->text().toDouble();
    shot(QStringLiteral("unit-before"));
    // The first argument picks the setting: false is the unit here, true is the language further
    // down.
    ASSERT_NO_FATAL_FAILURE(chooseInSettings(false, SizeUnitExt::unitName(wanted), QStringLiteral("settings-unit")));
    ASSERT_TRUE(testutil::waitUntil([&] { return ruler->painter().sizeUnit == wanted; }));
    EXPECT_EQ(canvas()->axisY()->painter().sizeUnit, wanted);
    // The ruler: the new unit in its corner, the same marks numbered in it.
    const QStringList rulerAfter = acctRulerTexts(ruler);
    // The marks are compared by index, so both paintings must have the same number of entries.
    ASSERT_EQ(rulerAfter.size(), rulerBefore.size()) << rulerAfter.join(',').toStdString();
    EXPECT_EQ(rulerAfter.front(), SizeUnitExt::name(wanted));
    // Converts an old value to the new unit: 4 inches become 101.6 mm, and 100 mm become about
    // 3.94 inches.
    const double factor = wanted == SizeUnit::mm ? 25.4 : 1 / 25.4;
    // Starts at 1 because entry 0 is the unit. The tolerance is 1 plus one percent of the expected
    // value, to allow for rounded numbers on the ruler: 100 mm gives 3.94 inches with a tolerance
    // of about 1.04, so a mark reading 4 passes.
    for (int i = 1; i < rulerAfter.size(); ++i)
        EXPECT_NEAR(rulerAfter[i].toDouble(), rulerBefore[i].toDouble() * factor, 1.0 + std::abs(rulerBefore[i].toDouble() * factor) * 0.01)
            << rulerBefore[i].toStdString() << " -> " << rulerAfter[i].toStdString();
    // The SIZE input: the same width in the new unit.
    ASSERT_TRUE(testutil::waitUntil([&] {
        const double w = size->fields()[0]->text().toDouble();
        // Allows two percent plus 0.1 for the rounding in the field. A width of 50.8 mm should
        // become 2 inches, and anything from 1.86 to 2.14 is accepted.
        return std::abs(w - widthBefore * factor) <= 0.02 * widthBefore * factor + 0.1;
    })) << size->fields()[0]->text().toStdString() << " from " << widthBefore;
    // The preference holds the text from name(), the same one the ruler shows, while the settings
    // dialog was searched with the text from unitName().
    EXPECT_EQ(prefs()->getString(QStringLiteral("local_selected_sizeUnit_key")), SizeUnitExt::name(wanted));
    // The save reaches the server after the dialog has done its work, so the recorded requests are
    // searched repeatedly until one carries the new unit.
    ASSERT_TRUE(testutil::waitUntil([&] {
        for (const auto& r : server->requestsTo("/software_v2/user/userConfig/saveOrUpd"))
            if (devcloud::Json::parse(r.body, nullptr, false).value("unit", "") == SizeUnitExt::name(wanted).toStdString()) return true;
        return false;
    }));
    // Keeps the fixture's idea of the current unit in step with the app. The last check after
    // signing in again compares the ruler with it.
    unit = wanted;
    shot(QStringLiteral("unit-changed"));
    const AcctDesignTexts english = acctDesignTexts();
    EXPECT_EQ(english.make, QStringLiteral("Make"));
    EXPECT_EQ(english.size, QStringLiteral("Size"));

    // ---- MAKE in English: the output page and the task list ----
    ASSERT_EQ(roadText("CANCEL"), QStringLiteral("Cancel"));
    ASSERT_NO_FATAL_FAILURE(acctMake());
    ASSERT_NO_FATAL_FAILURE(connectMachine(ConnectMode::usb));
    ASSERT_NO_FATAL_FAILURE(acctCheckOutputTexts());
    ASSERT_NO_FATAL_FAILURE(acctAddToTask());
    ASSERT_NO_FATAL_FAILURE(acctCheckTaskListTexts());
    shot(QStringLiteral("task-list-english"));
    // Just the task list is closed. The output page stays open so that the language changes
    // underneath it.
    ASSERT_NO_FATAL_FAILURE(acctCloseDialog(taskList()));

    // ---- the language, changed while the output page shows ----
    ASSERT_NO_FATAL_FAILURE(chooseInSettings(true, QStringLiteral("Deutsch"), QStringLiteral("settings-language")));
    // The other checks get their expected texts from roadText(), so the new translation has to be
    // active before any of them runs.
    ASSERT_TRUE(testutil::waitUntil([&] { return roadText("CANCEL") == QStringLiteral("Abbrechen"); }));
    // The language is stored as its code, not as the name picked in the dialog.
    EXPECT_EQ(prefs()->getString(QStringLiteral("local_selected_language_key")), QStringLiteral("de"));
    ASSERT_NO_FATAL_FAILURE(acctCheckOutputTexts());
    shot(QStringLiteral("output-german"));
    // The task list, with the task made before the change.
    ASSERT_NO_FATAL_FAILURE(acctAddToTask());
    ASSERT_NO_FATAL_FAILURE(acctCheckTaskListTexts());
    shot(QStringLiteral("task-list-german"));
    ASSERT_NO_FATAL_FAILURE(acctCloseTaskListAndOutput());
    // The design page.
    EXPECT_TRUE(testutil::waitUntil([&] { return acctDesignTexts().make == roadText("MAKE"); })) << acctDesignTexts().make.toStdString();
    // Shows that the German word differs from the English one. If both were equal, the check
    // before it would pass without any change on the page.
    EXPECT_NE(roadText("MAKE"), english.make);
    ASSERT_NO_FATAL_FAILURE(selectOnCanvas({rectangle}));
    EXPECT_TRUE(testutil::waitUntil([&] { return acctDesignTexts().size == roadText("SIZE"); })) << acctDesignTexts().size.toStdString();
    // The bars' and the layer panel's own labels follow too.
    for (LeftToolBarAction a : {LeftToolBarAction::drawShapes, LeftToolBarAction::upload, LeftToolBarAction::ai})
        EXPECT_EQ(designPage()->leftToolBar()->item(a)->label(), roadText(BasicToolBarWidget::labelKey(a).toLatin1().constData()));
    {
        // Collects the texts of all labels and buttons below the design page, hidden ones too.
        // Membership is by whole text, so a label that merely contains the word does not count.
        QStringList shown;
        for (QLabel* l : designPage()->findChildren<QLabel*>()) shown << l->text();
        for (QAbstractButton* b : designPage()->findChildren<QAbstractButton*>()) shown << b->text();
        for (const char* key : {"ARRANGE", "COMBINE", "FLIP", "PAGE_SETUP", "LAYERS", "GROUP", "UNGROUP"}) {
            EXPECT_TRUE(shown.contains(roadText(key))) << key << ": " << roadText(key).toStdString();
        }
        // The old words must be gone everywhere on the page, which catches a second label that
        // kept its English text beside a translated one.
        EXPECT_FALSE(shown.contains(QStringLiteral("Arrange")));
        EXPECT_FALSE(shown.contains(QStringLiteral("Layers")));
    }
    {
        UserPopupMenuItemState* menu = acctOpenMenu();
        ASSERT_NE(menu, nullptr);
        QStringList rows;
        for (UserMenuRowButton* r : menu->rows()) rows << r->text();
        // Written out and not looked up through roadText(), so that a missing translation cannot
        // hide by being wrong on both sides.
        EXPECT_TRUE(rows.contains(QStringLiteral("Einstellungen"))) << rows.join(',').toStdString();
        EXPECT_TRUE(rows.contains(QStringLiteral("Abmelden"))) << rows.join(',').toStdString();
        shot(QStringLiteral("menu-german"));
        // Closes the menu without choosing a row, so no action is started.
        for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
        ASSERT_TRUE(testutil::waitUntil([&] { return !mainWindow()->userButton()->popup(); }));
    }
    shot(QStringLiteral("design-german"));

    // ---- a new picture ----
    const QString picture = root.filePath(QStringLiteral("avatar.png"));
    {
        QImage img(64, 64, QImage::Format_ARGB32);
        img.fill(kAcctAvatarColour);
        ASSERT_TRUE(img.save(picture));
    }
    QFile pictureFile(picture);
    ASSERT_TRUE(pictureFile.open(QIODevice::ReadOnly));
    // The encoded file is read back because the upload is later compared with it byte by byte, not
    // pixel by pixel.
    const QByteArray pictureBytes = pictureFile.readAll();
    QStringList offered;
    // Stands in for the file dialog: it notes the extensions it is asked for and returns a future
    // that is already finished, so no native dialog opens. The path is captured by value, the list
    // by reference.
    LayerCommonOperation::setFilePicker([&offered, picture](const QStringList& extensions) {
        offered = extensions;
        return QtFuture::makeReadyFuture(std::optional<QString>(picture));
    });
    {
        UserPopupMenuItemState* menu = acctOpenMenu();
        ASSERT_NE(menu, nullptr);
        click(menu->editButton());
    }
    UserInfoEditView* profile = acctOpenDialog<UserInfoEditView>();
    ASSERT_NE(profile, nullptr);
    // Waits until the profile has been filled in, so that saving does not start from an empty
    // form.
    ASSERT_TRUE(testutil::waitUntil([&] { return !profile->firstNameField()->text().isEmpty(); }));
    shot(QStringLiteral("profile"));
    click(profile->changeAvatarLink());
    // The picked picture is shown from its bytes before anything is saved. After the upload the
    // avatars are expected to come from an address instead.
    ASSERT_TRUE(testutil::waitUntil([&] { return profile->avatar()->source() == UserAvatar::Source::bytes; }));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("webp")}));
    EXPECT_EQ(profile->avatar()->image().pixel(profile->avatar()->image().rect().center()), kAcctAvatarColour);
    shot(QStringLiteral("profile-new-picture"));
    QPointer<UserInfoEditView> profileGuard(profile);
    click(profile->saveButton());
    // The guard is tested first because the dialog closes by itself after saving, and the raw
    // pointer may then be invalid.
    ASSERT_TRUE(testutil::waitUntil([&] { return profileGuard && profile->banner()->isVisible(); }));
    EXPECT_EQ(profile->banner()->text(), roadText("SAVED_SUCCESSFULLY"));
    shot(QStringLiteral("profile-saved"));
    // The dialog goes away with no further click after the banner, hence the longer limit of 20
    // seconds.
    ASSERT_TRUE(testutil::waitUntil([&] { return profileGuard.isNull() || !profileGuard->isVisible(); }, 20000));
    // devcloud holds the picture as sent, and serves it at the profile's address.
    std::vector<devcloud::Request> uploads;
    // Requests to this path with other methods are left out. Exactly one PUT must remain, so a
    // single click on save that sent the profile twice would fail.
    for (const auto& r : server->requestsTo("/software_v2/user/userinfo"))
        if (r.method == "PUT") uploads.push_back(r);
    ASSERT_EQ(uploads.size(), 1u);
    const auto part = uploads.back().parts.find("multipartFile");
    ASSERT_NE(part, uploads.back().parts.end());
    EXPECT_EQ(part->second.filename, "avatar.png");
    EXPECT_EQ(QByteArray::fromStdString(part->second.content), pictureBytes);
    std::string avatarUrl;
    // The profile is handed to a callback, so the address is copied out for use after the call. A
    // missing value becomes an empty string and fails the next check.
    server->withProfile(kDemoEmail.toStdString(), [&](devcloud::Json& p) { avatarUrl = p.value("avatarUrl", ""); });
    EXPECT_NE(avatarUrl.find(devcloud::Server::kUploadedAvatarPrefix), std::string::npos) << avatarUrl;
    // The menu shows it: the button and the popup's header.
    UserInfoView* user = mainWindow()->userButton();
    ASSERT_TRUE(testutil::waitUntil([&] { return user->controller()->avatarUrl == QString::fromStdString(avatarUrl); }));
    // True once the avatar has finished loading from an address and its centre has the picture's
    // colour. The null test comes before the pixel is read, and QColor drops the alpha so that the
    // colour alone is compared.
    const auto showsPicture = [](UserAvatar* a) {
        const QImage& i = a->image();
        return a->source() == UserAvatar::Source::url && !a->isLoading() && !i.isNull() &&
               QColor(i.pixel(i.rect().center())).rgb() == QColor(kAcctAvatarColour).rgb();
    };
    EXPECT_TRUE(testutil::waitUntil([&] { return showsPicture(user->avatar()); }));
    {
        UserPopupMenuItemState* menu = acctOpenMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(testutil::waitUntil([&] { return menu->avatar() && showsPicture(menu->avatar()); }));
        shot(QStringLiteral("menu-new-picture"));
        for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
        ASSERT_TRUE(testutil::waitUntil([&] { return !user->popup(); }));
    }

    // ---- feedback ----
    ASSERT_NO_FATAL_FAILURE(acctMenuRow("FEEDBACK", QStringLiteral("menu-feedback")));
    FeedbackView* feedback = acctOpenDialog<FeedbackView>();
    ASSERT_NE(feedback, nullptr);
    // The entries are picked by index, so both lists have to be complete before the first click.
    ASSERT_TRUE(testutil::waitUntil([&] { return feedback->deviceMenu()->count() == 4 && feedback->functionMenu()->count() == 4; }));
    click(feedback->emailField());
    QTest::keyClicks(feedback->emailField(), QStringLiteral("reply_to@penwick.test"));
    // The machine model and the function picked from their lists.
    const auto pick = [&](DropdownMenuButton* menu, int index) {
        click(menu);
        ASSERT_TRUE(testutil::waitUntil([&] { return menu->popupWindow() != nullptr; }));
        QAbstractItemView* v = menu->view();
        // visualRect() answers in viewport coordinates, which is why the clicks go to the viewport
        // and not to the view itself.
        const QRect cell = v->visualRect(v->model()->index(index, 0));
        // A release in the first moments after the list opened is not taken as a pick; the user
        // clicks again.
        for (int i = 0; i < 20 && menu->popupWindow(); ++i) {
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, cell.center());
            // A timeout here is not a failure: it leads to the next try. With 20 tries of half a
            // second each, a list that will not close gives up after about ten seconds.
            testutil::waitUntil([&] { return menu->popupWindow() == nullptr; }, 500);
        }
        ASSERT_EQ(menu->popupWindow(), nullptr);
    };
    // Index 1 is the second entry. The record on the server must then hold d2 for the device and
    // f2 for the function.
    ASSERT_NO_FATAL_FAILURE(pick(feedback->deviceMenu(), 1));
    ASSERT_TRUE(testutil::waitUntil([&] { return feedback->deviceMenu()->currentText() == QStringLiteral("Penwick Cut Mini"); }));
    ASSERT_NO_FATAL_FAILURE(pick(feedback->functionMenu(), 1));
    ASSERT_TRUE(testutil::waitUntil([&] { return feedback->functionMenu()->currentText() == QStringLiteral("Cutting"); }));
    click(feedback->contentField());
    const QString message = QStringLiteral("The ruler could show centimetres too.");
    QTest::keyClicks(feedback->contentField(), message);
    // The message has 37 characters, so the counter must read 37/1000. This also shows that no
    // typed key was lost.
    EXPECT_EQ(feedback->counterText(), QStringLiteral("%1/1000").arg(message.size()));
    shot(QStringLiteral("feedback-filled"));
    QPointer<FeedbackView> feedbackGuard(feedback);
    click(feedback->submitButton());
    // The notice is shown for a limited time, so it is looked for straight after the click and
    // before waiting for the dialog to close.
    ASSERT_TRUE(testutil::waitUntil([&] { return EasyLoading::currentText() == roadText("SUCCESSFULLY_SUBMITTED"); }));
    shot(QStringLiteral("feedback-sent"));
    ASSERT_TRUE(testutil::waitUntil([&] { return feedbackGuard.isNull() || !feedbackGuard->isVisible(); }, 20000));
    devcloud::Json held;
    server->withStore("feedback", [&](devcloud::Json& s) { held = s; });
    ASSERT_TRUE(held.is_array());
    // Exactly one record: the click on submit must not have sent the feedback twice.
    ASSERT_EQ(held.size(), 1u) << held.dump();
    // The reply address differs from the account's email on purpose of the check: the record must
    // keep the typed address here and the signed-in user in its own field.
    EXPECT_EQ(held[0].value("mailbox", ""), "reply_to@penwick.test");
    EXPECT_EQ(held[0].value("feedbackContent", ""), message.toStdString());
    EXPECT_EQ(held[0].value("deviceId", ""), "d2");
    EXPECT_EQ(held[0].value("functionId", ""), "f2");
    EXPECT_EQ(held[0].value("user", ""), kDemoEmail.toStdString());

    // ---- about and terms ----
    ASSERT_NO_FATAL_FAILURE(acctMenuRow("ABOUT_NORVEL_PENWICK", QStringLiteral("menu-about")));
    AboutView* about = acctOpenDialog<AboutView>();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->titleLabel()->text(), QStringLiteral("Über Norvel Penwick"));
    // The version may be filled in after the dialog opens, so its text is awaited, and just the
    // leading V is checked.
    ASSERT_TRUE(testutil::waitUntil([&] { return about->versionLabel()->text().startsWith(u'V'); }));
    EXPECT_TRUE(about->notice()->text().contains(roadText("THANKS_FOR")));
    shot(QStringLiteral("about"));
    ASSERT_NO_FATAL_FAILURE(acctCloseDialog(about));

    ASSERT_NO_FATAL_FAILURE(acctMenuRow("TERMS", QStringLiteral("menu-terms")));
    TermsView* terms = acctOpenDialog<TermsView>();
    ASSERT_NE(terms, nullptr);
    EXPECT_EQ(terms->titleLabel()->text(), roadText("TERMS"));
    // German reads the English version.
    EXPECT_EQ(terms->visibleVersion(), QStringLiteral("en"));
    EXPECT_FALSE(terms->browser()->toPlainText().trimmed().isEmpty());
    shot(QStringLiteral("terms"));
    ASSERT_NO_FATAL_FAILURE(acctCloseDialog(terms));

    // ---- sign out ----
    ASSERT_NO_FATAL_FAILURE(acctMenuRow("SIGN_OUT", QStringLiteral("menu-sign-out")));
    ASSERT_TRUE(testutil::waitUntil([&] { return run->currentRoute() == AppPages::login; }));
    LoginWidget* login = nullptr;
    // The login page is searched for again on each poll, because it may not exist yet when the
    // route has already changed.
    ASSERT_TRUE(testutil::waitUntil([&] {
        login = run->window()->findChild<LoginWidget*>();
        return login && login->isVisible() && login->signInButton()->isVisible();
    }));
    EXPECT_TRUE(testutil::waitUntil([&] { return run->window()->size() == QSize(900, 590); }))
        << run->window()->width() << " x " << run->window()->height();
    shot(QStringLiteral("signed-out"));
    // Nothing of the account is left: neither in the store nor in its file, nor in the secret store.
    Preferences* p = prefs();
    ASSERT_NE(p, nullptr);
    // Writes pending changes out first, so that the file read below shows the same state as the
    // store in memory.
    ASSERT_TRUE(p->flush());
    for (const char* key : {"user_token", "user_userId", "login-password", "login-time", "user_userInfo"})
        EXPECT_FALSE(p->containsKey(QString::fromLatin1(key))) << key;
    // The whole store must be empty, not just the password entry that was checked after the first
    // sign-in.
    EXPECT_TRUE(secrets->values.empty());
    QFile stored(p->filePath());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << p->filePath().toStdString();
    const QByteArray onDisk = stored.readAll();
    // The file has to lie below the test's own directory, which shows that the run did not work on
    // the user's real preferences.
    EXPECT_TRUE(QDir(p->filePath()).absolutePath().startsWith(root.path())) << p->filePath().toStdString();
    // The quotes are part of the search, so the key is matched as a complete name and not as a
    // piece of a longer one.
    EXPECT_FALSE(onDisk.contains("\"user_token\"")) << onDisk.toStdString();
    EXPECT_FALSE(onDisk.contains(kDemoPassword.toUtf8())) << onDisk.toStdString();
    EXPECT_FALSE(onDisk.contains(avatarUrl.c_str())) << onDisk.toStdString();
    // The unit and the language are the user's choice on this computer and stay.
    EXPECT_EQ(p->getString(QStringLiteral("local_selected_language_key")), QStringLiteral("de"));

    // ---- and back in ----
    click(login->emailField());
    // Selects whatever the field already holds, so that the typed text replaces it and is not
    // appended.
    QTest::keyClick(login->emailField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(login->emailField(), kDemoEmail);
    click(login->passwordField());
    QTest::keyClick(login->passwordField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(login->passwordField(), kDemoPassword);
    shot(QStringLiteral("sign-in-again"));
    click(login->signInButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return run->currentRoute() == AppPages::mainWindow; }));
    ASSERT_TRUE(testutil::waitUntil([&] { return designPage() && designPage()->isVisible() && mainWindow(); }));
    // Has to be fetched again: the earlier button went away with the main window at sign-out, and
    // the old pointer must not be used.
    user = mainWindow()->userButton();
    ASSERT_TRUE(testutil::waitUntil([&] { return user->controller()->email == kDemoEmail; }));
    // The address was gone from the preferences file after signing out, so the picture shown now
    // depends on the profile fetched with the new sign-in.
    EXPECT_TRUE(testutil::waitUntil([&] { return showsPicture(user->avatar()); }));
    EXPECT_TRUE(p->getString(QStringLiteral("user_token")).has_value());
    EXPECT_EQ(roadText("CANCEL"), QStringLiteral("Abbrechen"));
    // The canvas is new after the second sign-in, so its ruler has to take up the unit chosen
    // before signing out.
    EXPECT_TRUE(testutil::waitUntil([&] { return canvas() && canvas()->axisX()->painter().sizeUnit == unit; }));
    shot(QStringLiteral("signed-in-again"));
}
