// The twelve languages across the main screens, in one running application: after each change of
// language every screen that stays shows what a freshly built one shows, no screen (nor the
// added-to-canvas notice, the cloud space or the save dialog) shows a text of another language, and
// every label, tab, menu entry and button shows its whole text in its box.
// Texts are read from what the widgets paint (support/painted_texts.h).
#include <QApplication>
#include <QTest>

#include "core/event/common_tool_action.h"
#include "localization/locale_manager.h"
#include "localization/properties.h"
#include "pages/canvas_design/basic_tool_bar/basic_tool_bar_widget.h"
#include "pages/canvas_design/design_shell/design_board_widget.h"
#include "pages/canvas_design/design_shell/design_shell_widget.h"
#include "pages/canvas_design/layer_tool_bar/layer_offset_widget.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_controller.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_widget.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_setting.h"
#include "pages/canvas_design/layer_tool_bar/tool_menu_widgets.h"
#include "pages/canvas_design/main_canvas/axis_widget.h"
#include "pages/canvas_design/main_canvas/canvas_navigation_bar_widget.h"
#include "pages/canvas_design/main_canvas/main_canvas_widget.h"
#include "pages/device/connect/device_connect_controller.h"
#include "pages/device/connect/device_connect_widget.h"
#include "pages/device/output_config/output_config_view.h"
#include "pages/main_window/main_window_widget.h"
#include "pages/material/material_find_item.h"
#include "pages/material/material_join_draw_success.h"
#include "pages/material/material_scroll_item.h"
#include "pages/device/output_config/widgets/cutting_parameter/widgets/cutting_layers/cutting_layers_widget.h"
#include "pages/material/material_new_all_controller.h"
#include "pages/material/material_new_all_widget.h"
#include "pages/material/material_new_controller.h"
#include "pages/material/material_new_widget.h"
#include "pages/save/save_production_widget.h"
#include "pages/setting/set/set_controller.h"
#include "pages/setting/set/set_view.h"
#include "pages/space/space_new_controller.h"
#include "pages/space/space_new_widget.h"
#include "road_fixture.h"
#include "support/painted_texts.h"
#include "support/test_util.h"
#include "widgets/button/pel_custom_tool_button.h"
#include "widgets/button/toggle_switch_button.h"
#include "widgets/context_menu/context_menu_overlay.h"
#include "widgets/dropdown/dropdown_menu_button.h"
#include "widgets/easy_loading/easy_loading.h"
#include "widgets/popover/popover_button.h"
#include "widgets/tool_input_button/tool_input_button.h"

namespace {

using paintedtexts::Line;

// The cloud space's file list.
const std::string kSpaceFiles = "/software_v2/userspace/files";

// Every language but the first one the application starts in, then that one again.
const char* const kLanguages[] = {"de", "zh", "es", "fr", "it", "ko", "nl", "pt", "tr", "ru", "ja", "en"};

// Boxes meant to cut their text with an ellipsis: a font's name in the text bar, the storage
// labels of the cloud space (their tooltip shows the whole label).
bool mayElide(const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    return w->objectName() == QStringLiteral("storageLabel") ||
           (parent && parent->objectName() == QStringLiteral("fontNameBox"));
}

// A text: what its lines say and what of it does not show whole.
struct Screen {
    QStringList texts;
    QStringList cut;
};

class LanguagesRoad : public RoadTest {
protected:
    // Start, sign in, a rectangle, an ellipse and a text on the first of two boards, the rectangle
    // and the text selected (so the text bar shows).
    void prepare(bool withMachine = false) {
        ASSERT_NO_FATAL_FAILURE(startApp());
        ASSERT_NO_FATAL_FAILURE(signIn());
        ASSERT_NO_FATAL_FAILURE(drawRectangleAndEllipse());
        ASSERT_NO_FATAL_FAILURE(addAndEditText());
        if (withMachine) {
            ASSERT_NO_FATAL_FAILURE(connectMachine(ConnectMode::usb));
        }
        CanvasNavigationBarWidget* tabs = canvas()->navigationBar();
        click(tabs->addButton());
        ASSERT_TRUE(testutil::waitUntil([&] { return tabs->tabs().size() == 2; }));
        click(tabs->tabs()[0].labelButton);
        ASSERT_TRUE(testutil::waitUntil([&] { return tabs->tabs()[0].current; }));
        ASSERT_NO_FATAL_FAILURE(selectOnCanvas({rectangle, text}));
    }

