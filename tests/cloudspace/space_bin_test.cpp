// The recycle-bin lists and the restore dialog on real widgets against devcloud.
#include <QLineEdit>
#include <QScrollBar>

#include "cloudspace/space_page_fixture.h"
#include "localization/string_ext.h"
#include "pages/space/space_component/space_grid.h"
#include "pages/space/space_component/space_trash_child_view.h"
#include "pages/space/space_component/space_trash_reduction/space_trash_reduction_view.h"
#include "pages/space/space_component/space_trash_scroll_view.h"
#include "widgets/easy_loading/easy_loading.h"

namespace {

using sfx::Json;
using sfx::SpacePageTest;

// Every test here begins with openBin, which fills the bin by real deletes through the page's
// controller, so the list is what the server answers and not one set by hand.
class SpaceBinTest : public SpacePageTest {
protected:
    // A trashed folder holding one file and, beside it, one trashed file; the page in the bin.
    void openBin() {
        folder = server->addSpaceFolder(email(), 0, "Old folder");
        server->addSpaceFile(email(), folder, 0, "inside", "<svg/>", "");
        keep = server->addSpaceFolder(email(), 0, "Keep");
        fileId = server->addSpaceFile(email(), keep, 0, "loose", "<svg/>", "")["id"].get<std::string>();
        openPage();
        // Opening the page asks for the capacity too; without this clear the wait below would
        // count that call and pass before the delete had finished.
        server->clearRequests();
        c->deleteFilesSource(QString::fromStdString(fileId));
        ASSERT_TRUE(waitCalls("GET", "/userspace/capacity", 1));
        c->menuType = SpaceSelectedType::worksLibrary;
        // Cleared again because the file's delete has left a capacity call behind, and the next
        // wait also needs just one.
        server->clearRequests();
        c->deletedFolder(QString::fromStdString(folder));
        // The delete's road ends with the capacity.
        ASSERT_TRUE(waitCalls("GET", "/userspace/capacity", 1));
        ASSERT_TRUE(waitSettled(*c));
        QTest::mouseClick(page->trashRow(), Qt::LeftButton);
        ASSERT_TRUE(testutil::waitUntil([&] { return c->trashList.value().size() == 2 && !c->isTrashLoading.value(); }));
        testutil::drainEvents();
    }
    // Takes the position from trashList and the widget from the grid, so it relies on the grid
    // holding one card per entry in list order. Null when no entry has that name; with duplicates
    // the first one wins.
    SpaceTrashCell* cellOf(const QString& name) {
        const auto& list = c->trashList.value();
        for (int i = 0; i < list.size(); ++i)
            if (list[i].spaceName == name) return static_cast<SpaceTrashCell*>(page->trashView()->grid()->cardAt(i));
        return nullptr;
    }
    // The fatal check ends only this helper, not the test that called it: without such an entry
    // the click is skipped and the test goes on.
    void choose(SpaceTrashCell* cell, const QString& key) {
        rightClick(cell);
        ASSERT_NE(menuEntry(key), nullptr);
        QTest::mouseClick(menuEntry(key), Qt::LeftButton);
    }
    // Searches each open modal route for the restore view, so null means that no restore dialog is
    // up, whatever other routes are open.
    static SpaceTrashReductionView* dialog() {
        for (ModalRoute* r : ModalRoute::openRoutes())
            if (auto* v = r->findChild<SpaceTrashReductionView*>()) return v;
        return nullptr;
    }
    std::string folder, keep, fileId;
};

TEST_F(SpaceBinTest, LoadingHidesTheGridEvenWithEntries) {
    openBin();
    EXPECT_EQ(page->trashView()->state(), SpaceListView::State::grid);
    // The flag is set by hand and the entries stay in trashList, so only the flag can move the
    // state away from the grid. The state is read straight after each set, with no wait between.
    c->isTrashLoading.set(true);
    EXPECT_EQ(page->trashView()->state(), SpaceListView::State::loading);
    c->isTrashLoading.set(false);
    EXPECT_EQ(page->trashView()->state(), SpaceListView::State::grid);
}

TEST_F(SpaceBinTest, ADoubleClickOnAFileDoesNothingAndOnAFolderShowsItsFiles) {
    openBin();
    server->clearRequests();
    testutil::doubleClick(cellOf(QStringLiteral("loose")));
    testutil::drainEvents();
    EXPECT_FALSE(c->isTrashChildShown.value());
    EXPECT_TRUE(calls("GET", "/userspace/recycle-bin/file").empty());
    testutil::doubleClick(cellOf(QStringLiteral("Old folder")));
    EXPECT_TRUE(c->isTrashChildShown.value());
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("Old folder"));
    // The flag and the title change within the double click, but the files come from the server,
    // hence a wait for the one cell of "inside".
    ASSERT_TRUE(testutil::waitUntil([&] { return page->trashChildView()->cells().size() == 1; }));
}

