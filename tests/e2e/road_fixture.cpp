#include "road_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QUrl>

#include "core/application/application.h"
#include "core/device/device_manager.h"
#include "core/graphic/layer/text_layer.h"
#include "core/painting_board/painting_board.h"
#include "core/provider/cut_task_provider.h"
#include "cutterlink_plugin_ffi/cutterlink_lib.h"
#include "foundation/config/global_instance.h"
#include "localization/string_ext.h"
#include "pages/canvas_design/basic_tool_bar/basic_tool_bar_widget.h"
#include "pages/canvas_design/design_shell/design_board_widget.h"
#include "pages/canvas_design/desk_drop/desk_drop_widget.h"
#include "widgets/button/pel_custom_tool_button.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_controller.h"
#include "pages/canvas_design/design_shell/design_shell_widget.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_widget.h"
#include "pages/canvas_design/main_canvas/main_canvas_widget.h"
#include "pages/device/connect/connect_views.h"
#include "pages/device/connect/device_connect_controller.h"
#include "pages/device/connect/device_connect_widget.h"
#include "pages/device/connect/machine_choose_view.h"
#include "pages/device/cut_task/cut_task_list_view.h"
#include "pages/device/output_config/output_config_controller.h"
#include "pages/device/output_config/output_config_view.h"
#include "pages/device/output_config/widgets/cutting_parameter/widgets/cutting_layers/cutting_layers_widget.h"
#include "pages/canvas_design/layer_tool_bar/color_tools_widget.h"
#include "pages/canvas_design/layer_tool_bar/tool_menu_widgets.h"
#include "pages/canvas_design/layer_tree/layer_tile.h"
#include "pages/canvas_design/layer_tree/layer_tree_view.h"
#include "pages/canvas_design/text_field/custom_text_field_widget.h"
#include "pages/canvas_design/main_canvas/axis_widget.h"
#include "pages/guide/guide_tips_widget.h"
#include "pages/login_register/login_widget.h"
#include "pages/material/material_find_item.h"
#include "pages/material/material_new_widget.h"
#include "pages/material/material_scroll_item.h"
#include "pages/setting/set/set_view.h"
#include "pages/user/user_info_view.h"
#include "pages/user/user_popup_menu_item.h"
#include "widgets/button/round_fill_button.h"
#include "widgets/color_picker/color_picker.h"
#include "widgets/tool_input_button/tool_input_button.h"
#include "pages/main_window/main_window_widget.h"
#include "core/graphic/common/nv_shape.h"
#include "core/event/common_tool_action.h"
#include "platform/window_manager.h"
#include "route/app_navigator.h"
#include "route/app_pages.h"
#include "route/app_widget.h"
#include "route/quit_dialog.h"
#include "support/test_util.h"
#include "widgets/button/toggle_switch_button.h"
#include "widgets/easy_loading/easy_loading.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/network_image/network_image_view.h"
#include "widgets/popover/popover_button.h"
#include "support/build_paths.h"

namespace {

// The machine the road connects: one "SimCutter One" over USB and Bluetooth, with paper loaded;
// jobs move only when the road advances them.
const char* const kRoadScenario =
    R"({"tick_ms":-1,"progress_ticks":4,"machines":[{"sn":"PW2024000001","product_name":"SimCutter One","mainctrl":"S",)"
    R"("ver":"1.0.0","fv":"1.0.0","ble_name":"SimCutter-0001","ble_addr":"00:11:22:33:44:01","port":"ttyACM0",)"
    R"("usb":true,"ble":true,"paper":true}]})";

}  // namespace

// Looks the key up at the time of the call, so a comparison with a widget's label follows the
// language in use then. changeLanguage relies on this: the same key must give another text once
// the translation is in.
QString roadText(const char* key) { return StringExt::localString(QString::fromLatin1(key)); }

// The server has to listen before any step runs, because startApp puts its address into the start
// plan. If an assertion fails here, googletest skips the test body but still calls TearDown.
void RoadTest::SetUp() {
    ASSERT_TRUE(root.isValid());
    server = std::make_unique<devcloud::Server>();
    ASSERT_GT(server->start(), 0);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder is named after the suite and the test, so a test "walk" in suite "Road" writes to
    // "Road.walk". The two-argument arg() fills both places in one pass, so a percent sign in a
    // name is not taken for a placeholder.
    shots = std::make_unique<StepShots>((build_paths::e2eShotsDir() + QStringLiteral("/%1.%2"))
                                            .arg(QString::fromLatin1(info->test_suite_name()),
                                                 QString::fromLatin1(info->name())));
}

// Takes things down from the outside in: open modal routes first, then the app, and the server
// last, so that the app still has its cloud while it closes. The events are drained after each of
// the first two stages to let pending work finish before the next one. The server is checked for
// null because SetUp can fail before it creates one.
void RoadTest::TearDown() {
    for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
    testutil::drainEvents();
    run.reset();
    testutil::drainEvents();
    if (server) server->stop();
}

// ---- widgets ----

MainWindowWidget* RoadTest::mainWindow() const {
    // A main window that exists but is hidden counts as absent. The result is null before the app
    // has started and until the window shows, so the waits can poll this accessor from the start.
    if (!run || !run->window()) return nullptr;
    auto* w = run->window()->findChild<MainWindowWidget*>();
    return w && w->isVisible() ? w : nullptr;
}

// Passes on the null of mainWindow() but does not look at the page's own visibility. Steps that
// need the page on screen ask isVisible() themselves.
DesignShellWidget* RoadTest::designPage() const {
    MainWindowWidget* m = mainWindow();
    return m ? m->findChild<DesignShellWidget*>() : nullptr;
}

MainCanvasWidget* RoadTest::canvas() const {
    DesignShellWidget* d = designPage();
    return d ? d->board()->canvas() : nullptr;
}

OutputConfigView* RoadTest::outputPage() const {
    DesignShellWidget* d = designPage();
    return d ? d->outputOverlay() : nullptr;
}

CutTaskListView* RoadTest::taskList() const { return openPage<CutTaskListView>(); }

Application* RoadTest::app() const { return Application::instance(); }

PaintingBoard* RoadTest::board() const { return app() ? app()->paintingBoard() : nullptr; }

// Without a board the list is empty rather than an error, so callers can compare sizes without a
// null check.
LayerList RoadTest::designLayers() const { return board() ? board()->layerProvider->getLayers() : LayerList{}; }

// Compares the layer handles, not their contents, and returns the first one that was not in the
// earlier list, or null if there is none. Callers first wait for the count to move by the expected
// step. After a weld two layers have left and one has come, so the count drops by one and the
// newcomer is the result.
LayerPtr RoadTest::addedSince(const LayerList& before) const {
    for (const LayerPtr& l : designLayers())
        if (std::find(before.begin(), before.end(), l) == before.end()) return l;
    return nullptr;
}

// ---- input ----