    // Through the settings dialog. Japanese is not offered there (an account brings it with its
    // stored language), so the dialog is given it as its choice.
    void chooseLanguage(const QString& code) {
        const Locale locale = LanguageUtils::getLanguage(code);
        const QString name = LocaleExt::languageName(locale);
        if (name != code) {
            ASSERT_NO_FATAL_FAILURE(chooseInSettings(true, name, QStringLiteral("language-") + code));
        } else {
            SetView* settings = nullptr;
            ASSERT_NO_FATAL_FAILURE(openSettings(settings));
            settings->controller()->changedLanguage(locale);
            QPointer<SetView> guard(settings);
            click(settings->doneButton());
            ASSERT_TRUE(testutil::waitUntil([&] { return guard.isNull(); }));
        }
        ASSERT_TRUE(testutil::waitUntil([&] { return LocaleManager::instance().newLocale() == locale; }));
        testutil::drainEvents();
    }
    void openSettings(SetView*& settings) {
        ASSERT_NO_FATAL_FAILURE(chooseUserMenuRow("SET_UP"));
        ASSERT_TRUE(testutil::waitUntil([&] { return (settings = openPage<SetView>()) != nullptr; }));
    }
    // What the windows on screen paint now, toasts and closing popovers aside.
    Screen read() {
        QList<QWidget*> tops;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* route = qobject_cast<ModalRoute*>(w);
            if (w->isVisible() && w->windowType() != Qt::ToolTip && !(route && route->isPopped())) tops << w;
        }
        QList<Line> lines = paintedtexts::paint(tops);
        // A toast is transient; the rulers' numbers run off their ends as the canvas scrolls.
        const QWidget* toast = EasyLoading::contentWidget();
        lines.removeIf([&](const Line& l) {
            return !l.widget || qobject_cast<AxisWidget*>(l.widget) || (toast && (l.widget == toast || toast->isAncestorOf(l.widget)));
        });
        return {paintedtexts::texts(lines), paintedtexts::cutLines(lines, mayElide)};
    }

    // The texts that are some other language's wording and not the current one's.
    QStringList foreign(const QStringList& texts) {
        const Locale current = LocaleManager::instance().newLocale();
        const QSet<QString>& own = wording(current);
        QStringList out;
        for (const QString& t : texts) {
            if (own.contains(t)) continue;
            for (const auto& [code, locale] : LanguageUtils::languageCodeToLocaleMap())
                if (!(locale == current) && wording(locale).contains(t)) {
                    out << QStringLiteral("\"%1\" (%2)").arg(t, locale.tag());
                    break;
                }
        }
        return out;
    }
    const QSet<QString>& wording(const Locale& locale) {
        QSet<QString>& values = _wording[locale.tag()];
        if (values.isEmpty()) {
            const Properties* table = LocaleManager::instance().translation(locale);
            for (const QString& key : table ? table->keys() : QStringList())
                values << LocaleManager::decodeUnicodeTextToChar(table->get(key, QString())).trimmed();
        }
        return values;
    }

    // Clicks `trigger`, reads the screen with the route it opened once it has finished opening (a
    // popover shows its panel only then), closes the route. `ready` waits for what the route
    // shows once it has settled.
    void withRoute(QWidget* trigger, const QString& name, std::map<QString, Screen>& out,
                   const std::function<bool(ModalRoute*)>& ready = {}) {
        const QList<ModalRoute*> before = ModalRoute::openRoutes();
        click(trigger);
        ModalRoute* route = nullptr;
        ASSERT_TRUE(testutil::waitUntil([&] {
            for (ModalRoute* r : ModalRoute::openRoutes())
                if (!before.contains(r) && r->isVisible()) route = r;
            return route != nullptr && route->animationValue() >= 1.0 && (!ready || ready(route));
        })) << name.toStdString();
        testutil::drainEvents();
        out[name] = read();
        QPointer<ModalRoute> guard(route);
        for (ModalRoute* r : ModalRoute::openRoutes())
            if (!before.contains(r)) r->pop();
        ASSERT_TRUE(testutil::waitUntil([&] { return guard.isNull() || guard->isPopped(); }));
    }
    // An app bar menu's entry and the dialog it opens.
    void fromMenu(PopoverButton* menu, CommonToolAction action, const QString& name, std::map<QString, Screen>& out,
                  const std::function<bool(ModalRoute*)>& ready = {}) {
        click(menu);
        ModalRoute* popover = nullptr;
        ASSERT_TRUE(testutil::waitUntil([&] { return (popover = menu->lastPopover().route()) != nullptr; }));
        MainMenuItem* item = nullptr;
        for (MainMenuItem* i : popover->findChildren<MainMenuItem*>())
            if (i->item().action == action) item = i;
        ASSERT_NE(item, nullptr) << name.toStdString();
        withRoute(item, name, out, ready);
    }

