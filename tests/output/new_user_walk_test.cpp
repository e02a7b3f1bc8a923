// A new user's first print then cut, with mouse clicks on the real widgets: MAKE, the machine card's
// connection dialog against the stand-in driver, PRINT_THEN_CUT, the print preview with its marks,
// PRINTED, a colour group, brand and type, custom pressure (slider and arrows), speed and passes,
// mirroring, ADD_TO_TASK. The queued task carries what was chosen.
// With PENWICK_TEST_OUTPUT set, pictures of the steps are saved there as output_e2e_walk_*.png.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/painting_board/output_board.h"
#include "core/provider/cut_task_provider.h"
#include "core/provider/output_provider.h"
#include "localization/string_ext.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_widget.h"
#include "pages/device/connect/connect_views.h"
#include "pages/device/connect/device_search_widget.h"
#include "pages/device/output_config/output_config_controller.h"
#include "pages/device/output_config/output_config_view.h"
#include "pages/device/output_config/widgets/cutting_mode/cutting_mode_widget.h"
#include "pages/device/output_config/widgets/cutting_pad/cutting_pad_widget.h"
#include "pages/device/output_config/widgets/cutting_parameter/cutting_parameter_widget.h"
#include "pages/device/output_config/widgets/cutting_parameter/widgets/cutting_layers/cutting_layers_widget.h"
#include "pages/device/output_config/widgets/cutting_parameter/widgets/cutting_material/cutting_material_widget.h"
#include "pages/device/output_config/widgets/cutting_print/cutting_print_widget.h"
#include "pages/device/output_config/widgets/device_card/device_card_widget.h"
#include "simulated_machine_fixture.h"
#include "support/layer_fixtures.h"
#include "widgets/slider/custom_slider.h"
#include "widgets/tool_input_button/tool_input_button.h"

// Drives the output page through mouse clicks and checks what reaches the output provider, the
// board and the task queue. Helpers share `out`, the overlay that MAKE opens, so it must be set
// before the mode, layer and parameter helpers run. The usual path is page, machine connection,
// cut mode, group tick, then parameters, because each step makes the next panel appear. A failing
// ASSERT leaves just the helper it stands in, so callers wrap helper calls in
// ASSERT_NO_FATAL_FAILURE to stop the test as well.
class NewUserWalk : public SimulatedMachineTest {
protected:
    void SetUp() override {
        SimulatedMachineTest::SetUp();
        // One machine over USB, found by the card's search; jobs wait for explicit ticks.
        ASSERT_EQ(control(R"({"op":"load_scenario","scenario":{"tick_ms":-1,"machines":[)"
                          R"({"sn":"PW2024000001","product_name":"SimCutter One","mainctrl":"S","usb":true,"ble":false,"paper":true}]}})"),
                  0);
    }

    static QString walkLocal(const char* key) { return StringExt::localString(QString::fromLatin1(key)); }

