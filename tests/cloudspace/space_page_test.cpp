// The cloud space page on real widgets against devcloud: columns, storage, the folder panel, the
// header's search, the content sections and the right-click menus of the panel.
#include <QLineEdit>
#include <QScrollBar>

#include "cloudspace/space_page_fixture.h"
#include "pages/space/space_component/space_collect_scroll_view.h"
#include "pages/space/space_component/space_menu.h"
#include "pages/space/space_component/space_trash_child_view.h"
#include "pages/space/space_component/space_trash_scroll_view.h"
#include "pages/space/space_component/space_work_library_view.h"
#include "theme/theme_data.h"

namespace {

using sfx::Json;
using sfx::SpacePageTest;

UserSpaceFoldersModel pageFolder(const QString& id, const QString& name) {
    UserSpaceFoldersModel f;
    f.id = id;
    f.spaceName = name;
    f.isRoot = 0;
    return f;
}

// One exact match, alpha included, is enough. Blended edge pixels do not count, so the colour must
// be painted solid somewhere, and an empty image gives false.
bool pageImageHas(const QImage& img, QRgb colour) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == colour) return true;
    return false;
}

TEST_F(SpacePageTest, ColumnsFollowTheWindowWidthWithNoSix) {
    openPage();
    // The pairs sit on both sides of each switch: 959 still gives 3 and 960 gives 4, 1199 and 1200
    // part 4 from 5, 1439 and 1440 part 5 from 7. The step from 5 to 7 is intended, so six columns
    // is not a valid result.
    const std::vector<std::pair<int, int>> table = {{959, 3}, {960, 4}, {1199, 4}, {1200, 5}, {1439, 5}, {1440, 7}, {1920, 7}};
    for (auto [width, columns] : table) {
        page->resize(width, 900);
        // The resize has to be handled before the controller's column count is read. The static
        // function is then held to the same table, so the two cannot drift apart.
        testutil::drainEvents();
        EXPECT_EQ(c->columnCount, columns) << "window " << width;
        EXPECT_EQ(SpaceNewWidget::columnsFor(width), columns) << "window " << width;
    }
}

TEST_F(SpacePageTest, StorageShowsUsedOverAllowedWithItsBar) {
    openPage();
    struct Row {
        const char* name;
        std::optional<int> used, allowed;
        QString usedText, allowedText;
        double bar;
    };
    // The bar is used divided by allowed, capped at 1: 3 of 10 gives 0.3, while 12 of 10 would be
    // 1.2 and shows 1.0. With 0 allowed there is nothing to divide by, so the bar is full when
    // something is used and empty otherwise. Absent counters read as 0 in both labels.
    const std::vector<Row> rows = {
        {"3 of 10", 3, 10, "3", "/10", 0.3},
        {"12 of 10 is full", 12, 10, "12", "/10", 1.0},
        {"0 allowed with something used", 2, 0, "2", "/0", 1.0},
        {"0 allowed with nothing used", 0, 0, "0", "/0", 0.0},
        {"absent counters", std::nullopt, std::nullopt, "0", "/0", 0.0},
    };
    for (const Row& r : rows) {
        UserSpaceCapacity cap;
        cap.materialQuantity = r.used;
        cap.materialCount = r.allowed;
        // Set straight on the controller, with no request. The labels are read right after it
        // without draining events, so the page has to follow the value synchronously.
        c->capacity.set(cap);
        const auto kind = SpaceSelectedType::worksLibrary;
        EXPECT_EQ(page->usedLabel(kind)->text(), r.usedText) << r.name;
        EXPECT_EQ(page->allowedLabel(kind)->text(), r.allowedText) << r.name;
        EXPECT_NEAR(page->storageBar(kind)->value(), r.bar, 1e-9) << r.name;
    }
    // The AI bar reads its own counters.
    UserSpaceCapacity cap;
    // The material counters stay unset in this record, so 3 of 30, a bar of 0.1, can come from the
    // picture counters alone.
    cap.imgQuantity = 3;
    cap.imgCount = 30;
    c->capacity.set(cap);
    EXPECT_EQ(page->usedLabel(SpaceSelectedType::pngLibrary)->text(), QStringLiteral("3"));
    EXPECT_NEAR(page->storageBar(SpaceSelectedType::pngLibrary)->value(), 0.1, 1e-9);
}