    MaterialNewWidget* library() const {
        return mainWindow() ? qobject_cast<MaterialNewWidget*>(mainWindow()->materialPage()) : nullptr;
    }
    SpaceNewWidget* space() const { return mainWindow() ? qobject_cast<SpaceNewWidget*>(mainWindow()->spacePage()) : nullptr; }
    void showLibrary() {
        click(mainWindow()->tabs()[1]);
        ASSERT_TRUE(testutil::waitUntil([&] {
            MaterialNewWidget* l = library();
            if (!l || !l->isVisible() || l->controller()->isLoading.value() || l->skeleton()->isVisible()) return false;
            for (MaterialFindItem* row : l->findChildren<MaterialFindItem*>())
                if (row->titleLabel()->text().isEmpty()) return false;
            return true;
        }));
    }
    void showSpace() {
        click(mainWindow()->tabs()[2]);
        ASSERT_TRUE(testutil::waitUntil([&] {
            SpaceNewWidget* s = space();
            return s && s->isVisible() && !s->controller()->isSkeleton.value() && !s->controller()->isFilesLoading.value();
        }));
    }
    void showDesign() {
        click(mainWindow()->tabs()[0]);
        ASSERT_TRUE(testutil::waitUntil([&] { return designPage() && designPage()->isVisible(); }));
    }

    // The library's notice after an add from its second row, read and taken off again, and the
    // add undone so the board is as before. The notice stays until the road has read it (its five
    // seconds do not wait for a loaded machine).
    void readAddedNotice(std::map<QString, Screen>& out) {
        ASSERT_NO_FATAL_FAILURE(showLibrary());
        MaterialNewWidget* l = library();
        MaterialNewController* home = l->controller();
        std::function<void()> noticeEnd;
        const MaterialTimerSource timer = home->timer;
        home->timer = [&noticeEnd, timer](int ms, QObject* context, std::function<void()> fn) {
            if (ms == MaterialRoadController::kJoinNoticeMs) noticeEnd = std::move(fn);
            else timer(ms, context, std::move(fn));
        };
        MaterialScrollItem* card = nullptr;
        ASSERT_NO_FATAL_FAILURE(firstLatestCard(l, card));
        const size_t before = designLayers().size();
        ASSERT_NO_FATAL_FAILURE(pointAndClick(card, card->addRect().center()));
        const bool shown = testutil::waitUntil([&] { return noticeEnd && l->notice()->isVisible(); });
        home->timer = timer;
        ASSERT_TRUE(shown);
        out["added-to-canvas notice"] = read();
        noticeEnd();
        ASSERT_TRUE(testutil::waitUntil([&] { return !l->notice()->isVisible(); }));
        ASSERT_NO_FATAL_FAILURE(showDesign());
        click(designPage()->topToolBar()->toolButton(LayerToolBarAction::undo));
        ASSERT_TRUE(testutil::waitUntil([&] { return designLayers().size() == before; }));
    }
    // The save dialog with its default file name.
    void readSaveDialog(std::map<QString, Screen>& out) {
        withRoute(designPage()->topToolBar()->toolButton(LayerToolBarAction::save), "save", out, [](ModalRoute* r) {
            auto* dialog = r->findChild<SaveProductionWidget*>();
            return dialog && dialog->fileNameField()->isVisible();
        });
    }

    // The screens a language change must relabel in place: the design page with its bars, tabs
    // and panel, and the library (both stay built).
    void readKept(std::map<QString, Screen>& out) {
        ASSERT_NO_FATAL_FAILURE(showDesign());
        testutil::drainEvents();
        out["design page"] = read();
        ASSERT_NO_FATAL_FAILURE(showLibrary());
        out["library"] = read();
        ASSERT_NO_FATAL_FAILURE(showDesign());
    }