void RoadTest::click(QWidget* w, std::optional<QPoint> at, Qt::KeyboardModifiers mods) {
    // The fatal assertions here end click itself and not the step that called it. A step notices a
    // click that did not happen at its next wait, so each click should be followed by a check of
    // its effect.
    ASSERT_NE(w, nullptr);
    // The guarded pointer becomes null if the widget is destroyed while it is waited for. The wait
    // then ends at once, and the null check below reports the loss instead of touching a dead
    // widget.
    QPointer<QWidget> target(w);
    // A freshly built widget takes input once its layout has had its turn; a control that a change
    // enables is enabled at the refresh after it, as the user sees it.
    ASSERT_TRUE(testutil::waitUntil([&] { return !target || (target->isVisible() && target->isEnabled()); }));
    ASSERT_FALSE(target.isNull());
    // The window is made active before the press. The click point is in the widget's own
    // coordinates and falls back to its centre.
    activate(target);
    QTest::mouseClick(target, Qt::LeftButton, mods, at.value_or(target->rect().center()));
}

void RoadTest::activate(QWidget* w) {
    // A press on a window makes it the active one, as the window manager does; offscreen there is
    // none to hand the activation back when a popup window closes.
    QWidget* top = w->window();
    if (QApplication::activeWindow() != top) {
        top->activateWindow();
        QApplication::setActiveWindow(top);
        // The result of this bounded wait is dropped on purpose: activation is a preparation, and
        // the step that follows has its own check.
        testutil::waitUntil([&] { return QApplication::activeWindow() == top; }, 5000);
    }
}

// Hands the card back through a reference because googletest's fatal assertions need a function
// that returns void. If the first wait fails, the caller's pointer is left as it was.
void RoadTest::firstLatestCard(MaterialNewWidget* library, MaterialScrollItem*& card) {
    MaterialFindItem* row = library->row(1);
    ASSERT_TRUE(testutil::waitUntil([&] { return row->strip()->cards().contains(0) && row->strip()->cards()[0]->isVisible(); }));
    library->discoverScroll()->ensureWidgetVisible(row);
    testutil::drainEvents();
    // The card is looked up again after scrolling and draining rather than kept from the first
    // wait, so the pointer is the one the strip holds now. Its cover must also have finished
    // loading before the card is used.
    card = row->strip()->cards()[0];
    ASSERT_TRUE(testutil::waitUntil([&] { return !card->coverLoading(); }));
}

// The pointer moves onto the card first, and the press waits until the card reports the hover, so
// whatever the card shows or accepts under the pointer is there when the click arrives. The point
// is in the card's coordinates.
void RoadTest::pointAndClick(MaterialScrollItem* card, QPointF at) {
    activate(card);
    QTest::mouseMove(card, at.toPoint());
    ASSERT_TRUE(testutil::waitUntil([&] { return card->isHovered(); }));
    QTest::mouseClick(card, Qt::LeftButton, {}, at.toPoint());
    testutil::drainEvents();
}

void RoadTest::dragOnCanvas(QPointF from, QPointF to) {
    QWidget* surface = canvas()->canvas();
    activate(surface);
    const QPoint a = from.toPoint(), b = to.toPoint();
    QTest::mouseMove(surface, a);
    QTest::mousePress(surface, Qt::LeftButton, {}, a);
    // Moves in eight steps so that the canvas sees a drag and not a jump. Multiplying before
    // dividing makes the last step land exactly on the end point: for a distance of (200, 140) the
    // first move is (25, 18) after rounding and the eighth is (200, 140).
    for (int i = 1; i <= 8; ++i) QTest::mouseMove(surface, a + (b - a) * i / 8);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, b);
    testutil::drainEvents();
}

void RoadTest::clickOnCanvas(QPointF at, Qt::KeyboardModifiers mods) {
    QWidget* surface = canvas()->canvas();
    activate(surface);
    QTest::mouseMove(surface, at.toPoint());
    QTest::mouseClick(surface, Qt::LeftButton, mods, at.toPoint());
    testutil::drainEvents();
}

// The box is used as it stands for positions on the canvas widget. A null layer, or one without a
// box, gives an empty rectangle whose centre is (0, 0), so a caller that needs a real position
// must pass a layer that is on the board.
QRectF RoadTest::onCanvas(const LayerPtr& layer) const {
    const std::optional<QRectF> b = layer ? layer->boundingBox() : std::nullopt;
    return b.value_or(QRectF());
}

// Sends one JSON command to the simulated machine. The steps take 0 as the sign that it was
// accepted and assert on it before they look for any effect.
int RoadTest::simControl(const std::string& json) { return Cutterlink::simControl(QString::fromStdString(json)); }

// ---- the steps ----

void RoadTest::startApp() {
    AppStartPlan plan;
    plan.root = root.path();
    plan.serverRoot = QString::fromStdString(server->baseUrl());
    plan.cutterlinkLibrary = build_paths::cutterlinkLibrary();
    plan.scenario = kRoadScenario;
    run = std::make_unique<AppStart>(plan);
    // On failure the messages collected by the start are printed, since no window may exist yet to
    // show what went wrong.
    ASSERT_TRUE(run->run()) << run->fatal.join('\n').toStdString();
    ASSERT_TRUE(testutil::waitUntil([&] { return run->currentRoute() == AppPages::login; }));
    // The start's translation download goes to the stand-in too: the road needs no other host.
    EXPECT_TRUE(testutil::waitUntil([&] { return translationServed("en-US"); }));
    LoginWidget* page = nullptr;
    // The route can name the login page before its widgets are on screen. The page is looked up
    // afresh at each poll, and the sign-in button has to be visible too before the step ends.
    ASSERT_TRUE(testutil::waitUntil([&] {
        page = run->window()->findChild<LoginWidget*>();
        return page && page->isVisible() && page->signInButton()->isVisible();
    }));
    shot(QStringLiteral("sign-in"));
}

// Needs the login page that startApp waited for. It leaves the app on the design page with a
// session and with the tour closed, which is where the drawing steps begin.
void RoadTest::signIn() {
    auto* page = run->window()->findChild<LoginWidget*>();
    ASSERT_NE(page, nullptr);
    click(page->emailField());
    QTest::keyClicks(page->emailField(), kDemoEmail);
    click(page->passwordField());
    QTest::keyClicks(page->passwordField(), kDemoPassword);
    // Asks the app to remember the sign-in. The second start at the end of the road expects to
    // reach the main window without passing the login page.
    click(page->rememberButton());
    shot(QStringLiteral("sign-in-filled"));
    click(page->signInButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return run->currentRoute() == AppPages::mainWindow; }));
    ASSERT_TRUE(testutil::waitUntil([&] { return designPage() && designPage()->isVisible() && board(); }));
    shot(QStringLiteral("design-page"));
    // A first sign-in starts the tour; SKIP ends it.
    GuideTipsWidget* tips = nullptr;
    ASSERT_TRUE(testutil::waitUntil([&] {
        for (GuideTipsWidget* t : run->window()->findChildren<GuideTipsWidget*>())
            if (t->isVisible()) tips = t;
        return tips != nullptr;
    }));
    shot(QStringLiteral("tour"));
    // SKIP may either hide the tour or destroy it. The guarded pointer lets the wait accept both
    // endings without reading a deleted widget.
    QPointer<GuideTipsWidget> tour(tips);
    click(tips->skipButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return tour.isNull() || !tour->isVisible(); }));
    ASSERT_TRUE(app()->isSelectSession());
}