TEST_F(SpacePageTest, TwentyFoldersFadeTheNewFolderButtonAndMakeItInertUntilOneGoes) {
    openPage();
    QList<UserSpaceFoldersModel> twenty;
    for (int i = 0; i < 20; ++i) twenty << pageFolder(QStringLiteral("f%1").arg(i), QStringLiteral("F%1").arg(i));
    // The list is put on the controller directly, so the limit is judged from the twenty entries
    // held there and not from the server's folders.
    c->worksFolders.set(twenty);
    QPushButton* add = page->newFolderButton(SpaceSelectedType::worksLibrary);
    const QRgb faded = ThemeDataExtension::primaryColor20().rgba();
    // Pins the theme colour itself, so a changed theme fails here and not in the pixel search,
    // where the cause would be harder to see.
    EXPECT_EQ(faded, 0xFFBAF6F1u);
    EXPECT_TRUE(pageImageHas(add->grab().toImage(), faded));
    server->clearRequests();
    QTest::mouseClick(add, Qt::LeftButton);
    // Lets work posted by the click run before the requests are looked at; otherwise the empty
    // result could just mean too early.
    testutil::drainEvents();
    EXPECT_TRUE(calls("POST", "/userspace/folders").empty());

    // Nineteen folders are below the limit, so the same button must repaint in the full primary
    // colour and send its request again.
    twenty.removeLast();
    c->worksFolders.set(twenty);
    const QImage active = add->grab().toImage();
    EXPECT_FALSE(pageImageHas(active, faded));
    EXPECT_TRUE(pageImageHas(active, kLightThemeData().primaryColor.rgba()));
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_TRUE(waitCalls("POST", "/userspace/folders", 1));
}

TEST_F(SpacePageTest, ClosingTheWorksListHidesRowsAndHintAndReopeningBringsThemBack) {
    openPage();
    const auto works = SpaceSelectedType::worksLibrary;
    EXPECT_TRUE(page->emptyHint(works)->isVisible());
    QTest::mouseClick(page->arrowButton(works), Qt::LeftButton);
    EXPECT_FALSE(c->isWorksExpanded.value());
    // The list is still empty here, so it is the closed state that hides the hint.
    EXPECT_FALSE(page->emptyHint(works)->isVisible());
    // Arrives while the list is closed: the row is built at once but must stay hidden until the
    // arrow opens the list.
    c->worksFolders.set({pageFolder(QStringLiteral("a"), QStringLiteral("Alpha"))});
    ASSERT_EQ(page->folderRows(works).size(), 1);
    EXPECT_FALSE(page->folderRows(works)[0]->isVisible());
    QTest::mouseClick(page->arrowButton(works), Qt::LeftButton);
    ASSERT_EQ(page->folderRows(works).size(), 1);
    EXPECT_TRUE(page->folderRows(works)[0]->isVisible());
    EXPECT_EQ(page->folderRows(works)[0]->text(), QStringLiteral("Alpha"));
    // With the list open again, losing the last folder is enough to bring the hint back.
    c->worksFolders.set({});
    EXPECT_TRUE(page->emptyHint(works)->isVisible());
}

