// The main window screen: the wide rule, the tab backgrounds, the menus and their popovers, the
// pages behind the tabs.
#include <QEnterEvent>
#include <QLabel>
#include <QTest>

#include "core/device/device_event.h"
#include "core/device/device_manager.h"
#include "foundation/extensions/ui_extensions.h"
#include "localization/string_ext.h"
#include "main_window_fixture.h"
#include "pages/main_window/main_window_widget.h"
#include "support/test_util.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/popover/popover_button.h"
#include "widgets/tab_bar_view/extract_tab_bar_view.h"

namespace {

// Sends the enter or leave event straight to the widget, so the result does not depend on where
// the real pointer is, and the handler has run when the function returns.
void hover(QWidget* w, bool in) {
    if (in) {
        QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(w, &e);
    } else {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(w, &e);
    }
}

// Opens the menu by a click and collects the entries from its popover's route; the list is empty
// if no route was opened. The entries belong to that popover, so their pointers must not be used
// once it has closed.
QList<MainMenuItem*> openMenu(PopoverButton* menu) {
    QTest::mouseClick(menu, Qt::LeftButton);
    ModalRoute* route = menu->lastPopover().route();
    if (!route) return {};
    return route->findChildren<MainMenuItem*>();
}

// An entry for measuring: the action and the enabled flag are the same throughout, as only title
// and shortcut differ between the rows.
ItemModel model(const QString& title, std::optional<QString> shortcut = std::nullopt) {
    return {CommonToolAction::fileNew, title, std::move(shortcut), true};
}

}  // namespace

TEST_F(MainWindowTest, TheBarShowsLabelsOnlyAbove950Pixels) {
    buildView();
    // 950 itself is still narrow. Going 951, 950, 951 crosses the limit in both directions, so a
    // bar that never returned to wide would fail at the third step.
    for (int width : {951, 950, 951}) {
        SCOPED_TRACE(width);
        window->resize(width, 700);
        // The resize reaches the bar through the layout. On a timeout the message gives the
        // window's minimum width, which would explain a bar that cannot get that narrow.
        ASSERT_TRUE(testutil::waitUntil([&] { return view->appBar()->width() == width; }))
            << view->appBar()->width() << " min " << window->minimumSizeHint().width();
        const bool wide = width > 950;
        EXPECT_EQ(view->appBar()->isWide(), wide);
        EXPECT_EQ(view->taskButton()->isWide(), wide);
        for (MainTabItem* tab : view->tabs()) EXPECT_EQ(tab->isWide(), wide);
    }
    // Labels take room: a narrow bar's tabs are narrower.
    window->resize(950, 700);
    ASSERT_TRUE(testutil::waitUntil([&] { return !view->appBar()->isWide(); }));
    testutil::drainEvents();
    // Measured after the pending layout work is done; a width taken too early could still be that
    // of the wide bar and spoil the comparison below.
    const int narrow = view->tabs()[1]->width();
    window->resize(1400, 700);
    ASSERT_TRUE(testutil::waitUntil([&] { return view->tabs()[1]->width() > narrow; }));
}

TEST_F(MainWindowTest, HoverTintsUnselectedTabsButNeverTheSelectedOne) {
    buildView();
    MainTabItem* selected = view->tabs()[0];
    MainTabItem* other = view->tabs()[1];
    hover(other, true);
    // White with an alpha of 0x66, which is 102 of 255 or 40 percent.
    EXPECT_EQ(other->backgroundColor().rgba(), 0x66FFFFFFu);
    hover(selected, true);
    EXPECT_EQ(selected->backgroundColor().rgba(), 0xFFFFFFFFu);
    // The hover is recorded for the selected tab as well; its white comes from the selection
    // taking precedence, not from the hover being ignored.
    EXPECT_EQ(controller->tabHoverColors.value()[0].rgba(), 0x66FFFFFFu);

    // On screen: the selected card is plain white, the hovered one lighter than the bar.
    const QImage shot = view->appBar()->grab().toImage();
    // Just under the cards' rounded tops, clear of icons and labels.
    const QPoint anchor = view->guideAnchor(0)->pos();
    // A tab's geometry is relative to its parent, so the position of the anchor is added to reach
    // the coordinates of the grabbed bar.
    const QPoint selectedTop = QPoint(selected->geometry().center().x(), 9) + anchor;
    const QPoint otherMiddle = QPoint(other->geometry().center().x(), 9) + anchor;
    EXPECT_EQ(shot.pixelColor(selectedTop).rgb(), 0xFFFFFFFFu);
    // The bare bar, sampled 20 pixels to the right of the last menu group, serves as the reference
    // for the tint.
    const QColor bar = shot.pixelColor(QPoint(view->guideAnchor(6)->geometry().right() + 20, 25));
    const QColor tinted = shot.pixelColor(otherMiddle);
    EXPECT_GT(tinted.lightness(), bar.lightness());
    // Grabbed pixels compare as opaque values here, so anything below 0xFFFFFFFF is not pure
    // white: the tint lies strictly between bar and selected card.
    EXPECT_LT(tinted.rgb(), 0xFFFFFFFFu);

    hover(other, false);
    EXPECT_EQ(other->backgroundColor().alpha(), 0);
}