    // Every main screen: the design page (fill and contour view) with its right-click menu and
    // the top bar's popups, the app bar's menus and dialogs, the output page, the library and
    // the cloud space.
    void readAll(std::map<QString, Screen>& out) {
        LayerToolBarWidget* top = designPage()->topToolBar();
        out["design page"] = read();
        ToolActionArgs contour;
        contour.val = ToolInputButtonEntity{ViewModeType::outline, roadText("CONTOUR_MODE")};
        top->controller()->onToolAction(LayerToolBarAction::viewMode, contour);
        top->controller()->update({QString::fromLatin1(LayerToolBarController::kRefreshId)});
        testutil::drainEvents();
        out["design page, contour view"] = read();
        ToolActionArgs fill;
        fill.val = ToolInputButtonEntity{ViewModeType::fill, roadText("FILL_MODE")};
        top->controller()->onToolAction(LayerToolBarAction::viewMode, fill);
        top->controller()->update({QString::fromLatin1(LayerToolBarController::kRefreshId)});

        const QPoint at = onCanvas(text).center().toPoint();
        activate(canvas()->canvas());
        QTest::mousePress(canvas()->canvas(), Qt::RightButton, {}, at);
        QTest::mouseRelease(canvas()->canvas(), Qt::RightButton, {}, at);
        ContextMenuOverlayState* overlay = canvas()->contextMenu();
        ASSERT_TRUE(testutil::waitUntil([&] { return overlay->menuVisible(); }));
        out["right-click menu"] = read();
        overlay->hide();

        withRoute(top->offsetTool()->menuButton(), "offset panel", out);
        for (LayerToolBarAction a : {LayerToolBarAction::mirror, LayerToolBarAction::align, LayerToolBarAction::arrange,
                                     LayerToolBarAction::bool_}) {
            ToolMenuButton* menu = top->menuButton(a);
            if (menu->isMenuEnabled()) withRoute(menu->popoverButton(), QStringLiteral("tool menu %1").arg(int(a)), out);
        }
        withRoute(top->findChild<LayerToolSetting*>()->findChild<PelCustomToolButton*>(), "page setup", out);
        withRoute(designPage()->leftToolBar()->item(LeftToolBarAction::ai), "AI drawing", out);
        withRoute(top->toolButton(LayerToolBarAction::save), "save", out);

        MainWindowWidget* m = mainWindow();
        withRoute(m->fileMenu(), "file menu", out);
        withRoute(m->equipmentMenu(), "machine menu", out);
        withRoute(m->helpMenu(), "help menu", out);
        withRoute(m->userButton(), "user menu", out);
        fromMenu(m->helpMenu(), CommonToolAction::helpShotCut, "shortcuts", out);
        // With a machine connected the dialog lists it.
        fromMenu(m->equipmentMenu(), CommonToolAction::deviceConnect, "machine connection", out, [](ModalRoute* r) {
            auto* dialog = r->findChild<DeviceConnectWidget*>();
            QWidget* button = dialog ? dialog->bottomButton() : nullptr;
            return dialog && dialog->controller()->connectType == ConnectType::alreadyConnectDevice && button &&
                   button->width() >= button->sizeHint().width();
        });
        withRoute(m->taskButton(), "jobs", out);
        SetView* settings = nullptr;
        ASSERT_NO_FATAL_FAILURE(openSettings(settings));
        ASSERT_TRUE(testutil::waitUntil([&] { return ModalRoute::of(settings)->animationValue() >= 1.0; }));
        testutil::drainEvents();
        out["settings"] = read();
        ModalRoute::popOf(settings);
        ASSERT_TRUE(testutil::waitUntil([&] { return !openPage<SetView>(); }));

        click(top->makeButton());
        ASSERT_TRUE(testutil::waitUntil([&] { return outputPage() && outputPage()->isVisible() && outputPage()->workModeSwitch(); }));
        testutil::drainEvents();
        out["output page"] = read();
        ToggleSwitchView* mode = outputPage()->workModeSwitch();
        click(mode, mode->segmentRects()[1].center().toPoint());
        ASSERT_TRUE(testutil::waitUntil([&] { return outputPage()->cuttingLayers() && outputPage()->cuttingLayers()->isVisible(); }));
        out["output page, cut"] = read();
        click(outputPage()->cancelButton());
        ASSERT_TRUE(testutil::waitUntil([&] { return !outputPage() || !outputPage()->isVisible(); }));

        ASSERT_NO_FATAL_FAILURE(showLibrary());
        out["library"] = read();
        click(library()->findChild<QWidget*>(QStringLiteral("homeTab1")));
        ASSERT_TRUE(testutil::waitUntil([&] {
            MaterialNewAllWidget* all = library()->allPage();
            return all && all->isVisible() && !all->controller()->isLoading.value() && !all->grid()->cards().isEmpty();
        }));
        out["library, all images"] = read();
        DropdownMenuButton* sort = library()->allPage()->sortDropdown();
        click(sort);
        ASSERT_TRUE(testutil::waitUntil([&] { return sort->popupWindow() && sort->popupWindow()->isVisible(); }));
        out["library, sort menu"] = read();
        sort->hidePopup();
        ASSERT_TRUE(testutil::waitUntil([&] { return !sort->popupWindow() || !sort->popupWindow()->isVisible(); }));
        click(library()->findChild<QWidget*>(QStringLiteral("homeTab0")));
        ASSERT_NO_FATAL_FAILURE(showLibrary());
        ASSERT_NO_FATAL_FAILURE(showSpace());
        out["cloud space"] = read();
        ASSERT_NO_FATAL_FAILURE(showDesign());
    }