TEST_F(SpacePageTest, TheAiHintShowsWithNoFoldersAndHidesWhileTheFirstIsMade) {
    openPage();
    const auto ai = SpaceSelectedType::pngLibrary;
    ASSERT_TRUE(c->aiFolders.value().isEmpty());
    EXPECT_TRUE(page->emptyHint(ai)->isVisible());
    QTest::mouseClick(page->newFolderButton(ai), Qt::LeftButton);
    // The flag is up as soon as the click returns, before the wait for the new row, so the hint
    // gives way to the editing state and does not wait for a folder to appear.
    EXPECT_TRUE(c->isAiFolderEditing.value());
    EXPECT_FALSE(page->emptyHint(ai)->isVisible());
    ASSERT_TRUE(testutil::waitUntil([&] { return page->folderRows(ai).size() == 1; }));
    EXPECT_FALSE(page->emptyHint(ai)->isVisible());
}

TEST_F(SpacePageTest, PressingTheFavouritesRowTwiceLoadsThemOnce) {
    openPage();
    server->clearRequests();
    QTest::mouseClick(page->collectRow(), Qt::LeftButton);
    // No events are drained on purpose between the two presses, so the second one comes while the
    // first load may still be under way. Together they must send exactly one list request.
    QTest::mouseClick(page->collectRow(), Qt::LeftButton);
    ASSERT_TRUE(waitSettled(*c));
    testutil::drainEvents();
    EXPECT_EQ(server->requestsTo(std::string(devcloud::kMaterial) + "/material/collect/list").size(), 1u);
    EXPECT_EQ(page->currentContent(), page->collectView());
    EXPECT_EQ(page->titleLabel()->text(), StringExt::localString(QStringLiteral("FAVORITE")));
}

TEST_F(SpacePageTest, TheBackArrowShowsOnlyInsideAnOpenedTrashedFolder) {
    // The folder and its file are put on the server before the page opens, because the file has to
    // be there to be listed once the folder is opened in the bin.
    const std::string folder = server->addSpaceFolder(email(), 0, "Old");
    server->addSpaceFile(email(), folder, 0, "inside", "<svg/>", "");
    openPage();
    EXPECT_FALSE(page->backButton()->isVisible());
    c->worksFolders.set({pageFolder(QString::fromStdString(folder), QStringLiteral("Old"))});
    // deletedFolder is given just an id, so the section it belongs to is set beforehand.
    c->menuType = SpaceSelectedType::worksLibrary;
    // Entering the page already asked for the capacity. Without this the wait below would be met
    // by that earlier request and the delete might still be running.
    server->clearRequests();
    c->deletedFolder(QString::fromStdString(folder));
    // The delete's road ends with the capacity.
    ASSERT_TRUE(waitCalls("GET", "/userspace/capacity", 1));
    ASSERT_TRUE(waitSettled(*c));
    QTest::mouseClick(page->trashRow(), Qt::LeftButton);
    ASSERT_TRUE(waitSettled(*c));
    // The bin's own list shows its note but no arrow; the arrow belongs to the level below it.
    EXPECT_FALSE(page->backButton()->isVisible());
    EXPECT_TRUE(page->trashNote()->isVisible());
    ASSERT_EQ(c->trashList.value().size(), 1);
    SpaceTrashCell* cell = page->trashView()->cells().value(0);
    ASSERT_NE(cell, nullptr);
    // Opening the folder loads its children, so the arrow is checked after the one file inside has
    // arrived.
    testutil::doubleClick(cell);
    ASSERT_TRUE(testutil::waitUntil([&] { return c->trashChildList.value().size() == 1; }));
    EXPECT_TRUE(page->backButton()->isVisible());
    EXPECT_EQ(page->currentContent(), static_cast<QWidget*>(page->trashChildView()));
    QTest::mouseClick(page->backButton(), Qt::LeftButton);
    EXPECT_FALSE(page->backButton()->isVisible());
    EXPECT_EQ(page->currentContent(), static_cast<QWidget*>(page->trashView()));
}