// Opens the user menu and picks a row by its text in the current language, so the same key works
// before and after a language change. A key without a row fails with the key's name in the
// message.
void RoadTest::chooseUserMenuRow(const char* key) {
    UserInfoView* user = mainWindow()->userButton();
    click(user);
    ASSERT_TRUE(testutil::waitUntil([&] { return user->popup() && user->popup()->isVisible(); }));
    UserMenuRowButton* row = nullptr;
    for (UserMenuRowButton* r : user->popup()->state()->rows())
        if (r->text() == roadText(key)) row = r;
    ASSERT_NE(row, nullptr) << key;
    click(row);
}

void RoadTest::signOut() {
    ASSERT_NO_FATAL_FAILURE(chooseUserMenuRow("SIGN_OUT"));
    ASSERT_TRUE(testutil::waitUntil([&] { return run->currentRoute() == AppPages::login; }));
}

// Differs from signIn in three ways: both fields are cleared first, so that text already in them
// cannot mix with what is typed, the remember button is left alone, and no tour is waited for.
void RoadTest::signInAgain() {
    LoginWidget* page = nullptr;
    ASSERT_TRUE(testutil::waitUntil([&] {
        page = run->window()->findChild<LoginWidget*>();
        return page && page->isVisible() && page->signInButton()->isVisible();
    }));
    page->emailField()->clear();
    click(page->emailField());
    QTest::keyClicks(page->emailField(), kDemoEmail);
    page->passwordField()->clear();
    click(page->passwordField());
    QTest::keyClicks(page->passwordField(), kDemoPassword);
    click(page->signInButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return run->currentRoute() == AppPages::mainWindow; }));
    ASSERT_TRUE(testutil::waitUntil([&] { return designPage() && designPage()->isVisible() && board(); }));
}

void RoadTest::drawRectangleAndEllipse() {
    DesignShellWidget* page = designPage();
    BasicToolBarWidget* bar = page->leftToolBar();
    const QRectF area = canvas()->canvas()->rect();
    const QPointF c = area.center();
    // Offsets from the canvas centre, chosen so that the shapes overlap. The rectangle's lower
    // right corner at (-60, -20) lies inside the ellipse, whose drag box runs from (-140, -100) to
    // (40, 60), so their union is a single contour. The middle of each shape's top edge stays
    // clear of the other shape, which is where selectOnCanvas clicks.
    const struct {
        NVShape shape;
        QPointF from, to;
        LayerPtr* keep;
    } shapes[] = {
        {NVShape::rectangle, c + QPointF(-260, -160), c + QPointF(-60, -20), &rectangle},
        {NVShape::circle, c + QPointF(-140, -100), c + QPointF(40, 60), &ellipse},
    };
    for (const auto& s : shapes) {
        const LayerList before = designLayers();
        click(bar->item(LeftToolBarAction::drawShapes));
        ASSERT_TRUE(testutil::waitUntil([&] { return bar->shapePopup() != nullptr; }));
        // The button in the popup carries the shape's name as its object name. If there is none,
        // the null pointer is caught by the assertion in click.
        QWidget* button = bar->shapePopup()->page()->findChild<QWidget*>(ShapeExt::toString(s.shape));
        click(button);
        // The drag waits until the popup is gone, so that it is drawn on the canvas and not taken
        // by the menu.
        ASSERT_TRUE(testutil::waitUntil([&] { return bar->shapePopup() == nullptr; }));
        dragOnCanvas(s.from, s.to);
        ASSERT_TRUE(testutil::waitUntil([&] { return designLayers().size() == before.size() + 1; }));
        *s.keep = addedSince(before);
        shot(QStringLiteral("drawn-%1").arg(ShapeExt::toString(s.shape)));
    }
}

// Works on whatever the design holds at the time: it selects everything, waits until the selection
// is as large as the layer list, and only then goes on to the make button.
void RoadTest::openOutputPage() {
    // SELECT_ALL: the whole design goes to the mat.
    LayerToolBarWidget* top = designPage()->topToolBar();
    click(top->toolButton(LayerToolBarAction::selectAll));
    ASSERT_TRUE(testutil::waitUntil([&] { return board()->selectProvider->selected.size() == designLayers().size(); }));
    ASSERT_TRUE(testutil::waitUntil([&] { return top->makeButton()->isEnabled(); }));
    click(top->makeButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return outputPage() != nullptr && outputPage()->isVisible(); }));
}

// Needs the weld, the recoloured text and the dropped SVG to be in the design already, because the
// three colour groups come from them. addGroupsToTask counts on the same three.
void RoadTest::pressMake() {
    ASSERT_NO_FATAL_FAILURE(openOutputPage());
    OutputConfigController* c = outputPage()->controller();
    // Black (the welded outline), the text's colour and the SVG's blue.
    ASSERT_TRUE(testutil::waitUntil([&] { return c->colorGroups.size() == 3; })) << c->colorGroups.size();
    shot(QStringLiteral("output-page"));
}