TEST_F(MainWindowTest, MenuPopoverLimitsFollowTheWidestEntry) {
    // File: from 130, a sum above the running value becomes the sum + 10.
    const QFont font = [] {
        QFont f = QWidget().font();
        f.setPixelSize(14);
        return f;
    }();
    const auto w = [&](const QString& s) { return StringExt::getTextSize(s, font); };
    const QString longTitle = QStringLiteral("Ein sehr langer übersetzter Menüeintrag");
    // The same title without its last letter, hence slightly narrower: close enough to show which
    // of the two entries decided the width.
    const QString shorter = QStringLiteral("Ein sehr langer übersetzter Menüeintra");
    struct Row {
        const char* locale;
        QList<ItemModel> items;
        double file;
    };
    // For "short" both sums stay within 130, which remains. For "long" the first sum S exceeds 130
    // and the value becomes S + 10; the second sum is not above that, so 10 is added once and not
    // twice.
    const Row rows[] = {
        {"short", {model("New", "Ctrl + N"), model("Exit", "Ctrl + Q")}, 130},
        {"long", {model(longTitle, "Ctrl + N"), model(shorter, "Ctrl + Q")}, w(longTitle) + w("Ctrl + N") + 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.locale);
        EXPECT_DOUBLE_EQ(MainWindowWidget::fileMenuWidth(row.items), row.file);
    }
    // Equipment and Help: from 48, the widest title; the first Equipment item also holds "CONNECTED".
    EXPECT_DOUBLE_EQ(MainWindowWidget::listMenuWidth({model("A"), model("B")}), 48);
    // The wider title stands second, so taking the first entry's width would fail.
    EXPECT_DOUBLE_EQ(MainWindowWidget::listMenuWidth({model(shorter), model(longTitle)}), w(longTitle));
    // The extra 100 counts for the first entry only: the shorter title plus 100 beats the longer
    // title, which gets nothing added.
    EXPECT_DOUBLE_EQ(MainWindowWidget::listMenuWidth({model(shorter), model(longTitle)}, 100), w(shorter) + 100);
    EXPECT_DOUBLE_EQ(MainWindowWidget::menuHeight(4, MainWindowWidget::kFileMenuMaxHeight), 148);
    EXPECT_DOUBLE_EQ(MainWindowWidget::menuHeight(5, MainWindowWidget::kListMenuMaxHeight), 200);
    EXPECT_DOUBLE_EQ(MainWindowWidget::menuHeight(3, MainWindowWidget::kListMenuMaxHeight), 128);

    // The real menus open with those limits.
    buildView();
    // The real File menu has four entries and Equipment five, so their heights must repeat the 148
    // and 200 calculated above for those counts.
    ASSERT_EQ(openMenu(view->fileMenu()).size(), 4);
    // The popover may be 50 wider than the calculated entry width.
    EXPECT_DOUBLE_EQ(view->fileMenu()->options().popoverConstraints->maxWidth,
                     MainWindowWidget::fileMenuWidth(controller->fileItems()) + 50);
    EXPECT_DOUBLE_EQ(*view->fileMenu()->options().popoverHeight, 148);
    // Closed before the next menu is clicked, so that the click is not made with a popover still
    // open.
    view->fileMenu()->lastPopover().route()->pop();
    ASSERT_EQ(openMenu(view->equipmentMenu()).size(), 5);
    EXPECT_DOUBLE_EQ(*view->equipmentMenu()->options().popoverHeight, 200);
    EXPECT_GE(view->fileMenu()->height(), 42);
    EXPECT_GE(view->equipmentMenu()->width(), 48);
}

TEST_F(MainWindowTest, ChoosingAnItemClosesItsPopoverBeforeTheDialogOpens) {
    buildView();
    QList<MainMenuItem*> items = openMenu(view->helpMenu());
    ASSERT_EQ(items.size(), 4);
    // Confirms which entry is about to be clicked; if the menu were reordered, the failure would
    // show here and not as a wrong dialog.
    ASSERT_EQ(items[3]->item().action, CommonToolAction::helpShotCut);
    QTest::mouseClick(items[3], Qt::LeftButton);
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0].className, QStringLiteral("ShortcutView"));
    // The fake opener notes this at the moment it is called, so it proves the order of the two
    // steps. The check below, made after the click, could not.
    EXPECT_FALSE(dialogs[0].popoverOpen);
    EXPECT_TRUE(view->helpMenu()->lastPopover().isDone());
}