TEST_F(SpacePageTest, EnterAndTheSearchButtonRunTheSearch) {
    openPage();
    for (bool byButton : {false, true}) {
        // Both the requests and the field are cleared each round, so the wait and the last request
        // sent belong to this round's word, \"road\" for Enter and \"kite\" for the button.
        server->clearRequests();
        page->searchField()->setFocus();
        page->searchField()->clear();
        QTest::keyClicks(page->searchField(), byButton ? QStringLiteral("kite") : QStringLiteral("road"));
        if (byButton) QTest::mouseClick(page->searchButton(), Qt::LeftButton);
        else QTest::keyClick(page->searchField(), Qt::Key_Return);
        ASSERT_TRUE(waitCalls("GET", "/userspace/files", 1));
        const auto sent = calls("GET", "/userspace/files");
        EXPECT_EQ(sent.back().query.at("fileNameSave"), byButton ? "kite" : "road");
        EXPECT_TRUE(c->isSearchActive.value());
    }
}

TEST_F(SpacePageTest, AFolderRowsMenuOpensAtThePointerAlsoNearTheRightEdge) {
    const std::string id = server->addSpaceFolder(email(), 0, "Alpha");
    openPage();
    ASSERT_EQ(page->folderRows(SpaceSelectedType::worksLibrary).size(), 1);
    // folderRows gives the name fields; the row that takes the right click is the field's parent.
    QWidget* row = page->folderRows(SpaceSelectedType::worksLibrary)[0]->parentWidget();
    // The second point lies 2 pixels from the row's right end, where a 240 pixel menu reaches well
    // past the row and must still start at the pointer.
    for (QPoint at : {QPoint(20, 10), QPoint(row->width() - 2, 10)}) {
        rightClick(row, at);
        QWidget* panel = menuPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->parentWidget()->width(), 240);
        EXPECT_EQ(panel->parentWidget()->mapToGlobal(QPoint(0, 0)), row->mapToGlobal(at));
        ASSERT_NE(menuEntry(QStringLiteral("RENAME")), nullptr);
        ASSERT_NE(menuEntry(QStringLiteral("DELETE")), nullptr);
        // menuPanel returns the first panel it finds, so a menu left open would be mistaken for
        // the next one.
        closeRoutes();
    }
    // Near the window's right edge the panel stays at the pointer, reaching past the edge.
    const QPoint edge = page->mapToGlobal(QPoint(page->width() - 20, page->height() - 10));
    // The point is 20 pixels from the page's right edge, so a menu 240 wide reaches 220 past it. A
    // menu shifted inwards would fail the position check. The entry's empty action does no harm,
    // as it is not clicked.
    SpaceMenu::show(row, edge, {{QStringLiteral("RENAME"), {}}});
    QWidget* panel = menuPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget()->mapToGlobal(QPoint(0, 0)), edge);
}