// Goes through the connect dialog step by step and waits for the controller's state before it
// presses the next button, as the same bottom button serves several steps. It ends with one
// connected device that has reported its status, and leaves the mode and the device id in members.
void RoadTest::connectMachine(ConnectMode mode) {
    connectedBy = mode;
    MainWindowWidget* m = mainWindow();
    click(m->equipmentMenu());
    ModalRoute* menu = nullptr;
    ASSERT_TRUE(testutil::waitUntil([&] { return (menu = m->equipmentMenu()->lastPopover().route()) != nullptr; }));
    const QList<MainMenuItem*> items = menu->findChildren<MainMenuItem*>();
    ASSERT_FALSE(items.isEmpty());
    ASSERT_EQ(items[0]->item().action, CommonToolAction::deviceConnect);
    shot(QStringLiteral("equipment-menu"));
    click(items[0]);
    DeviceConnectWidget* dialog = nullptr;
    ASSERT_TRUE(testutil::waitUntil([&] { return (dialog = openPage<DeviceConnectWidget>()) != nullptr; }));
    // Guards the dialog so that the end of the step can wait for its destruction and not just for
    // its hiding.
    QPointer<DeviceConnectWidget> guard(dialog);
    DeviceConnectController* c = dialog->controller();

    // Type, medium, tutorial, search, CONNECT on the machine's row, CONTINUE, DONE.
    MachineChooseView* picker = nullptr;
    // The cast gives null while another step's content is shown, so the wait also covers the
    // change of content.
    ASSERT_TRUE(testutil::waitUntil([&] {
        picker = qobject_cast<MachineChooseView*>(dialog->stepContent());
        return picker && picker->isVisible() && !picker->tiles().isEmpty();
    }));
    shot(QStringLiteral("connect-type"));
    click(picker->nextButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return c->connectType == ConnectType::selectConnectType; }));
    click(dialog->mediumTiles()[mode == ConnectMode::usb ? 0 : 1]);
    ASSERT_TRUE(testutil::waitUntil([&] { return c->connectMode == mode; }));
    shot(QStringLiteral("connect-medium"));
    click(dialog->bottomButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return c->connectType == ConnectType::ready; }));
    shot(QStringLiteral("connect-tutorial"));
    click(dialog->bottomButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return c->connectType == ConnectType::scanSuccess; }));
    // The two media name the same machine differently. Over USB the label is the product name with
    // 0001, the last four digits of the scenario's serial number; over Bluetooth it is the
    // scenario's ble_name.
    const QString label = mode == ConnectMode::usb ? QStringLiteral("SimCutter One_0001") : QStringLiteral("SimCutter-0001");
    QWidget* row = nullptr;
    ASSERT_TRUE(testutil::waitUntil([&] {
        // Cleared at each poll so that a row found in an earlier round, which a refreshed list may
        // have deleted, is not used.
        row = nullptr;
        for (QWidget* r : dialog->stepContent()->findChildren<QWidget*>(QStringLiteral("deviceItem"))) {
            auto* l = r->findChild<QLabel*>(QStringLiteral("label"));
            if (l && l->text() == label && r->isVisible()) row = r;
        }
        return row != nullptr;
    }));
    shot(QStringLiteral("connect-found"));
    click(row->findChild<QPushButton*>(QStringLiteral("connect")));
    // click waits for a button to be enabled, but this one also has an inert state of its own. The
    // step therefore waits for that to end before it presses CONTINUE.
    ASSERT_TRUE(testutil::waitUntil([&] { return !static_cast<StepBtnView*>(dialog->bottomButton())->isInert(); }));
    shot(QStringLiteral("connect-connected"));
    click(dialog->bottomButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return c->connectType == ConnectType::alreadyConnectDevice; }));
    shot(QStringLiteral("connect-list"));
    click(dialog->doneButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return guard.isNull(); }));
    ASSERT_EQ(DeviceManager::instance().devices.size(), 1);
    deviceId = (mode == ConnectMode::usb ? QStringLiteral("usb-") : QStringLiteral("ble-")) + kSerial;
    // The device enters the list before its first status arrives, so the status is waited for
    // separately.
    ASSERT_TRUE(testutil::waitUntil([&] { return DeviceManager::instance().devices[0].status.has_value(); }));
    shot(QStringLiteral("connected"));
}

void RoadTest::tickEveryGroupToCut() {
    OutputConfigView* out = outputPage();
    ASSERT_NE(out, nullptr);
    OutputConfigController* c = out->controller();
    auto* sw = out->workModeSwitch();
    ASSERT_NE(sw, nullptr);
    // The switch is one widget with several segments, so the second one is chosen by clicking the
    // centre of its rectangle instead of the centre of the widget.
    click(sw, sw->segmentRects()[1].center().toPoint());
    ASSERT_TRUE(testutil::waitUntil([&] { return out->cuttingLayers() && out->cuttingLayers()->isVisible(); }));
    _CuttingLayersWidget* list = out->cuttingLayers();
    ASSERT_TRUE(testutil::waitUntil([&] { return list->rowsView()->isVisible(); }));
    // The box may come ticked from an earlier visit; a second press ticks it again.
    for (int i = 0; i < 2 && !c->hasSelectedLayer; ++i) {
        click(list->selectAllBox());
        // This wait may run out without failing the step. If the first press cleared a box that
        // came ticked, nothing is selected after it, the loop goes round once more and the second
        // press selects the groups. If the first press worked, the loop ends there.
        testutil::waitUntil([&] { return c->hasSelectedLayer; }, 5000);
    }
    ASSERT_TRUE(c->hasSelectedLayer);
    ASSERT_TRUE(testutil::waitUntil([&] { return out->addToTaskButton()->isVisible() && c->addToTaskEnabled(); }));
}

void RoadTest::addGroupsToTask() {
    ASSERT_NO_FATAL_FAILURE(tickEveryGroupToCut());
    OutputConfigView* out = outputPage();
    shot(QStringLiteral("groups-ticked"));
    const auto before = app()->cutTaskProvider()->cutTaskList.size();
    click(out->addToTaskButton());
    // One task per colour group.
    ASSERT_TRUE(testutil::waitUntil([&] { return app()->cutTaskProvider()->cutTaskList.size() == before + 3; }))
        << app()->cutTaskProvider()->cutTaskList.size();
    // Takes the tasks added by this step from the end of the list: with 2 tasks there before,
    // mid(2) skips them and gives the three new ones. The later task steps and checkJobFile work
    // from this member.
    tasks = app()->cutTaskProvider()->cutTaskList.mid(before);
    ASSERT_TRUE(testutil::waitUntil([&] { return taskList() && taskList()->cards().size() == tasks.size(); }));
    shot(QStringLiteral("task-list"));
}

// Finds a card by the task it shows. Null means that the list page is not open or that the task
// has no card, and pauseResumeAndStop uses the second case as the sign that a deletion went
// through.
CutTaskCard* RoadTest::cardOf(const CutTaskPtr& t) const {
    CutTaskListView* view = taskList();
    if (!view) return nullptr;
    for (CutTaskCard* c : view->cards())
        if (c->record() == t) return c;
    return nullptr;
}

// Runs the tasks one after the other, each from READY to DONE, and so needs the list as
// addGroupsToTask left it. checkJobFile can then expect one job file per task.
void RoadTest::runTaskToCompletion() {
    for (int n = 0; n < tasks.size(); ++n) {
        task = tasks[n];
        CutTaskCard* card = cardOf(task);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->statusLabel()->text(), roadText("READY"));
        click(card->actionButton());
        ASSERT_TRUE(testutil::waitUntil([&] { return task->status == CutTaskStatus::processing.number; }));
        if (n == 0) shot(QStringLiteral("task-started"));
        // Every tick moves the job; the card follows to 100 %.
        int percent = 0;
        // The bound of 40 ticks keeps a job that does not move from looping for good; the
        // assertion after the loop then reports it.
        for (int i = 0; i < 40 && task->status != CutTaskStatus::finish.number; ++i) {
            ASSERT_EQ(simControl(R"({"op":"advance","count":1})"), 0);
            // A tick need not change the shown percentage, so this wait may run out unpunished.
            // The check below just demands that the number does not fall.
            testutil::waitUntil([&] {
                // Drops the percent sign before converting, so "45%" becomes 45. A text that is no
                // number gives 0.
                return card->percentLabel()->text().chopped(1).toInt() > percent ||
                       task->status == CutTaskStatus::finish.number;
            });
            const int now = card->percentLabel()->text().chopped(1).toInt();
            EXPECT_GE(now, percent);
            percent = now;
            if (n == 0 && i == 1) shot(QStringLiteral("task-progress"));
        }
        // The task reaches its end first and the card follows at its next refresh, so the two are
        // waited for one after the other.
        ASSERT_TRUE(testutil::waitUntil([&] { return task->status == CutTaskStatus::finish.number; }));
        ASSERT_TRUE(testutil::waitUntil([&] { return card->statusLabel()->text() == roadText("DONE"); }));
        EXPECT_EQ(card->percentLabel()->text(), QStringLiteral("100%"));
    }
    shot(QStringLiteral("tasks-done"));
}