    // Scrolls the side panel so `w` is in view, then clicks its centre (or `at`).
    void press(QWidget* w, std::optional<QPoint> at = std::nullopt) {
        ASSERT_NE(w, nullptr);
        // A panel rebuild can delete the widget while the wait below handles events. QPointer then
        // turns null, so the click never uses a dangling pointer.
        QPointer<QWidget> target(w);
        // The walk goes on past the first scroll area found, so a widget inside nested ones is
        // brought into view in each of them.
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(p)) scroll->ensureWidgetVisible(w, 0, 0);
        // A deleted target ends the wait at once, and the next assertion reports it instead of the
        // wait running to its timeout.
        ASSERT_TRUE(testutil::waitUntil([&] { return !target || target->isVisible(); }));
        ASSERT_FALSE(target.isNull());
        QTest::mouseClick(target, Qt::LeftButton, {}, at.value_or(target->rect().center()));
        testutil::drainEvents();
    }
    // Opens the list of the pop-up button `find` gives (panels rebuild as answers land, so it is
    // looked up again until it holds still) and picks the entry showing `text`.
    void pick(const std::function<QWidget*()>& find, const QString& text) {
        // Starts null, so the first poll can't succeed: the same visible button has to be found on
        // two polls in a row. If the remembered button is deleted in between, this turns null, and
        // a new one built at the same address isn't taken for it.
        QPointer<QWidget> button;
        ASSERT_TRUE(testutil::waitUntil([&] {
            testutil::drainEvents();
            QWidget* now = find();
            const bool still = now && now == button && now->isVisible();
            button = now;
            return still;
        }));
        ASSERT_NO_FATAL_FAILURE(press(button));
        // Checked without waiting, so the list has to be open by the time press() has drained its
        // events.
        ASSERT_FALSE(ModalRoute::openRoutes().isEmpty()) << "the list opens";
        ModalRoute* route = ModalRoute::openRoutes().last();
        QPushButton* entry = nullptr;
        // Entries are matched by their shown text, so callers pass the localized string and not
        // its key. Hidden entries are skipped, and the lookup repeats until the entry is visible.
        ASSERT_TRUE(testutil::waitUntil([&] {
            for (QPushButton* b : route->findChildren<QPushButton*>(QStringLiteral("cutPopMenuItem")))
                if (b->text() == text && b->isVisible()) entry = b;
            return entry != nullptr;
        })) << "no entry " << text.toStdString();
        QTest::mouseClick(entry, Qt::LeftButton);
        // Waits for no route at all, not just for this list to go, so pick() works only when no
        // dialog is open beneath the list.
        ASSERT_TRUE(testutil::waitUntil([&] { return ModalRoute::openRoutes().isEmpty(); })) << "the list closes";
        testutil::drainEvents();
    }
    // The picture of the whole window, dialogs and lists over it.
    void look(const char* name) {
        testutil::drainEvents();
        if (ModalRoute::openRoutes().isEmpty()) return keepLook(page.get(), name);
        QWidget* top = ModalRoute::openRoutes().last();
        // A picture taken before the opening animation reaches 1.0 would show the route half
        // drawn. The result is not checked: if the wait times out the picture is still saved and
        // the test goes on.
        testutil::waitUntil([&] { return ModalRoute::openRoutes().last()->animationValue() >= 1.0; });
        keepLook(top->window(), name);
    }

    // MAKE over a red and a blue square: the output page with its two colour groups.
    void openOutput() {
        build();
        page->resize(1600, 1000);
        auto red = fx::square(200, 200, 120, fx::fillStyle(0xFFFF0000));
        auto blue = fx::square(400, 260, 80, fx::fillStyle(0xFF0000FF));
        // Two fill colours give two colour groups, which the last wait in this helper counts. Red
        // is expected as row 0 by tickRed().
        put({red, blue});
        select({red, blue});
        QPushButton* make = page->topToolBar()->makeButton();
        ASSERT_TRUE(testutil::waitUntil([&] { return make->isEnabled(); }));
        QTest::mouseClick(make, Qt::LeftButton);
        ASSERT_TRUE(testutil::waitUntil([&] { return page->outputOverlay() != nullptr; }));
        out = page->outputOverlay();
        // The overlay can exist before its groups are worked out, so callers get control only once
        // both are there.
        ASSERT_TRUE(testutil::waitUntil([&] { return out->controller()->colorGroups.size() == 2; }));
    }
    // The machine card's dialog opened by `button`: each action ("connect" or "disconnect") on the
    // machine's row, found by SEARCH when it is not listed; then COMPLETE_CONNECTION.
    void cardDialog(QWidget* button, const std::vector<const char*>& actions) {
        ASSERT_NO_FATAL_FAILURE(press(button));
        ASSERT_FALSE(ModalRoute::openRoutes().isEmpty());
        // The search widget is looked up once and kept for all the actions, while its content is
        // fetched anew on each poll because it changes with the search state.
        auto* search = ModalRoute::openRoutes().last()->findChild<DeviceSearchWidget*>();
        ASSERT_TRUE(search);
        for (const char* action : actions) {
            SCOPED_TRACE(action);
            // With a machine connected the dialog lists its row; without one, SEARCH finds it.
            QPushButton* searchLink = nullptr;
            // Either state lets the loop go on: a visible SEARCH link, or a search that already
            // counts as successful. Waiting for the link alone would time out when the row is
            // already listed.
            ASSERT_TRUE(testutil::waitUntil([&] {
                searchLink = search->panel()->content()
                                 ? search->panel()->content()->findChild<QPushButton*>(QStringLiteral("SEARCH"))
                                 : nullptr;
                return (searchLink && searchLink->isVisible()) ||
                       search->controller()->searchStatus == SearchStatus::searchSuccess;
            }));
            if (search->controller()->searchStatus != SearchStatus::searchSuccess)
                QTest::mouseClick(searchLink, Qt::LeftButton);
            QPushButton* link = nullptr;
            ASSERT_TRUE(testutil::waitUntil([&] {
                // Rows are read only after the search has succeeded, so the content pointer isn't
                // used for a row lookup in an earlier state.
                if (search->controller()->searchStatus != SearchStatus::searchSuccess) return false;
                for (QWidget* r : search->panel()->content()->findChildren<QWidget*>(QStringLiteral("deviceItem")))
                    if (auto* label = r->findChild<QLabel*>(QStringLiteral("label"));
                        r->isVisible() && label && label->text() == "SimCutter One_0001")
                        link = r->findChild<QPushButton*>(QString::fromLatin1(action));
                return link != nullptr;
            }));
            QTest::mouseClick(link, Qt::LeftButton);
            // The scenario has a single machine, so the device count tells the outcome:
            // {"disconnect", "connect"} must pass through 0 and come back to 1.
            const int machines = std::string(action) == "connect" ? 1 : 0;
            ASSERT_TRUE(testutil::waitUntil([&] {
                const auto& d = DeviceManager::instance().devices;
                // A connected machine must also have reported its status before the walk goes on.
                // The test for 0 comes first so that d[0] is never read on an empty list.
                return d.size() == machines && (machines == 0 || d[0].status.has_value());
            }));
            testutil::drainEvents();
        }
        // The main button can stay inert for a while after the device list has changed, and a
        // click on it then would not close the dialog.
        ASSERT_TRUE(testutil::waitUntil([&] {
            auto* b = static_cast<StepBtnView*>(search->panel()->mainButton());
            return b && !b->isInert();
        }));
        ASSERT_NO_FATAL_FAILURE(press(search->panel()->mainButton()));
        ASSERT_TRUE(testutil::waitUntil([] { return ModalRoute::openRoutes().isEmpty(); })) << "the dialog closes";
    }
    void chooseMode(const char* key) {
        // The mode panel and its two modes arrive after the connection, so a machine must be
        // connected before this is called.
        ASSERT_TRUE(testutil::waitUntil([&] { return out->modePanel() && app->outputProvider()->cutModeList.size() == 2; }));
        // The panel is tested again inside the lookup because pick() handles events between polls,
        // and the panel may be gone at that moment.
        ASSERT_NO_FATAL_FAILURE(pick([&]() -> QWidget* {
            return out->modePanel() ? out->modePanel()->findChild<_PopButton*>(QStringLiteral("modeButton")) : nullptr;
        }, walkLocal(key)));
    }
    // Ticks the red group's row of the list on screen.
    void tickRed() {
        _CuttingLayersWidget* list = out->cuttingLayers();
        ASSERT_TRUE(list);
        ASSERT_TRUE(testutil::waitUntil([&] { return list->isVisible() && list->rowsView()->isVisible(); }));
        ASSERT_EQ(list->state()->layerTreeEntries[0].color(), 0xFFFF0000u);
        // The click toggles the row, so a group that was already ticked would be unticked by it.
        // Callers must start with the red row clear.
        ASSERT_FALSE(list->state()->layerTreeEntries[0].selected);
        // The rows share one view and have no check box widgets of their own, so the click is
        // aimed at the rectangle the list gives for row 0.
        ASSERT_NO_FATAL_FAILURE(press(list->rowsView(), list->checkRect(0).center()));
        ASSERT_TRUE(list->state()->layerTreeEntries[0].selected);
    }
    // What the output board shows as selected: its selected layers and whether a selection frame
    // (with its size label) is among its layers.
    struct BoardSelection {
        size_t layers = 0;
        bool frame = false;
    };
    BoardSelection boardSelection() const {
        BoardSelection s;
        OutputBoard* board = app->getTypeBoard<OutputBoard>();
        // Without an output board the result is zero layers and no frame, the same as an empty
        // selection.
        if (!board) return s;
        s.layers = board->selectProvider->selected.size();
        // The frame is itself a layer of the board, so it is recognised by its type among the
        // others and not through the selection provider.
        for (const LayerPtr& l : board->layerProvider->layers)
            s.frame = s.frame || dynamic_cast<const NVToolsOverlayer*>(l.get()) != nullptr;
        return s;
    }

    // Null until a test has clicked MAKE. The fixture only borrows the pointer and doesn't delete
    // it.
    OutputConfigView* out = nullptr;
    // Looked up on every call, since the parameter panel comes and goes with the machine, the mode
    // and PRINTED. Gives null while there is no panel.
    _CuttingMaterialWidget* material() const {
        return out && out->parameterPanel() ? out->parameterPanel()->material() : nullptr;
    }
    QString fieldText(int field) const {
        auto* input = material() ? material()->customBox()->findChild<ToolInputButton*>(QStringLiteral("field_%1").arg(field))
                                 : nullptr;
        return input && !input->fields().isEmpty() ? input->fields()[0]->text() : QStringLiteral("<none>");
    }
    // One click is one step: 0.1 for pressure, 1 for speed and passes.
    void arrow(int field, const char* which) {
        ASSERT_TRUE(material() && material()->customBox());
        auto* input = material()->customBox()->findChild<ToolInputButton*>(QStringLiteral("field_%1").arg(field));
        ASSERT_TRUE(input);
        ASSERT_NO_FATAL_FAILURE(press(input->findChild<QAbstractButton*>(QString::fromLatin1(which))));
    }
    static QString headOf(QWidget* panel) {
        auto* l = panel ? panel->findChild<QLabel*>(QStringLiteral("cutHeadNumber")) : nullptr;
        return l ? l->text() : QStringLiteral("<none>");
    }
};