TEST_F(SpaceBinTest, ReductionOnAFolderRestoresAtOnceAndOnAFileOpensTheDialogLater) {
    openBin();
    server->clearRequests();
    choose(cellOf(QStringLiteral("Old folder")), QStringLiteral("REDUCTION"));
    ASSERT_TRUE(waitCalls("PUT", "/userspace/recycle-bin/folder", 1));
    // The list must have shrunk from 2 to 1 before "loose" is looked up below, because its
    // position may move when the folder leaves.
    ASSERT_TRUE(testutil::waitUntil([&] { return c->trashList.value().size() == 1; }));
    EXPECT_EQ(dialog(), nullptr);

    choose(cellOf(QStringLiteral("loose")), QStringLiteral("REDUCTION"));
    testutil::drainEvents();
    EXPECT_EQ(dialog(), nullptr) << "the dialog waits for the menu to close";
    ASSERT_TRUE(testutil::waitUntil([&] { return dialog() != nullptr; }));
    EXPECT_EQ(dialog()->controller()->spaceType, QStringLiteral("0"));
}

TEST_F(SpaceBinTest, DeleteAtTheTopLevelRemovesBeforeTheAnswerAndInsideAFolderAfterIt) {
    openBin();
    devcloud::Fault slow;
    slow.method = "DELETE";
    slow.delayMs = 400;
    // One delay for each of the two deletes below: the first at the top level, the second inside
    // the folder, where the entry must be seen to stay until the answer.
    slow.times = 2;
    slow.path = sw("/userspace/recycle-bin/file");
    server->addFault(slow);
    server->clearRequests();
    choose(cellOf(QStringLiteral("loose")), QStringLiteral("DELETE"));
    EXPECT_EQ(c->trashList.value().size(), 1) << "gone before the answer";
    EXPECT_TRUE(calls("DELETE", "/userspace/recycle-bin/file").empty());
    ASSERT_TRUE(waitCalls("DELETE", "/userspace/recycle-bin/file", 1));

    testutil::doubleClick(cellOf(QStringLiteral("Old folder")));
    ASSERT_TRUE(testutil::waitUntil([&] { return page->trashChildView()->cells().size() == 1; }));
    choose(page->trashChildView()->cells()[0], QStringLiteral("DELETE"));
    EXPECT_EQ(c->trashChildList.value().size(), 1) << "kept until the answer";
    ASSERT_TRUE(waitCalls("DELETE", "/userspace/recycle-bin/file", 2));
    ASSERT_TRUE(testutil::waitUntil([&] { return c->trashChildList.value().isEmpty() && !c->isTrashLoading.value(); }));
}

// --- the restore dialog --------------------------------------------------------------------------

class SpaceReductionTest : public SpacePageTest {
protected:
    // The id "trash-1" names no entry made on the server, so a test that restores scripts the
    // answer as a fault. The wait asks for a files request as well as the flag, since the flag
    // alone could be read before the first load has begun.
    SpaceTrashReductionView* openDialog(const QString& spaceType = QStringLiteral("0")) {
        refreshed = 0;
        server->clearRequests();
        // Counts the refreshes and records whether the dialog was still open when one came: closed
        // means that the view has no route any more or that its route is popped.
        route = SpaceTrashReductionView::open(page.get(), QStringLiteral("trash-1"), spaceType, [this] {
            ++refreshed;
            refreshedWhileOpen = ModalRoute::of(view) != nullptr && !ModalRoute::of(view)->isPopped();
        });
        view = route->findChild<SpaceTrashReductionView*>();
        EXPECT_TRUE(testutil::waitUntil([&] { return !view->controller()->isFilesLoading.value() && filesAsked() >= 1; }));
        testutil::drainEvents();
        return view;
    }
    size_t filesAsked() const { return calls("GET", "/userspace/files").size(); }
    SpaceTrashReductionController* rc() const { return view->controller(); }
    // folderRows() gives the name fields; clicks that select a row or open its menu go to the
    // field's parent. Row i must exist.
    QWidget* row(int i) const { return view->folderRows().value(i)->parentWidget(); }