// Takes the first task through start, pause, resume and deletion. It needs tasks that have not run
// yet and uses one of them up, so the remaining cards must still read READY at the end.
void RoadTest::pauseResumeAndStop() {
    CutTaskListView* view = taskList();
    ASSERT_NE(view, nullptr);
    task = tasks.front();
    CutTaskCard* card = cardOf(task);
    ASSERT_NE(card, nullptr);
    click(card->actionButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return task->status == CutTaskStatus::processing.number; }));
    ASSERT_EQ(simControl(R"({"op":"advance","count":2})"), 0);
    ASSERT_TRUE(testutil::waitUntil([&] { return card->percentLabel()->text() != QStringLiteral("0%"); }));
    shot(QStringLiteral("running"));
    // PAUSE
    ASSERT_EQ(card->actionButton()->text(), roadText("PAUSE"));
    click(card->actionButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return task->status == CutTaskStatus::pause.number; }));
    ASSERT_TRUE(testutil::waitUntil([&] { return card->statusLabel()->text() == roadText("PAUSE"); }));
    // The percentage at the pause is kept so that the tick after the resume can prove progress:
    // the label has to differ from it.
    const QString pausedAt = card->percentLabel()->text();
    shot(QStringLiteral("paused"));
    // RECOVERY
    ASSERT_EQ(card->actionButton()->text(), roadText("RECOVERY"));
    click(card->actionButton());
    // A resumed task has the status restart and not processing, although its card reads the same
    // as for a running one. The check after the refused deletion expects restart for that reason.
    ASSERT_TRUE(testutil::waitUntil([&] { return task->status == CutTaskStatus::restart.number; }));
    ASSERT_TRUE(testutil::waitUntil([&] { return card->statusLabel()->text() == roadText("IN_PROGRESS"); }));
    ASSERT_EQ(simControl(R"({"op":"advance","count":1})"), 0);
    ASSERT_TRUE(testutil::waitUntil([&] { return card->percentLabel()->text() != pausedAt; }));
    shot(QStringLiteral("resumed"));
    // A running task cannot be deleted; paused, its delete stops the machine and drops the task,
    // and the other tasks wait.
    click(card->deleteButton());
    // That nothing happens cannot be waited for. The events are drained instead, and then the task
    // must still be in the list with its status unchanged.
    testutil::drainEvents();
    EXPECT_TRUE(app()->cutTaskProvider()->cutTaskList.contains(task));
    EXPECT_EQ(task->status, CutTaskStatus::restart.number);
    // The refusal reads whole in its toast.
    const QString refusal = roadText("TASK_IN_PROGRESS_CANNOT_BE_DELETED");
    EXPECT_EQ(EasyLoading::currentText(), refusal);
    EXPECT_TRUE(testutil::waitUntil([&] { return EasyLoading::shownText() == refusal; })) << EasyLoading::shownText().toStdString();
    shot(QStringLiteral("running-not-deleted"));
    click(card->actionButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return task->status == CutTaskStatus::pause.number; }));
    click(card->deleteButton());
    // The tasks member is not shortened by the deletion, so with three tasks added two cards must
    // remain.
    ASSERT_TRUE(testutil::waitUntil([&] { return cardOf(task) == nullptr && view->cards().size() == tasks.size() - 1; }));
    for (CutTaskCard* other : view->cards()) EXPECT_EQ(other->statusLabel()->text(), roadText("READY"));
    // The machine stopped: further ticks finish nothing.
    ASSERT_EQ(simControl(R"({"op":"advance","count":10})"), 0);
    testutil::drainEvents();
    // The task member still holds the record after it has left the list, so its status can be read
    // here.
    EXPECT_NE(task->status, CutTaskStatus::finish.number);
    shot(QStringLiteral("stopped"));
}

// Compares what reached the machine with what the tasks hold, and then looks into the SVGs for the
// results of the weld and the text edit. The jobs must have been sent before, one for each entry
// in tasks.
void RoadTest::checkJobFile() {
    QStringList files, svgs;
    for (QDirIterator it(run->jobsDir(), {QStringLiteral("job_*.json")}, QDir::Files); it.hasNext();) files << it.next();
    ASSERT_EQ(files.size(), tasks.size()) << run->jobsDir().toStdString();
    // The directory is read in no set order. Sorting by name pairs file n with task n, which needs
    // the names to sort in the order in which the tasks were run.
    files.sort();
    for (int n = 0; n < files.size(); ++n) {
        QFile f(files[n]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // With exceptions switched off, broken JSON gives a discarded value instead of a throw. It
        // is not an object, so the next assertion catches it.
        const auto job = nlohmann::ordered_json::parse(f.readAll().toStdString(), nullptr, false);
        ASSERT_TRUE(job.is_object() && job.contains("svg"));
        const QString svg = QString::fromStdString(job["svg"].get<std::string>());
        EXPECT_EQ(svg, tasks[n]->cutArgs->svg) << "the machine gets the device SVG as the task made it";
        EXPECT_TRUE(svg.contains(QStringLiteral("<path")));
        EXPECT_FALSE(svg.contains(QStringLiteral("<text"))) << "texts reach the machine as outlines";
        svgs << svg;
    }
    // The black group is the welded outline: one path of one contour, the rectangle's corner and
    // the ellipse's arc in it. The text's group holds the glyphs' outlines in the text's colour.
    const QString textFill = QStringLiteral("fill=\"%1\"").arg(QColor(textColour).name());
    int welds = 0, texts = 0;
    // Sorts the SVGs by fill colour and counts them. The imported drawing's group matches neither
    // colour and passes uncounted, so the totals below must be exactly one weld and one text.
    for (const QString& svg : svgs) {
        if (svg.contains(QStringLiteral("fill=\"#000000\""))) {
            ++welds;
            EXPECT_EQ(svg.count(QStringLiteral("<path")), 1) << svg.toStdString();
            // Cuts out the data of the first path: from ' d="M0 0L9 0Z" fill=' the first section
            // leaves what follows the opening quote, and the second stops at the closing one,
            // giving 'M0 0L9 0Z'. The space before the d keeps an id attribute from matching.
            const QString d = svg.section(QStringLiteral(" d=\""), 1).section(u'"', 0, 0);
            // Each contour starts with a move command, so the number of M letters is the number of
            // contours. Two would mean that the shapes were put together without being joined.
            EXPECT_EQ(d.count(u'M'), 1) << "one contour: " << d.toStdString();
            EXPECT_TRUE(d.contains(u'C') || d.contains(u'Q')) << "the ellipse's curve survives the weld";
        } else if (svg.contains(textFill)) {
            ++texts;
            const QString d = svg.section(QStringLiteral(" d=\""), 1).section(u'"', 0, 0);
            // Five is the lower limit for five letters; the holes in e and o can add more.
            EXPECT_GE(d.count(u'M'), 5) << "at least one contour per letter of Hello";
        }
    }
    EXPECT_EQ(welds, 1);
    EXPECT_EQ(texts, 1) << textFill.toStdString();
}

void RoadTest::quitWithConfirmation() {
    // Closes whatever an earlier step left open, so that the quit dialog is not asked for from
    // behind a modal route.
    for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
    testutil::drainEvents();
    // The window's close button: the frame asks first.
    run->window()->close();
    QuitDialog* dialog = nullptr;
    // The dialog is a window of its own, so it is searched for among the top-level widgets and not
    // below the main window.
    ASSERT_TRUE(testutil::waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QuitDialog*>(w); d && d->isVisible()) dialog = d;
        return dialog != nullptr;
    }));
    shot(QStringLiteral("quit-dialog"));
    // Closing the window must not end the app by itself; the exit may be recorded only after EXIT
    // is pressed. The final check wants exactly one exit, with code 0.
    EXPECT_TRUE(run->exits.empty());
    QAbstractButton* exit = nullptr;
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (b->text() == roadText("EXIT")) exit = b;
    ASSERT_NE(exit, nullptr);
    click(exit);
    ASSERT_TRUE(testutil::waitUntil([&] { return !run->exits.empty(); }));
    EXPECT_EQ(run->exits, std::vector<int>{0});
}