TEST_F(SpacePageTest, RenameFromTheMenuFocusesLaterAndCommitsOnEnterOrAPressOutside) {
    const std::string id = server->addSpaceFolder(email(), 0, "Alpha");
    server->addSpaceFolder(email(), 0, "Beta");
    openPage();
    // Each round renames its own row, index 1 by Enter and index 0 by a press outside, so neither
    // starts from a name the other wrote.
    for (bool byEnter : {true, false}) {
        const auto works = SpaceSelectedType::worksLibrary;
        QLineEdit* field = page->folderRows(works)[byEnter ? 1 : 0];
        rightClick(field->parentWidget());
        QTest::mouseClick(menuEntry(QStringLiteral("RENAME")), Qt::LeftButton);
        ASSERT_TRUE(testutil::waitUntil([&] { return openMenus() == 0; }));
        // The field cannot take the focus in an inactive window, so the page is made active again
        // before the focus is awaited.
        activatePage(page.get());
        // Looked up again after the menu has closed, so the test does not depend on the row widget
        // surviving the start of the rename.
        field = page->folderRows(works)[byEnter ? 1 : 0];
        EXPECT_TRUE(field->isEnabled());
        EXPECT_EQ(field->maxLength(), 80);
        // The field can be edited at once but gets the focus later; this check pins the delay and
        // the wait after it pins the arrival.
        EXPECT_FALSE(field->hasFocus());
        ASSERT_TRUE(testutil::waitUntil([&] { return field->hasFocus(); }));
        server->clearRequests();
        // Selecting the old name makes the typed text replace it and not extend it.
        field->selectAll();
        QTest::keyClicks(field, byEnter ? QStringLiteral("Renamed by Enter") : QStringLiteral("Renamed outside"));
        // The controller follows the typing before anything is committed, and the commit below
        // sends this same name.
        EXPECT_EQ(c->newFolderName.value(), byEnter ? QStringLiteral("Renamed by Enter") : QStringLiteral("Renamed outside"));
        if (byEnter) QTest::keyClick(field, Qt::Key_Return);
        else QTest::mouseClick(page->titleLabel(), Qt::LeftButton);
        ASSERT_TRUE(waitCalls("PUT", "/userspace/folders", 1));
        const Json body = calls("PUT", "/userspace/folders")[0].json();
        EXPECT_EQ(body["spaceName"], byEnter ? "Renamed by Enter" : "Renamed outside");
        // The rename ends when this id is cleared; the next round must not begin while one is
        // still open.
        ASSERT_TRUE(testutil::waitUntil([&] { return c->renameFolderId.value().isEmpty(); }));
    }
}

TEST_F(SpacePageTest, DeleteActsAtOnceAndAClickOutsideRunsNothing) {
    server->addSpaceFolder(email(), 0, "Alpha");
    openPage();
    QWidget* row = page->folderRows(SpaceSelectedType::worksLibrary)[0]->parentWidget();
    server->clearRequests();
    rightClick(row);
    ASSERT_NE(menuPanel(), nullptr);
    // A press on the barrier, away from the panel.
    ModalRoute* route = ModalRoute::openRoutes().value(0);
    // The press lands on the route itself near its corner, which closes the menu without choosing
    // an entry. The check after it covers requests of every kind, not just deletes.
    QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(testutil::waitUntil([&] { return openMenus() == 0; }));
    testutil::drainEvents();
    EXPECT_TRUE(server->requests().empty());

    rightClick(row);
    QTest::mouseClick(menuEntry(QStringLiteral("DELETE")), Qt::LeftButton);
    // Nothing is confirmed between the click on the entry and this request.
    EXPECT_TRUE(waitCalls("DELETE", "/userspace/folders", 1));
    ASSERT_TRUE(testutil::waitUntil([&] { return c->worksFolders.value().isEmpty(); }));
}

TEST_F(SpacePageTest, TheBinRowsClearAllEmptiesTheBin) {
    const std::string folder = server->addSpaceFolder(email(), 0, "Old");
    openPage();
    c->menuType = SpaceSelectedType::worksLibrary;
    server->clearRequests();
    c->deletedFolder(QString::fromStdString(folder));
    // The delete's road ends with the capacity.
    ASSERT_TRUE(waitCalls("GET", "/userspace/capacity", 1));
    QTest::mouseClick(page->trashRow(), Qt::LeftButton);
    // The bin must be seen holding the folder first, or the empty list at the end would prove
    // nothing.
    ASSERT_TRUE(testutil::waitUntil([&] { return c->trashList.value().size() == 1; }));
    rightClick(page->trashRow());
    ASSERT_NE(menuEntry(QStringLiteral("CLEAR_ALL_")), nullptr);
    QTest::mouseClick(menuEntry(QStringLiteral("CLEAR_ALL_")), Qt::LeftButton);
    EXPECT_TRUE(waitCalls("DELETE", "/userspace/recycle-bin/empty", 1));
    ASSERT_TRUE(testutil::waitUntil([&] { return c->trashList.value().isEmpty(); }));
    // An empty list is not enough: the view must also have switched to its empty state.
    EXPECT_EQ(page->trashView()->state(), SpaceListView::State::empty);
}

}  // namespace