TEST_F(NewUserWalk, firstPrintThenCutCarriesTheChosenValuesToTheTask) {
    build();
    page->resize(1600, 1000);
    auto red = fx::square(200, 200, 120, fx::fillStyle(0xFFFF0000));
    // One square here, unlike openOutput(), so the page must show exactly one colour group.
    put({red});
    select({red});
    QPushButton* make = page->topToolBar()->makeButton();
    ASSERT_TRUE(testutil::waitUntil([&] { return make->isEnabled(); }));
    QTest::mouseClick(make, Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil([&] { return page->outputOverlay() != nullptr; }));
    out = page->outputOverlay();
    OutputConfigController* c = out->controller();
    OutputProvider& hub = *app->outputProvider();
    ASSERT_TRUE(testutil::waitUntil([&] { return c->colorGroups.size() == 1; }));

    // No machine yet: the card offers to connect, and nothing else shows.
    _DeviceCardWidget* card = out->deviceCard();
    ASSERT_TRUE(card && card->connectButton());
    EXPECT_FALSE(card->connectedLook());
    EXPECT_FALSE(out->modePanel());
    look("walk_1_no_machine");

    // The card's dialog: SEARCH, connect the row found, COMPLETE_CONNECTION.
    ASSERT_NO_FATAL_FAILURE(press(card->connectButton()));
    ASSERT_FALSE(ModalRoute::openRoutes().isEmpty());
    auto* search = ModalRoute::openRoutes().last()->findChild<DeviceSearchWidget*>();
    ASSERT_TRUE(search);
    QPushButton* searchLink = nullptr;
    // The content is asked for on each poll because the panel swaps it as the search moves on; a
    // link found earlier might no longer be the one shown.
    ASSERT_TRUE(testutil::waitUntil([&] {
        searchLink = search->panel()->content()
                         ? search->panel()->content()->findChild<QPushButton*>(QStringLiteral("SEARCH"))
                         : nullptr;
        return searchLink && searchLink->isVisible();
    }));
    look("walk_2_search");
    QTest::mouseClick(searchLink, Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil([&] { return search->controller()->searchStatus == SearchStatus::searchSuccess; }));
    QPushButton* connectRow = nullptr;
    ASSERT_TRUE(testutil::waitUntil([&] {
        for (QWidget* r : search->panel()->content()->findChildren<QWidget*>(QStringLiteral("deviceItem")))
            if (auto* label = r->findChild<QLabel*>(QStringLiteral("label"));
                r->isVisible() && label && label->text() == "SimCutter One_0001")
                connectRow = r->findChild<QPushButton*>(QStringLiteral("connect"));
        return connectRow != nullptr;
    }));
    look("walk_3_found");
    QTest::mouseClick(connectRow, Qt::LeftButton);
    // Both conditions are needed: the device list shows that the machine is connected, and the
    // live button shows that the dialog can be completed.
    ASSERT_TRUE(testutil::waitUntil([&] {
        auto* b = static_cast<StepBtnView*>(search->panel()->mainButton());
        return b && !b->isInert() && DeviceManager::instance().devices.size() == 1;
    }));
    look("walk_4_connected");
    ASSERT_NO_FATAL_FAILURE(press(search->panel()->mainButton()));
    ASSERT_TRUE(testutil::waitUntil([] { return ModalRoute::openRoutes().isEmpty(); })) << "the dialog closes";
    // Asked for again because the page may have built a new card for the connected state, which
    // would leave the earlier pointer dangling.
    card = out->deviceCard();
    EXPECT_TRUE(card->connectedLook());
    ASSERT_TRUE(hub.selectedDevice);
    EXPECT_EQ(hub.selectedDevice->deviceSn, "PW2024000001");
    ASSERT_TRUE(card->selector());
    // The suffix matches the last four characters of the serial number in the scenario, and the
    // connection type follows in brackets.
    EXPECT_EQ(card->selector()->label(), "SimCutter One_0001(USB)");

    // PRINT_THEN_CUT from the mode list (the modes load after the connection).
    ASSERT_TRUE(testutil::waitUntil([&] { return out->modePanel() && hub.cutModeList.size() == 2; }));
    ASSERT_NO_FATAL_FAILURE(pick([&]() -> QWidget* {
        return out->modePanel() ? out->modePanel()->findChild<_PopButton*>(QStringLiteral("modeButton")) : nullptr;
    }, walkLocal("PRINT_THEN_CUT")));
    ASSERT_TRUE(hub.isPrintable());
    ASSERT_TRUE(out->printPanel() && out->printPanel()->startButton());
    // Printing is step ② and the steps after it stay hidden until PRINTED is pressed, which the
    // next two checks hold to.
    EXPECT_EQ(headOf(out->printPanel()), QString::fromUtf8("②"));
    EXPECT_FALSE(out->padPanel());
    EXPECT_FALSE(out->parameterPanel());
    look("walk_5_print_then_cut");

    // START_PRINTING: the preview shows the page with the marks in its corners; CANCEL.
    ASSERT_NO_FATAL_FAILURE(press(out->printPanel()->startButton()));
    ASSERT_TRUE(out->printPanel()->previewRoute());
    auto* picture = out->printPanel()->previewRoute()->findChild<QWidget*>(QStringLiteral("printPicture"));
    ASSERT_TRUE(picture);
    // The geometry below is worked out from the widget's size, so it must be laid out first.
    ASSERT_TRUE(testutil::waitUntil([&] { return picture->isVisible() && picture->width() > 100; }));
    look("walk_6_preview");
    {
        const QImage shown = picture->grab().toImage();
        const QRectF area = QRectF(picture->rect()).adjusted(10, 10, -10, -10);
        // Repeats the preview's own layout: the page, sized in points, is fitted into the widget
        // less a 10-pixel border and centred. A 420 by 600 picture leaves 400 by 580, so width
        // limits the fit and the sheet becomes 400 by about 565.7.
        const QSizeF fit = QSizeF(595.3, 841.9).scaled(area.size(), Qt::KeepAspectRatio);
        const QRectF sheet(area.center() - QPointF(fit.width() / 2, fit.height() / 2), fit);
        const double k = sheet.width() / 595.3;
        // The darkest pixel around a page point (a 2-point bar is about a pixel wide here).
        const auto at = [&](double x, double y) {
            // With that 420 by 600 picture k is about 0.672 and the sheet starts at (10, 17.15),
            // so page point (32.2, 90) lands on pixel (32, 78).
            const QPoint p = (sheet.topLeft() + QPointF(x, y) * k).toPoint();
            int darkest = 255;
            // Searching 5 by 5 pixels allows for rounding and for a thin bar falling between
            // pixels.
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = -2; dy <= 2; ++dy) darkest = std::min(darkest, qGray(shown.pixel(p + QPoint(dx, dy))));
            return darkest;
        };
        // The top-left mark's bar and the bottom-right one's, the empty middle of the margin.
        EXPECT_LT(at(32.2, 90), 128) << "the top-left mark";
        EXPECT_LT(at(562, 650), 128) << "the bottom-right mark";
        // As the helper returns the darkest pixel, a value above 200 means that the whole 5 by 5
        // patch is light.
        EXPECT_GT(at(16, 420), 200);
    }
    ASSERT_NO_FATAL_FAILURE(press(out->printPanel()->previewCancelButton()));
    ASSERT_TRUE(testutil::waitUntil([] { return ModalRoute::openRoutes().isEmpty(); }));
    // Opening and cancelling the preview must not count as printed; only the PRINTED button moves
    // the walk on.
    EXPECT_FALSE(hub.printComplete);

    // PRINTED: the mat and parameter steps come as ③ and ④.
    ASSERT_NO_FATAL_FAILURE(press(out->printPanel()->printedButton()));
    EXPECT_TRUE(hub.printComplete);
    ASSERT_TRUE(out->padPanel() && out->parameterPanel());
    EXPECT_EQ(headOf(out->padPanel()), QString::fromUtf8("③"));
    EXPECT_EQ(headOf(out->parameterPanel()), QString::fromUtf8("④"));
    EXPECT_TRUE(out->printPanel()->printAgainLink());
    look("walk_7_printed");

    // The red group.
    _CuttingLayersWidget* list = out->cuttingLayers();
    ASSERT_TRUE(list);
    ASSERT_TRUE(testutil::waitUntil([&] { return list->isVisible() && list->rowsView()->isVisible(); }));
    ASSERT_EQ(list->state()->layerTreeEntries[0].color(), 0xFFFF0000u);
    ASSERT_NO_FATAL_FAILURE(press(list->rowsView(), list->checkRect(0).center()));
    ASSERT_TRUE(c->hasSelectedLayer);

    // Brand, then the type offered for print then cut.
    ASSERT_TRUE(material());
    // Each list depends on the choice before it: brands are awaited here, and the material types
    // only after a brand is picked.
    ASSERT_TRUE(testutil::waitUntil([&] { return hub.cutBrandList.size() == 3; }));
    ASSERT_NO_FATAL_FAILURE(pick([&]() -> QWidget* { return material() ? material()->popButton(_PopType::brand) : nullptr; },
                                 QStringLiteral("Norvel")));
    ASSERT_TRUE(hub.cutBrand && hub.cutBrand->brandName == "Norvel");
    ASSERT_TRUE(testutil::waitUntil([&] { return hub.cutMaterialTypeList.size() == 1; }));
    ASSERT_NO_FATAL_FAILURE(pick([&]() -> QWidget* { return material() ? material()->popButton(_PopType::materialType) : nullptr; },
                                 walkLocal("PRINTABLE_VINYL_STICKER_PAPER")));
    ASSERT_TRUE(hub.cutMaterialType);
    // These limits set the scale for the pressure field: 1 stands for 310 and 11 for 530, so one
    // whole unit is 22.
    EXPECT_EQ(hub.cutArgs->pressureMin, "310");
    EXPECT_EQ(hub.cutArgs->pressureMax, "530");
    // The material's red note shows whole on its wrapped lines.
    QLabel* note = material()->remarkLabel();
    ASSERT_TRUE(note);
    EXPECT_GE(note->height(), note->heightForWidth(note->width()));
    look("walk_8_material");

    // CUSTOMIZE: the values of the material, then the pressure slider dragged to about 7.
    ASSERT_EQ(material()->parameterTypeItems().size(), 2);
    ASSERT_NO_FATAL_FAILURE(press(material()->parameterTypeItems()[1]));
    ASSERT_EQ(hub.cutParameterType, CutParameterType::custom);
    ASSERT_TRUE(material()->customBox() && material()->pressureSlider());
    // The field shows (320 - 310) / 22 + 1 = 1.45, rounded to one decimal.
    EXPECT_EQ(fieldText(0), "1.5") << "320 on 310-530";
    EXPECT_EQ(fieldText(1), "5");
    EXPECT_EQ(fieldText(2), "1");
    CustomSlider* slider = material()->pressureSlider();
    ASSERT_TRUE(slider->isEnabled());
    // The drag sends its mouse events directly and not through press(), so the scrolling has to be
    // done here.
    for (QWidget* p = slider->parentWidget(); p; p = p->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(p)) scroll->ensureWidgetVisible(slider, 0, 0);
    const QRectF track = slider->trackRect();
    const QPoint from = slider->thumbCenter().toPoint();
    // The scale runs from 1 to 11, so 60 percent of the track is 1 + 0.6 * 10 = 7.
    const QPoint to(int(track.left() + track.width() * 0.6), from.y());
    QTest::mousePress(slider, Qt::LeftButton, {}, from);
    // The drag goes in ten small moves, the last of which lands exactly on the release point.
    for (int i = 1; i <= 10; ++i) QTest::mouseMove(slider, from + (to - from) * i / 10);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, to);
    testutil::drainEvents();
    // Whole pixels keep the thumb from landing exactly on 7, hence the tolerance. Later checks
    // build on the value really reached.
    const double dragged = fieldText(0).toDouble();
    EXPECT_NEAR(dragged, 7.0, 0.3) << fieldText(0).toStdString();
    // Two steps up on the pressure, one on speed and passes.
    ASSERT_NO_FATAL_FAILURE(arrow(0, "arrowUp"));
    ASSERT_NO_FATAL_FAILURE(arrow(0, "arrowUp"));
    ASSERT_NO_FATAL_FAILURE(arrow(1, "arrowUp"));
    ASSERT_NO_FATAL_FAILURE(arrow(2, "arrowUp"));
    const QString shownPressure = QString::number(dragged + 0.2, 'f', 1);
    EXPECT_EQ(fieldText(0), shownPressure);
    EXPECT_EQ(fieldText(1), "6");
    EXPECT_EQ(fieldText(2), "2");
    // Turns the shown value back into the machine's range: 7.2 gives 22 * 6.2 + 310 = 446.4, sent
    // as "446". It starts from the rounded text in the field, not from the slider's exact
    // position.
    const QString pressure = QString::number(std::lround((530.0 - 310.0) / 10.0 * (shownPressure.toDouble() - 1) + 310));
    EXPECT_EQ(hub.cutArgs->pressure, pressure);

    // Mirroring.
    ASSERT_TRUE(material()->mirrorSwitch());
    ASSERT_NO_FATAL_FAILURE(press(material()->mirrorSwitch()));
    EXPECT_TRUE(hub.cutLayerMirror);
    look("walk_9_custom");

    // ADD_TO_TASK.
    ASSERT_TRUE(testutil::waitUntil([&] { return out->addToTaskButton()->isVisible() && c->addToTaskEnabled(); }));
    ASSERT_NO_FATAL_FAILURE(press(out->addToTaskButton()));
    ASSERT_EQ(app->cutTaskProvider()->cutTaskList.size(), 1);
    const CutTaskPtr task = app->cutTaskProvider()->cutTaskList[0];
    ASSERT_TRUE(task->cutArgs);
    // The task is compared with the values worked out above, so a choice that reached the provider
    // but not the queued task would fail here.
    EXPECT_EQ(task->cutArgs->pressure, pressure);
    EXPECT_EQ(task->cutArgs->speed, "6");
    EXPECT_EQ(task->cutArgs->repeat, "2");
    EXPECT_TRUE(task->cutArgs->flipX);
    EXPECT_EQ(task->cutArgs->deviceId, hub.selectedDevice->deviceId);
    ASSERT_TRUE(testutil::waitUntil([] { return !ModalRoute::openRoutes().isEmpty(); }));
    look("walk_10_task_list");
}