void RoadTest::addAndEditText() {
    DesignShellWidget* page = designPage();
    const LayerList before = designLayers();
    click(page->leftToolBar()->item(LeftToolBarAction::text));
    const QPointF at = canvas()->canvas()->rect().center() + QPointF(120, 140);
    // The new text waits for the click that places it.
    testutil::drainEvents();
    // Clicks only if the tool has not placed a text by itself, since a click on top of a placed
    // text could change the selection or add a second layer.
    if (designLayers().size() == before.size()) clickOnCanvas(at);
    ASSERT_TRUE(testutil::waitUntil([&] { return designLayers().size() == before.size() + 1; }));
    text = addedSince(before);
    shot(QStringLiteral("text-added"));
    ASSERT_NE(dynamic_cast<TextLayer*>(text.get()), nullptr) << (text ? typeid(*text).name() : "none");
    // A double click on the text opens the box on the canvas.
    const QPoint inside = onCanvas(text).center().toPoint();
    activate(canvas()->canvas());
    testutil::doubleClick(canvas()->canvas(), inside);
    CustomTextFieldWidget* editor = canvas()->textField();
    ASSERT_TRUE(testutil::waitUntil([&] { return editor->isEditing() && editor->field()->hasFocus(); }));
    // Selects the text already in the box so that the typed word replaces it instead of being
    // added to it.
    QTest::keyClick(editor->field(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor->field(), QStringLiteral("Hello"));
    shot(QStringLiteral("text-editing"));
    // A press outside the box writes the text back.
    clickOnCanvas(canvas()->canvas()->rect().bottomRight() - QPointF(40, 40));
    ASSERT_TRUE(testutil::waitUntil([&] { return !editor->isEditing(); }));
    // The layer is looked up again because writing the text back may have put another object in
    // its place. The earlier list dates from before the text was added, so it still singles it
    // out, and the later steps get the current handle.
    text = addedSince(before);
    auto* t = dynamic_cast<TextLayer*>(text.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text, QStringLiteral("Hello"));
    EXPECT_TRUE(text->isVisible());
    shot(QStringLiteral("text-hello"));
}

// Plays a file drag from outside the app by sending the enter, move and drop events by hand. The
// enter event must be accepted first, as a real drag would otherwise not go on to a drop.
// sendEvent returns after the handling, so the data on the stack lives long enough.
void RoadTest::dropSvg() {
    const LayerList before = designLayers();
    QWidget* target = designPage()->board()->deskDrop();
    ASSERT_NE(target, nullptr);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(testutil::fixturePath(QStringLiteral("e2e/badge.svg")))});
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    ASSERT_TRUE(testutil::waitUntil([&] { return designLayers().size() == before.size() + 1; }));
    imported = addedSince(before);
    shot(QStringLiteral("svg-dropped"));
}

// The click on the empty spot clears the old selection; without it the count at the end could
// include layers from an earlier step. The spot, 40 pixels in from the lower right corner, has to
// stay free of drawings.
void RoadTest::selectOnCanvas(const LayerList& layers) {
    // An empty spot first, then each layer's edge with Ctrl held for the second.
    clickOnCanvas(canvas()->canvas()->rect().bottomRight() - QPointF(40, 40));
    for (size_t i = 0; i < layers.size(); ++i) {
        const QRectF b = onCanvas(layers[i]);
        // Aims one pixel below the middle of the top edge, so a box with its top at 100 is clicked
        // at 101. This hits the outline of a rectangle or an ellipse, where the centre could lie
        // under an overlapping shape.
        const QPointF edge(b.center().x(), b.top() + 1);
        // Ctrl goes to the window as a key press as well as into the click's modifiers, so the
        // canvas sees it whichever of the two it follows. The release after each click keeps the
        // key from staying down for later input.
        if (i) QTest::keyPress(run->window(), Qt::Key_Control);
        clickOnCanvas(edge, i ? Qt::ControlModifier : Qt::NoModifier);
        if (i) QTest::keyRelease(run->window(), Qt::Key_Control);
    }
    ASSERT_TRUE(testutil::waitUntil([&] {
        return board()->selectProvider->selected.size() == layers.size();
    })) << "selected " << board()->selectProvider->selected.size();
}