    std::map<QString, QSet<QString>> _wording;
};

QString listed(const QStringList& items) { return items.join(QStringLiteral("\n  ")); }

QStringList minus(QStringList a, const QStringList& b) {
    for (const QString& t : b) a.removeOne(t);
    return a;
}

TEST_F(LanguagesRoad, afterEachChangeOfLanguageTheScreensShowWhatFreshOnesShow) {
    ASSERT_NO_FATAL_FAILURE(prepare());
    // Each change is made over the cloud space, which stays only while its tab shows.
    ASSERT_NO_FATAL_FAILURE(showSpace());
    for (const char* code : kLanguages) {
        SCOPED_TRACE(code);
        const size_t filesAsked = server->requestsTo(kSpaceFiles).size();
        ASSERT_NO_FATAL_FAILURE(chooseLanguage(QString::fromLatin1(code)));
        std::map<QString, Screen> kept;
        // The space asks for its lists again in the new language: read once the files are in.
        ASSERT_TRUE(testutil::waitUntil([&] {
            return server->requestsTo(kSpaceFiles).size() > filesAsked && !space()->controller()->isFilesLoading.value();
        }));
        ASSERT_NO_FATAL_FAILURE(showSpace());
        kept["cloud space"] = read();
        ASSERT_NO_FATAL_FAILURE(readKept(kept));
        shot(QStringLiteral("changed-to-") + QString::fromLatin1(code));
        // Made anew or shown anew after the change: checked for texts of another language only.
        ASSERT_NO_FATAL_FAILURE(readSaveDialog(kept));
        ASSERT_NO_FATAL_FAILURE(readAddedNotice(kept));
        for (const auto& [name, screen] : kept) {
            const QStringList other = foreign(screen.texts);
            EXPECT_TRUE(other.isEmpty()) << name.toStdString() << " shows:\n  " << listed(other).toStdString();
        }

        // Signing out and in again builds the main window anew, in the language now chosen.
        ASSERT_NO_FATAL_FAILURE(signOut());
        const QStringList other = foreign(read().texts);
        EXPECT_TRUE(other.isEmpty()) << "the sign-in page shows:\n  " << listed(other).toStdString();
        ASSERT_NO_FATAL_FAILURE(signInAgain());
        ASSERT_NO_FATAL_FAILURE(selectOnCanvas({rectangle, text}));
        // The fresh pages may still be loading what the kept ones show.
        std::map<QString, Screen> fresh;
        testutil::waitUntil([&] {
            fresh.clear();
            readKept(fresh);
            for (const auto& [name, screen] : fresh)
                if (kept[name].texts != screen.texts) return false;
            return true;
        }, 10000);
        for (const auto& [name, built] : fresh) {
            const Screen& screen = kept[name];
            EXPECT_TRUE(screen.texts == built.texts) << name.toStdString() << ", after the change only:\n  "
                                                 << listed(minus(screen.texts, built.texts)).toStdString() << "\nfreshly built only:\n  "
                                                 << listed(minus(built.texts, screen.texts)).toStdString();
        }
        ASSERT_NO_FATAL_FAILURE(showSpace());
    }
}

TEST_F(LanguagesRoad, everyScreenShowsItsWholeTextInEveryLanguage) {
    ASSERT_NO_FATAL_FAILURE(prepare(true));
    // English as the application starts, then the others.
    QStringList order{QStringLiteral("en")};
    for (const char* code : kLanguages) {
        if (QString::fromLatin1(code) != QStringLiteral("en")) order << QString::fromLatin1(code);
    }
    for (const QString& code : order) {
        SCOPED_TRACE(code.toStdString());
        if (code != QStringLiteral("en")) {
            ASSERT_NO_FATAL_FAILURE(chooseLanguage(code));
        }
        std::map<QString, Screen> screens;
        ASSERT_NO_FATAL_FAILURE(readAll(screens));
        shot(QStringLiteral("design-") + code);
        for (const auto& [name, screen] : screens)
            EXPECT_TRUE(screen.cut.isEmpty()) << name.toStdString() << ":\n  " << listed(screen.cut).toStdString();
    }
}

}  // namespace