    // Guarded pointers, because the view is deleted some time after the dialog closes and a test
    // waits for its pointer to become null.
    QPointer<ModalRoute> route;
    QPointer<SpaceTrashReductionView> view;
    int refreshed = 0;
    // Starts as true so that a check for false also fails when no refresh came at all.
    bool refreshedWhileOpen = true;
};

TEST_F(SpaceReductionTest, WithoutFoldersItShowsTheHintAndRefusesToRestore) {
    openPage();
    openDialog();
    EXPECT_TRUE(view->emptyHint()->isVisible());
    EXPECT_TRUE(view->emptyList()->isVisible());
    EXPECT_TRUE(ControllerRegistry::instance().isRegistered<SpaceTrashReductionController>());
    server->clearRequests();
    QTest::mouseClick(view->restoreButton(), Qt::LeftButton);
    EXPECT_EQ(EasyLoading::currentText(), StringExt::localString(QStringLiteral("PLEASE_CREATE_A_FOLDER_FIRST")));
    testutil::drainEvents();
    EXPECT_TRUE(calls("PUT", "/userspace/recycle-bin/file").empty());
    EXPECT_NE(ModalRoute::of(view), nullptr);
}

TEST_F(SpaceReductionTest, ANewFolderOpensRowZeroAndLeavingItUntypedKeepsTheServersName) {
    openPage();
    openDialog();
    server->clearRequests();
    QTest::mouseClick(view->newFolderButton(), Qt::LeftButton);
    ASSERT_TRUE(waitCalls("POST", "/userspace/folders", 1));
    ASSERT_TRUE(testutil::waitUntil([&] { return view->folderRows().size() == 1 && rc()->isWorksFolderEditing.value(); }));
    EXPECT_EQ(rc()->menuIndex.value(), 0);
    QLineEdit* field = view->folderRows()[0];
    EXPECT_FALSE(field->isReadOnly());
    const QString serverName = field->text();
    // A press outside the field ends the edit. The text is unchanged, so no rename may be sent.
    QTest::mouseClick(view->restoreButton()->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(rc()->isWorksFolderEditing.value());
    EXPECT_EQ(rc()->menuIndex.value(), SpaceTrashReductionController::kNoRow);
    testutil::drainEvents();
    EXPECT_TRUE(calls("PUT", "/userspace/folders").empty());
    EXPECT_EQ(view->folderRows()[0]->text(), serverName);
}

TEST_F(SpaceReductionTest, DeletingTheSelectedFolderKeepsTheRowIndexAndReloadsFromPageOne) {
    // The newest folder is listed first, so the rows are A, B, C. Deleting row 1 removes B and C
    // moves up to it; deleting row 1 again leaves only A, and index 1 then points past the end.
    const std::string c3 = server->addSpaceFolder(email(), 0, "C");
    const std::string b2 = server->addSpaceFolder(email(), 0, "B");
    server->addSpaceFolder(email(), 0, "A");
    openPage();
    openDialog();
    ASSERT_EQ(view->folderRows().size(), 3);
    QTest::mouseClick(row(1), Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil([&] { return !rc()->isFilesLoading.value(); }));
    // Selecting the row asked for files too; only the reload caused by the delete may count.
    server->clearRequests();
    rightClick(row(1));
    QTest::mouseClick(menuEntry(QStringLiteral("DELETE")), Qt::LeftButton);
    ASSERT_TRUE(waitCalls("GET", "/userspace/files", 1));
    EXPECT_EQ(rc()->worksIndex.value(), 1);
    auto sent = calls("GET", "/userspace/files").back();
    EXPECT_EQ(sent.query.at("spaceId"), c3) << "row 1 names the next folder";
    EXPECT_EQ(sent.query.at("current"), "1");

    // The last row: no folder there any more, no "spaceId".
    server->clearRequests();
    rightClick(row(1));
    QTest::mouseClick(menuEntry(QStringLiteral("DELETE")), Qt::LeftButton);
    ASSERT_TRUE(waitCalls("GET", "/userspace/files", 1));
    sent = calls("GET", "/userspace/files").back();
    EXPECT_EQ(sent.query.count("spaceId"), 0u);
    (void)b2;
}

TEST_F(SpaceReductionTest, PagesOfTwentyComeUpToTheTotalAndNoneIsAskedTwice) {
    const std::string f = server->addSpaceFolder(email(), 0, "Many");
    // 45 files at 20 a page make pages of 20, 20 and 5.
    for (int i = 0; i < 45; ++i) server->addSpaceFile(email(), f, 0, "n" + std::to_string(i), "<svg/>", "");
    openPage();
    // Each page answers slowly: scroll events keep coming while one loads.
    devcloud::Fault slow;
    slow.method = "GET";
    slow.path = sw("/userspace/files");
    slow.delayMs = 200;
    slow.times = -1;
    server->addFault(slow);
    server->clearRequests();
    openDialog();
    ASSERT_EQ(rc()->files.value().size(), 20);
    QScrollBar* bar = view->grid()->verticalScrollBar();
    for (int page = 2; page <= 3; ++page) {
        bar->setValue(bar->maximum());
        // Five more scroll reports while the page is loading: they must not add a request, or the
        // list of page numbers at the end would hold a repeat.
        for (int i = 0; i < 5; ++i) rc()->scrollListener();
        ASSERT_TRUE(testutil::waitUntil([&] { return !rc()->isFilesLoading.value(); }));
        testutil::drainEvents();
    }
    // All 45 are loaded by now; a further scroll to the end must not ask for page 4.
    bar->setValue(bar->maximum());
    rc()->scrollListener();
    testutil::drainEvents();
    EXPECT_EQ(rc()->files.value().size(), 45);
    std::vector<std::string> pages;
    for (const auto& r : calls("GET", "/userspace/files")) pages.push_back(r.query.at("current"));
    EXPECT_EQ(pages, (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(SpaceReductionTest, ClosingWithoutRestoringStillRefreshes) {
    openPage();
    openDialog();
    // The refresh is reported before close() returns, with the route already closed; the view
    // itself is deleted later, and by then its controller has left the registry.
    view->close();
    EXPECT_EQ(refreshed, 1);
    EXPECT_FALSE(refreshedWhileOpen);
    ASSERT_TRUE(testutil::waitUntil([&] { return view.isNull(); }));
    EXPECT_FALSE(ControllerRegistry::instance().isRegistered<SpaceTrashReductionController>());
}

TEST_F(SpaceReductionTest, ARefusedRestoreKeepsTheDialogAndASuccessClosesThenRefreshes) {
    server->addSpaceFolder(email(), 0, "Home");
    openPage();
    openDialog();
    devcloud::Fault refuse;
    refuse.method = "PUT";
    refuse.path = sw("/userspace/recycle-bin/file");
    refuse.body = R"({"code":"500","success":false,"msg":"Cannot restore"})";
    server->addFault(refuse);
    QTest::mouseClick(view->restoreButton(), Qt::LeftButton);
    ASSERT_TRUE(waitToast(QStringLiteral("Cannot restore")));
    // A refusal must leave the dialog usable: the button is enabled again for the second try
    // below, and nothing has been refreshed.
    EXPECT_TRUE(view->restoreButton()->isEnabled());
    EXPECT_EQ(refreshed, 0);
    ASSERT_NE(ModalRoute::of(view), nullptr);
    EXPECT_FALSE(ModalRoute::of(view)->isPopped());

    devcloud::Fault ok;
    ok.method = "PUT";
    ok.path = sw("/userspace/recycle-bin/file");
    ok.body = R"({"code":"200","success":true,"msg":"ok"})";
    server->addFault(ok);
    QTest::mouseClick(view->restoreButton(), Qt::LeftButton);
    // Disabled while the request is under way, so a second click cannot send the restore twice.
    EXPECT_FALSE(view->restoreButton()->isEnabled());
    ASSERT_TRUE(testutil::waitUntil([&] { return refreshed == 1; }));
    EXPECT_FALSE(refreshedWhileOpen);
}

}  // namespace