TEST_F(MainWindowTest, TheExitItemAndDisabledItemsInTheLibraryTab) {
    buildView();
    controller->onReady();
    controller->selectTab(1);
    QList<MainMenuItem*> items = openMenu(view->fileMenu());
    ASSERT_EQ(items.size(), 4);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(items[i]->isEnabled());
    QTest::mouseClick(items[0], Qt::LeftButton);  // a disabled item does nothing
    // Still open, which shows that the click was ignored and also that the pointer to the Exit
    // entry used next is valid.
    EXPECT_FALSE(view->fileMenu()->lastPopover().isDone());
    QTest::mouseClick(items[3], Qt::LeftButton);
    EXPECT_EQ(quitRequests, 1);
}

TEST_F(MainWindowTest, ConnectedShowsAtTheNextOpeningAfterAMachineConnects) {
    buildView();
    QList<MainMenuItem*> items = openMenu(view->equipmentMenu());
    ASSERT_FALSE(items.isEmpty());
    EXPECT_FALSE(items[0]->showsConnected());
    // Closing this popover ends the use of its entries, which is why the list is fetched again
    // after the connection.
    view->equipmentMenu()->lastPopover().route()->pop();

    // The device manager lists the machine, then announces it.
    QObject owner;
    int refreshes = 0;
    controller->registerRefresh(MainWindowController::kMainWindowView, &owner, [&] { ++refreshes; });
    DeviceManager::instance().devices.append(DeviceInfoModel{});
    EventBus::instance().fireNew<DeviceConnectEvent>(QStringLiteral("{}"));
    // Reopening waits for the refresh, since the announcement may be handled after fireNew() has
    // returned.
    ASSERT_TRUE(testutil::waitUntil([&] { return refreshes == 1; }));
    items = openMenu(view->equipmentMenu());
    ASSERT_EQ(items.size(), 5);
    EXPECT_TRUE(items[0]->showsConnected());
    for (int i = 1; i < 5; ++i) EXPECT_FALSE(items[i]->showsConnected());
}

TEST_F(MainWindowTest, PagesFollowTheTabsAndTheDesignPageSurvivesRefreshesAndResizes) {
    buildView();
    // A QPointer turns null when its widget is deleted, so the checks below can tell a page that
    // was kept from one that was built again.
    QPointer<QWidget> design = view->designPage();
    QPointer<QWidget> material = view->materialPage();
    EXPECT_EQ(view->pages()->currentWidget(), design.data());
    EXPECT_EQ(view->spacePage(), nullptr);

    QTest::mouseClick(view->tabs()[2], Qt::LeftButton);
    EXPECT_EQ(controller->tabIndex.value(), 2);
    ASSERT_NE(view->spacePage(), nullptr);
    QPointer<QWidget> space = view->spacePage();
    // The space page sits inside the widget shown for its tab, whereas the other two pages are
    // that widget themselves.
    EXPECT_TRUE(view->pages()->currentWidget()->isAncestorOf(space));

    // Refreshes all three parts at once, then shrinks the window from 1280 to 900, past the 950
    // limit of the labels. Neither may rebuild the design or the material page.
    controller->update({MainWindowController::kMainWindowView, MainWindowController::kNavigatorMenus,
                        MainWindowController::kTabItem});
    window->resize(900, 700);
    QTest::mouseClick(view->tabs()[1], Qt::LeftButton);
    EXPECT_EQ(view->pages()->currentWidget(), material.data());
    EXPECT_TRUE(space.isNull());  // the cloud space lives only while its tab is shown
    QTest::mouseClick(view->tabs()[0], Qt::LeftButton);
    EXPECT_EQ(view->pages()->currentWidget(), design.data());
    EXPECT_FALSE(design.isNull());
    EXPECT_FALSE(material.isNull());
}

TEST_F(MainWindowTest, TheTourAnchorsEachHoldTheirOwnTargets) {
    buildView();
    EXPECT_TRUE(view->guideAnchor(0)->isAncestorOf(view->tabs()[0]));
    EXPECT_TRUE(view->guideAnchor(5)->isAncestorOf(reinterpret_cast<QWidget*>(view->userButton())));
    EXPECT_TRUE(view->guideAnchor(6)->isAncestorOf(view->equipmentMenu()));
    EXPECT_TRUE(view->guideAnchor(6)->isAncestorOf(view->helpMenu()));
    // The negative check matters as well: an anchor wide enough to take in the File menu would
    // pass the two lines above.
    EXPECT_FALSE(view->guideAnchor(6)->isAncestorOf(view->fileMenu()));
}