// Needs the two layers kept by drawRectangleAndEllipse. The menu is enabled by the selection, so
// it is opened only after that has taken effect.
void RoadTest::weldRectangleAndEllipse() {
    ASSERT_NO_FATAL_FAILURE(selectOnCanvas({rectangle, ellipse}));
    shot(QStringLiteral("two-selected"));
    const LayerList before = designLayers();
    ToolMenuButton* combine = designPage()->topToolBar()->menuButton(LayerToolBarAction::bool_);
    ASSERT_TRUE(testutil::waitUntil([&] { return combine->isMenuEnabled(); }));
    click(combine->popoverButton());
    ToolActionRow* unite = nullptr;
    ASSERT_TRUE(testutil::waitUntil([&] {
        for (ModalRoute* r : ModalRoute::openRoutes())
            for (ToolActionRow* row : r->findChildren<ToolActionRow*>())
                if (row->text() == roadText("UNITE") && row->isVisible()) unite = row;
        return unite != nullptr;
    }));
    shot(QStringLiteral("combine-menu"));
    click(unite);
    // Two layers leave and one joins, so a design of 4 layers goes to 3. The new one is kept as
    // the weld, and the two sources must be gone from the list.
    ASSERT_TRUE(testutil::waitUntil([&] { return designLayers().size() == before.size() - 1; }));
    welded = addedSince(before);
    ASSERT_NE(welded, nullptr);
    const LayerList now = designLayers();
    EXPECT_EQ(std::count(now.begin(), now.end(), rectangle), 0);
    EXPECT_EQ(std::count(now.begin(), now.end(), ellipse), 0);
    shot(QStringLiteral("welded"));
}

// Has to follow the weld directly: it expects the last step in the history to be the weld, so undo
// brings the count up by one and redo takes it down again.
void RoadTest::undoAndRedo() {
    LayerToolBarWidget* top = designPage()->topToolBar();
    const size_t welded_count = designLayers().size();
    click(top->toolButton(LayerToolBarAction::undo));
    ASSERT_TRUE(testutil::waitUntil([&] { return designLayers().size() == welded_count + 1; }));
    shot(QStringLiteral("undone"));
    click(top->toolButton(LayerToolBarAction::redo));
    ASSERT_TRUE(testutil::waitUntil([&] { return designLayers().size() == welded_count; }));
    // Redo may create a new layer object, so the old handle is given up and the weld is found by
    // elimination. This holds as long as the design consists of the text, the imported drawing and
    // the weld.
    welded = nullptr;
    for (const LayerPtr& l : designLayers())
        if (l != text && l != imported) welded = l;
    ASSERT_NE(welded, nullptr);
    shot(QStringLiteral("redone"));
}

void RoadTest::recolourText() {
    ASSERT_NO_FATAL_FAILURE(selectOnCanvas({text}));
    ColorToolsWidget* colour = designPage()->topToolBar()->colorTool();
    ASSERT_TRUE(testutil::waitUntil([&] { return colour->isActive(); }));
    click(colour->opener());
    ASSERT_TRUE(testutil::waitUntil([&] { return colour->picker() && colour->picker()->isVisible(); }));
    // The first preset that is not the text's colour now.
    const QColor old = text->fillColor.value_or(QColor(Qt::black));
    ColorSwatchCell* cell = nullptr;
    // Keeps the first cell that differs from the current colour, is fully opaque and is not white.
    // The different colour makes the change provable.
    for (ColorSwatchCell* c : colour->picker()->presetCells())
        if (!cell && QColor(c->color()).rgb() != old.rgb() && qAlpha(c->color()) == 255 && c->color() != 0xFFFFFFFF) cell = c;
    ASSERT_NE(cell, nullptr);
    // The colour is copied before the click, since the picker may rebuild its cells after a
    // choice.
    const QRgb chosen = cell->color();
    click(cell);
    shot(QStringLiteral("colour-picker"));
    ASSERT_TRUE(testutil::waitUntil([&] {
        // Reads the layer back from the board by its id instead of trusting the handle, as the
        // change may have replaced the object.
        const LayerPtr l = board()->layerProvider->getLayerDataById(text->id);
        return l && l->fillColor && l->fillColor->rgb() == QColor(chosen).rgb();
    }));
    // checkJobFile searches the job's SVG for this colour to recognise the text's group.
    textColour = chosen;
    for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
    testutil::drainEvents();
    shot(QStringLiteral("text-recoloured"));
}

void RoadTest::groupTwoLayers() {
    ASSERT_NO_FATAL_FAILURE(selectOnCanvas({text, imported}));
    LayerTreeView* tree = designPage()->board()->layerTree();
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(testutil::waitUntil([&] { return tree->groupButton()->looksEnabled(); }));
    // The list is taken after the selection and before the press. Grouping moves two layers out of
    // the top level and adds one, so the newcomer found by addedSince is the group, and the two
    // layers are now its children.
    const LayerList before = designLayers();
    click(tree->groupButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return designLayers().size() == before.size() - 1; }));
    const LayerPtr group = addedSince(before);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->children.size(), 2u);
    // The panel shows the group as a row that opens.
    ASSERT_TRUE(testutil::waitUntil([&] {
        for (LayerTile* t : tree->findChildren<LayerTile*>())
            if (t->isVisible() && t->entry().layerData == group && t->isContainer()) return true;
        return false;
    }));
    shot(QStringLiteral("grouped"));
}

void RoadTest::changeUnit() {
    // The welded outline selected: the SIZE input shows its width in the display unit.
    ASSERT_NO_FATAL_FAILURE(selectOnCanvas({welded}));
    LayerToolBarWidget* top = designPage()->topToolBar();
    ToolInputButton* size = top->input(NVLayerProperty::width);
    ASSERT_NE(size, nullptr);
    ASSERT_TRUE(testutil::waitUntil([&] { return !size->fields().isEmpty() && !size->fields()[0]->text().isEmpty(); }));
    // The unit and the width are read before the settings are opened, because the check afterwards
    // compares against them.
    const SizeUnit before = canvas()->axisX()->painter().sizeUnit;
    const double widthBefore = size->fields()[0]->text().toDouble();
    const SizeUnit wanted = before == SizeUnit::inch ? SizeUnit::mm : SizeUnit::inch;
    ASSERT_NO_FATAL_FAILURE(chooseInSettings(false, SizeUnitExt::unitName(wanted), QStringLiteral("settings-unit")));
    // The rulers and the inputs follow.
    ASSERT_TRUE(testutil::waitUntil([&] { return canvas()->axisX()->painter().sizeUnit == wanted; }));
    EXPECT_EQ(canvas()->axisY()->painter().sizeUnit, wanted);
    const double factor = wanted == SizeUnit::mm ? 25.4 : 1 / 25.4;
    ASSERT_TRUE(testutil::waitUntil([&] {
        const double w = size->fields()[0]->text().toDouble();
        // The input shows a rounded number, so the comparison leaves 2 percent plus 0.1. A width
        // of 4 inches must read about 101.6 mm, give or take 2.13; 50.8 mm must read about 2
        // inches, give or take 0.14.
        return std::abs(w - widthBefore * factor) <= 0.02 * widthBefore * factor + 0.1;
    })) << size->fields()[0]->text().toStdString() << " from " << widthBefore;
    // Kept for the restart, where the second process must come up in this unit.
    unit = wanted;
    shot(QStringLiteral("unit-changed"));
}