TEST_F(NewUserWalk, afterTheLastMachineIsReconnectedThroughTheCardAddToTaskFollowsTheGroupsShown) {
    ASSERT_NO_FATAL_FAILURE(openOutput());
    OutputConfigController* c = out->controller();
    ASSERT_NO_FATAL_FAILURE(cardDialog(out->deviceCard()->connectButton(), {"connect"}));
    ASSERT_NO_FATAL_FAILURE(chooseMode("STANDARD_CUT"));
    ASSERT_NO_FATAL_FAILURE(tickRed());
    ASSERT_TRUE(testutil::waitUntil([&] { return c->addToTaskEnabled(); }));
    EXPECT_EQ(boardSelection().layers, 1u);
    look("reconnect_1_ticked");

    // Disconnected and connected again in the card's dialog.
    ASSERT_TRUE(out->deviceCard()->changeButton());
    // Both actions run in one opening of the dialog, so the page loses its last machine and gets
    // it back before the dialog closes.
    ASSERT_NO_FATAL_FAILURE(cardDialog(out->deviceCard()->changeButton(), {"disconnect", "connect"}));
    ASSERT_TRUE(out->deviceCard()->connectedLook());
    ASSERT_TRUE(app->outputProvider()->selectedDevice);
    look("reconnect_2_back");
    // No groups are shown, so there is nothing to add, on the page or on the board.
    EXPECT_FALSE(out->cuttingLayers());
    // The red group was ticked before the disconnection, so this fails if that old tick outlives
    // the rows that showed it.
    EXPECT_FALSE(c->addToTaskEnabled());
    EXPECT_EQ(boardSelection().layers, 0u);
    EXPECT_FALSE(boardSelection().frame);
    // The button is clicked although adding is not enabled: the click must neither queue a task
    // nor open the task list.
    ASSERT_NO_FATAL_FAILURE(press(out->addToTaskButton()));
    EXPECT_TRUE(app->cutTaskProvider()->cutTaskList.isEmpty());
    EXPECT_TRUE(ModalRoute::openRoutes().isEmpty());

    // A mode shows the groups again, none ticked; ticking one makes ADD_TO_TASK live.
    ASSERT_NO_FATAL_FAILURE(chooseMode("STANDARD_CUT"));
    EXPECT_FALSE(c->addToTaskEnabled());
    // tickRed() also asserts that the row starts clear, which proves the earlier tick didn't come
    // back with the groups.
    ASSERT_NO_FATAL_FAILURE(tickRed());
    EXPECT_TRUE(testutil::waitUntil([&] { return c->addToTaskEnabled(); }));
}