// Serves both pickers of the settings page. The choice is matched by its visible label, so the
// caller has to pass the text exactly as the list shows it.
void RoadTest::chooseInSettings(bool language, const QString& label, const QString& shotName) {
    // The user menu's SET_UP, the picker, the choice, DONE.
    ASSERT_NO_FATAL_FAILURE(chooseUserMenuRow("SET_UP"));
    SetView* settings = nullptr;
    ASSERT_TRUE(testutil::waitUntil([&] { return (settings = openPage<SetView>()) != nullptr; }));
    PopOverCustomButton* picker = language ? settings->languagePicker() : settings->unitPicker();
    click(picker);
    ASSERT_TRUE(testutil::waitUntil([&] { return picker->isOpen(); }));
    QWidget* choice = nullptr;
    for (QWidget* row : picker->lastPopover().route()->page()->findChildren<QWidget*>(QStringLiteral("setChoice")))
        for (QLabel* l : row->findChildren<QLabel*>())
            if (l->text() == label) choice = row;
    ASSERT_NE(choice, nullptr) << label.toStdString();
    choice->ensurePolished();
    click(choice);
    shot(shotName);
    QPointer<SetView> guard(settings);
    click(settings->doneButton());
    // Waits until the page is destroyed, so that the caller looks for the effects only after DONE
    // has been handled.
    ASSERT_TRUE(testutil::waitUntil([&] { return guard.isNull(); }));
}

void RoadTest::changeLanguage() {
    ASSERT_NO_FATAL_FAILURE(chooseInSettings(true, QStringLiteral("Deutsch"), QStringLiteral("settings-language")));
    // The stored key changes first and the translated texts follow when they are loaded, so there
    // are two waits. The preference holds "de", while the file asked of the server carries the tag
    // de-CH.
    ASSERT_TRUE(testutil::waitUntil([&] {
        return GlobalInstance::instance().preferences()->getString(QStringLiteral("local_selected_language_key")) ==
               QStringLiteral("de");
    }));
    ASSERT_TRUE(testutil::waitUntil([&] { return roadText("EXIT") != QStringLiteral("Exit"); }));
    EXPECT_TRUE(translationServed("de-CH"));
    shot(QStringLiteral("language-changed"));
}

// Searches the server's request log, so it proves a download and not just a changed text. For
// "en-US" the path must end in "/panel_en-US.properties", lie below the locale prefix and have
// been answered with 200.
bool RoadTest::translationServed(const char* tag) const {
    const std::string file = std::string("/panel_") + tag + ".properties";
    for (const devcloud::Request& r : server->requests()) {
        if (r.path.starts_with(devcloud::Server::kLocalePrefix) && r.path.ends_with(file) && r.status == 200) return true;
    }
    return false;
}

// Runs in the child process started by restartKeepsSignInUnitAndLanguage. What the first process
// knows arrives through the environment, and the same root folder gives it the data stored there.
void RoadTest::startAgain() {
    shots = std::make_unique<StepShots>(qEnvironmentVariable("E2E_SHOTS"), false);
    AppStartPlan plan;
    plan.root = qEnvironmentVariable("E2E_ROOT");
    plan.serverRoot = qEnvironmentVariable("E2E_SERVER");
    plan.cutterlinkLibrary = build_paths::cutterlinkLibrary();
    run = std::make_unique<AppStart>(plan);
    ASSERT_TRUE(run->run()) << run->fatal.join('\n').toStdString();
    QStringList routes;
    // Records the routes passed on the way. The final route alone would not show a short stop at
    // the login page, which the check below rules out.
    QObject::connect(run->navigator(), &AppNavigator::routesChanged, run->navigator(),
                     [&] { routes << run->currentRoute(); });
    // The stored sign-in goes straight to the main window.
    ASSERT_TRUE(testutil::waitUntil([&] { return run->currentRoute() == AppPages::mainWindow; }, 60000));
    ASSERT_TRUE(testutil::waitUntil([&] { return designPage() && designPage()->isVisible() && board(); }));
    EXPECT_FALSE(routes.contains(AppPages::login)) << routes.join(',').toStdString();
    EXPECT_EQ(run->window()->findChild<LoginWidget*>(), nullptr);
    // The unit and the language chosen before.
    const SizeUnit unit = SizeUnitExt::fromName(qEnvironmentVariable("E2E_UNIT"));
    ASSERT_TRUE(testutil::waitUntil([&] { return canvas()->axisX()->painter().sizeUnit == unit; }));
    Preferences* prefs = GlobalInstance::instance().preferences();
    EXPECT_EQ(prefs->getString(QStringLiteral("local_selected_language_key")), qEnvironmentVariable("E2E_LANGUAGE"));
    EXPECT_EQ(prefs->getString(QStringLiteral("local_selected_sizeUnit_key")), qEnvironmentVariable("E2E_UNIT"));
    EXPECT_NE(roadText("EXIT"), QStringLiteral("Exit"));
    // The main window fills the screen, as after a sign-in.
    const QRect screen = run->window()->screen()->availableGeometry();
    // Nine tenths leaves room for window frames: on a screen 1920 pixels wide, 1728 are enough.
    EXPECT_TRUE(testutil::waitUntil([&] { return run->window()->width() >= screen.width() * 9 / 10; }, 10000))
        << run->window()->width() << " x " << run->window()->height();
    shot(QStringLiteral("restart-main-window"));
}

// Starts the test program a second time, so that what was kept has to come from disk and not from
// objects still in memory. It belongs after changeUnit and changeLanguage, because it passes on
// the unit chosen there and expects German.
void RoadTest::restartKeepsSignInUnitAndLanguage() {
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    // The second half is a test with the DISABLED_ prefix, which a normal run leaves out. The
    // first flag lets it run and the filter picks it alone.
    child.setArguments({QStringLiteral("--gtest_also_run_disabled_tests"),
                        QStringLiteral("--gtest_filter=RestartedRoad.DISABLED_keepsTheSession")});
    // Starts from this process's environment so that the child keeps the settings it needs to run,
    // and adds the values for startAgain.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("E2E_ROOT"), root.path());
    env.insert(QStringLiteral("E2E_SERVER"), QString::fromStdString(server->baseUrl()));
    env.insert(QStringLiteral("E2E_UNIT"), SizeUnitExt::name(unit));
    env.insert(QStringLiteral("E2E_LANGUAGE"), QStringLiteral("de"));
    env.insert(QStringLiteral("E2E_SHOTS"), shots->dir());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start();
    ASSERT_TRUE(child.waitForStarted(30000));
    // The cloud stand-in answers the second start from this process: keep its loop turning.
    const bool ended = testutil::waitUntil([&] { return child.state() == QProcess::NotRunning; }, 180000);
    // The output is read before a child that overran its time is killed, so the failure message
    // can show how far it got.
    const QByteArray out = child.readAll();
    if (!ended) child.kill();
    ASSERT_TRUE(ended) << out.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // googletest also exits with 0 when the filter matches no test, so the exit code is not
    // enough. The line in the output proves that one test did run and pass.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}