TEST_F(NewUserWalk, changingTheCutModeEmptiesTheBoardsSelectionWithTheRows) {
    ASSERT_NO_FATAL_FAILURE(openOutput());
    ASSERT_NO_FATAL_FAILURE(cardDialog(out->deviceCard()->connectButton(), {"connect"}));
    ASSERT_NO_FATAL_FAILURE(chooseMode("PRINT_THEN_CUT"));
    // In this mode the groups can be ticked only after PRINTED, so the click has to come before
    // tickRed().
    ASSERT_NO_FATAL_FAILURE(press(out->printPanel()->printedButton()));
    ASSERT_NO_FATAL_FAILURE(tickRed());
    EXPECT_EQ(boardSelection().layers, 1u);
    EXPECT_TRUE(boardSelection().frame);
    look("mode_1_ticked");

    // The mode changes while red is still ticked. Rows, board layers and frame are separate state,
    // so each is checked for having been cleared.
    ASSERT_NO_FATAL_FAILURE(chooseMode("STANDARD_CUT"));
    _CuttingLayersWidget* list = out->cuttingLayers();
    ASSERT_TRUE(list) << "the groups stay shown";
    for (const CutLayerTreeEntry& row : list->state()->layerTreeEntries) EXPECT_FALSE(row.selected);
    EXPECT_EQ(boardSelection().layers, 0u);
    EXPECT_FALSE(boardSelection().frame) << "no frame and size label stay on the board";
    EXPECT_FALSE(out->controller()->addToTaskEnabled());
    look("mode_2_changed");
}
