// The cloud space controller against devcloud: entering the tab, sections, paging, search, folders,
// files, favourites and the recycle bin.
#include <QScrollBar>

#include "cloudspace/space_controller_fixture.h"
#include "localization/i18n_event.h"
#include "localization/string_ext.h"
#include "platform/event_bus.h"
#include "widgets/easy_loading/easy_loading.h"

namespace {

using sfx::Json;
using sfx::SpaceControllerTest;

// Looks the expected text up under its key, so the title checks compare with whatever the current
// language gives instead of with fixed wording.
QString spaceKey(const char* key) { return StringExt::localString(QString::fromLatin1(key)); }

// Clearing the account's space leaves no folder for the entry to select. It still lists once, by
// kind alone: the query ends after the empty fileNameSave, where the other tests see a spaceId
// behind it. Title and folder id stay empty strings while the section is already worksLibrary.
TEST_F(SpaceControllerTest, WithoutWorksFoldersTheEntryListsKindZeroWithoutAFolderAndNoTitle) {
    server->clearSpace(email());
    auto c = makeSpace();
    const auto pages = calls("GET", "/userspace/files");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].queryText, "fileType=0&current=1&size=35&fileNameSave=");
    EXPECT_EQ(c->title.value(), QString());
    EXPECT_EQ(c->worksFolderId.value(), QString());
    EXPECT_EQ(c->selectedType.value(), SpaceSelectedType::worksLibrary);
}

// Follows one whole entry on the demo data. The server lists its root folder first and the
// controller leaves it out, so listed[1] is what appears as worksFolders[0] and becomes the
// selection. The counts at the end show that the entry ran once.
TEST_F(SpaceControllerTest, TheEntrySelectsTheFirstWorksFolderLoadsOnceAndEndsTheSkeletonAfterItsLoads) {
    auto c = makeSpace();
    const std::vector<Json> listed = designFolders();  // root first
    EXPECT_EQ(c->worksFolderId.value().toStdString(), listed[1]["id"]);
    EXPECT_EQ(c->title.value(), QStringLiteral("Birthday cards"));
    ASSERT_EQ(c->worksFolders.value().size(), 2);
    ASSERT_EQ(c->aiFolders.value().size(), 1);
    EXPECT_EQ(c->files.value().size(), 3);
    EXPECT_EQ(c->total, 3);
    // The quantities add up over the folders: 3 designs in Birthday cards and 2 in Stickers make
    // 5, and the 4 pictures are those of Generated. Each quantity is followed by its allowance.
    EXPECT_EQ(c->capacity.value(), (UserSpaceCapacity{5, devcloud::Server::kSpaceDesignAllowance, 4,
                                                      devcloud::Server::kSpacePictureAllowance}));
    EXPECT_EQ(calls("GET", "/userspace/files")[0].queryText,
              "fileType=0&current=1&size=35&fileNameSave=&spaceId=" + listed[1]["id"].get<std::string>());

    // More notifications of the same tab are no new entry.
    window.tabIndex.refresh();
    window.tabIndex.refresh();
    testutil::drainEvents();
    // Two folder requests belong to a single entry, one for each kind, against one for the
    // capacity and one for the first page. A second entry would double these numbers.
    EXPECT_EQ(calls("GET", "/userspace/folders").size(), 2u);
    EXPECT_EQ(calls("GET", "/userspace/capacity").size(), 1u);
    EXPECT_EQ(calls("GET", "/userspace/files").size(), 1u);

    // The loads are finished here, yet the skeleton is still on. Only its own timer ends it, so
    // the test checks that exactly one is pending and then fires it by hand.
    EXPECT_TRUE(c->isSkeleton.value());
    ASSERT_EQ(timers.pending(SpaceNewController::kSkeletonMs), 1);
    timers.fire(SpaceNewController::kSkeletonMs);
    EXPECT_FALSE(c->isSkeleton.value());
}

// Covers a controller that exists before its tab is shown. onInit on tab 0 must send nothing, the
// switch to the cloud space tab starts the entry, and a repeated notification afterwards must not
// start another.
TEST_F(SpaceControllerTest, MadeBeforeTheSwitchTheEntryWaitsForTheTabNotification) {
    window.tabIndex.set(0);
    auto c = makeSpace(false);
    // Empties the record so that the check below sees only what onInit itself would send.
    server->clearRequests();
    c->onInit();
    testutil::drainEvents();
    EXPECT_TRUE(server->requests().empty());
    window.tabIndex.set(SpaceNewController::kCloudSpaceTab);
    ASSERT_TRUE(waitCalls("GET", "/userspace/files", 1));
    ASSERT_TRUE(waitSettled(*c));
    window.tabIndex.refresh();
    testutil::drainEvents();
    EXPECT_EQ(calls("GET", "/userspace/folders").size(), 2u);
    EXPECT_EQ(calls("GET", "/userspace/files").size(), 1u);
}

// The refusal sits in the body's code and success flag. The list asked for (kind 1, the AI
// folders) becomes empty, while the works folders keep their two entries from the entry's load.
TEST_F(SpaceControllerTest, ARefusedFolderListEmptiesItsOwnKindOnly) {
    auto c = makeSpace();
    server->addFault({"GET", sw("/userspace/folders"), 0, R"({"code":"500","success":false,"msg":"busy","data":[]})"});
    bool done = false;
    // The callback has to run after a refusal too; the wait below would otherwise time out.
    c->fecthSpaceFolders(QStringLiteral("1"), [&] { done = true; });
    ASSERT_TRUE(testutil::waitUntil([&] { return done; }));
    EXPECT_TRUE(c->aiFolders.value().isEmpty());
    EXPECT_EQ(c->worksFolders.value().size(), 2);
    EXPECT_EQ(EasyLoading::currentText(), QString()) << "loads show no toast of their own";
}

// Two guards are checked before a real change of section. A tap on the folder already selected
// sends no request, and while isFilesLoading is set a tap on another folder of either kind is
// ignored. The same AI tap is accepted once the flag is off.
TEST_F(SpaceControllerTest, ATapOnTheSelectedFolderOrOnAnyWhileAPageLoadsChangesNothing) {
    auto c = makeSpace();
    const size_t before = calls("GET", "/userspace/files").size();
    c->selectWorksFolder(c->worksFolders.value()[0]);
    testutil::drainEvents();
    EXPECT_EQ(calls("GET", "/userspace/files").size(), before);

    // Set by hand in place of a page under way, so the guard can be tested without timing a real
    // request.
    c->isFilesLoading.set(true);
    c->selectWorksFolder(c->worksFolders.value()[1]);
    c->selectAiFolder(c->aiFolders.value()[0]);
    EXPECT_EQ(c->worksFolderId.value(), c->worksFolders.value()[0].id.value());
    c->isFilesLoading.set(false);

    c->selectAiFolder(c->aiFolders.value()[0]);
    EXPECT_EQ(c->selectedType.value(), SpaceSelectedType::pngLibrary);
    // Only one kind has a selected folder here: choosing an AI folder clears the works id, and the
    // listing goes out with fileType=1 and the AI folder's id.
    EXPECT_EQ(c->worksFolderId.value(), QString());
    EXPECT_EQ(c->title.value(), QStringLiteral("Generated"));
    ASSERT_TRUE(waitSettled(*c));
    EXPECT_EQ(calls("GET", "/userspace/files").back().queryText,
              "fileType=1&current=1&size=35&fileNameSave=&spaceId=" + c->aiFolderId.value().toStdString());
    EXPECT_EQ(c->files.value().size(), 4);
}

// One folder size and the number of further pages it should cause. A page holds 35 files, so 35
// files need no second page and 36 need one.
struct PagingCase {
    const char* name;
    int files;
    int expectedPageRequests;  // after the first
};

class SpacePagingCase : public SpaceControllerTest, public ::testing::WithParamInterface<PagingCase> {};

// Moves a real scroll bar with the range 0 to 1000 and counts the listings. 999 and 990 must ask
// for nothing. The first arrival at 1000 asks for page 2 if files remain, and the second arrival
// finds that page still loading.
TEST_P(SpacePagingCase, OnlyTheVeryEndOfAShortListAsksForTheNextPageOnce) {
    server->clearSpace(email());
    const std::string id = server->addSpaceFolder(email(), 0, "Many");
    for (int i = 0; i < GetParam().files; ++i) server->addSpaceFile(email(), id, 0, "f" + std::to_string(i), "<svg/>", "");
    auto c = makeSpace();
    // Both cases start with a full first page, so the length of the shown list can't tell them
    // apart; only the total can.
    ASSERT_EQ(c->files.value().size(), 35);
    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 1000);
    c->attachScroll(&bar);
    bar.setValue(999);  // near the end is not the end
    bar.setValue(1000);
    bar.setValue(990);
    bar.setValue(1000);  // again while page 2 loads
    ASSERT_TRUE(waitSettled(*c));
    const auto pages = calls("GET", "/userspace/files");
    // The 1 is the entry's own listing. With 35 files the count stays 1 although the bar reached
    // its end twice; with 36 it is 2.
    ASSERT_EQ(int(pages.size()), 1 + GetParam().expectedPageRequests);
    if (GetParam().expectedPageRequests) {
        EXPECT_EQ(pages[1].queryText, "fileType=0&current=2&size=35&fileNameSave=&spaceId=" + id);
        // Page 2 is appended to page 1, giving 35 + 1 = 36 cards. A replaced list would hold a
        // single one.
        EXPECT_EQ(c->files.value().size(), GetParam().files);
    }
}

// The two sizes sit on either side of the page limit, where an error by one in the comparison with
// the total would show.
INSTANTIATE_TEST_SUITE_P(Space, SpacePagingCase,
                         ::testing::Values(PagingCase{"AllHeld", 35, 0}, PagingCase{"OneMore", 36, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// search() goes by the current section. In a works folder the text travels as fileNameSave
// together with the folder's id; in the favourites it goes to the collect list as mateName. The
// typed "cake" finds the file "Cake", so the server's match ignores case.
TEST_F(SpaceControllerTest, SearchAsksTheSectionsListWithTheTypedText) {
    auto c = makeSpace();
    c->searchController.setText(QStringLiteral("cake"));
    c->search();
    ASSERT_TRUE(waitSettled(*c));
    EXPECT_TRUE(c->isSearchActive.value());
    EXPECT_EQ(calls("GET", "/userspace/files").back().queryText,
              "fileType=0&current=1&size=35&fileNameSave=cake&spaceId=" + c->worksFolderId.value().toStdString());
    ASSERT_EQ(c->files.value().size(), 1);
    EXPECT_EQ(c->files.value()[0].fileNameSave, QStringLiteral("Cake"));

    c->selectCollect();
    ASSERT_TRUE(waitSettled(*c));
    EXPECT_EQ(c->title.value(), spaceKey("FAVORITE"));
    // The text isn't typed again: the search field kept "cake" through the change of section.
    c->search();
    ASSERT_TRUE(waitSettled(*c));
    EXPECT_EQ(calls("GET", materialPath("/collect/list")).back().queryText, "current=1&size=35&mateName=cake");
}

// A folder is binned, the bin opened and then the folder inside it. A search from there reloads
// the bin's top list with the text as fileName, but leaves the open folder's children loaded and
// shown.
TEST_F(SpaceControllerTest, SearchInTheBinWithATrashedFolderOpenReloadsTheTopLevelOnly) {
    auto c = makeSpace();
    // deletedFolder gets only an id, so the kind of the folder it concerns is set here beforehand.
    c->menuType = SpaceSelectedType::worksLibrary;
    const QString stickers = c->worksFolders.value()[1].id.value();
    bool deleted = false;
    c->deletedFolder(stickers, [&] { deleted = true; });
    // The delete has to be answered before the bin is listed, or the folder might not be in it
    // yet.
    ASSERT_TRUE(testutil::waitUntil([&] { return deleted; }));
    c->selectTrash();
    ASSERT_TRUE(waitSettled(*c));
    EXPECT_EQ(c->title.value(), spaceKey("TRASH_BIN"));
    ASSERT_EQ(c->trashList.value().size(), 1);
    c->openTrashFolder(c->trashList.value()[0]);
    ASSERT_TRUE(waitSettled(*c));
    EXPECT_EQ(c->title.value(), QStringLiteral("Stickers"));
    ASSERT_EQ(c->trashChildList.value().size(), 2);
    EXPECT_EQ(c->trashChildList.value()[0].fileType, QStringLiteral("0"));

    // Taken before the search, so that an unchanged count afterwards proves that the children were
    // not asked for again.
    const size_t children = calls("GET", "/userspace/recycle-bin/file").size();
    c->searchController.setText(QStringLiteral("stick"));
    c->search();
    ASSERT_TRUE(waitSettled(*c));
    EXPECT_EQ(calls("GET", "/userspace/recycle-bin/list").back().queryText, "fileName=stick");
    EXPECT_EQ(calls("GET", "/userspace/recycle-bin/file").size(), children);
    // One entry remains because "Stickers" contains "stick". The two children are the ones loaded
    // when the folder was opened.
    EXPECT_EQ(c->trashList.value().size(), 1);
    EXPECT_EQ(c->trashChildList.value().size(), 2);
    EXPECT_TRUE(c->isTrashChildShown.value());

    // Checked without a wait: going back switches the view and the title within the call itself.
    c->backToTrash();
    EXPECT_FALSE(c->isTrashChildShown.value());
    EXPECT_EQ(c->title.value(), spaceKey("TRASH_BIN"));
}

// Starts at 19 folders, so one creation reaches the limit of 20. The first part shows that a quick
// second press is swallowed by the gap, the second part that the limit holds even when the gap is
// over.
TEST_F(SpaceControllerTest, TheTwentiethFolderOpensInRenameAndASecondPressWithinTheGapSendsNothing) {
    server->clearSpace(email());
    for (int i = 0; i < 19; ++i) server->addSpaceFolder(email(), 0, "F" + std::to_string(i));
    auto c = makeSpace();
    ASSERT_EQ(c->worksFolders.value().size(), 19);
    // Collapsed first, so that the later check proves that creating a folder opens the section.
    c->isWorksExpanded.set(false);
    c->newFolder(SpaceSelectedType::worksLibrary);
    c->newFolder(SpaceSelectedType::worksLibrary);
    EXPECT_TRUE(c->isWorksFolderEditing.value());
    ASSERT_TRUE(testutil::waitUntil([&] { return c->worksFolders.value().size() == 20; }));
    // Waited for separately from the list's length, since the rename id need not be set at the
    // moment the list has grown.
    ASSERT_TRUE(testutil::waitUntil([&] { return !c->renameFolderId.value().isEmpty(); }));
    EXPECT_EQ(calls("POST", "/userspace/folders").size(), 1u);
    // Only the kind is sent. The new folder gets its name from the server, and the rename that
    // opens on it lets the user change it.
    EXPECT_EQ(calls("POST", "/userspace/folders")[0].body, R"({"spaceType":"0"})");
    // The new folder is found at the head of the list, and it is this one that is put into rename.
    EXPECT_EQ(c->renameFolderId.value(), c->worksFolders.value()[0].id.value());
    EXPECT_TRUE(c->isWorksExpanded.value());
    EXPECT_FALSE(c->isWorksFolderEditing.value());

    // The gap's end lets the next press through; at twenty nothing happens at all.
    EXPECT_FALSE(c->canRequest && timers.pending(SpaceNewController::kNewFolderGapMs) == 0);
    timers.fire(SpaceNewController::kNewFolderGapMs);
    EXPECT_TRUE(c->canRequest);
    // canRequest is true again at this point, so it is the count of 20 that stops the press. The
    // number of POSTs stays at 1.
    c->newFolder(SpaceSelectedType::worksLibrary);
    testutil::drainEvents();
    EXPECT_EQ(calls("POST", "/userspace/folders").size(), 1u);
}

// A press sets the section and its editing flag before the gap is looked at. When the gap then
// blocks the request, nothing comes back to clear the flag, so it stays on until a folder of the
// same kind is chosen.
TEST_F(SpaceControllerTest, ASecondPressWithinTheGapKeepsTheEditingFlagOfThatPress) {
    auto c = makeSpace();
    c->canRequest = false;  // a first press just went out
    c->newFolder(SpaceSelectedType::pngLibrary);
    testutil::drainEvents();
    EXPECT_TRUE(calls("POST", "/userspace/folders").empty());
    EXPECT_TRUE(c->isAiFolderEditing.value());
    EXPECT_EQ(c->selectedType.value(), SpaceSelectedType::pngLibrary);
    c->selectWorksFolder(c->worksFolders.value()[1]);
    EXPECT_TRUE(c->isAiFolderEditing.value()) << "a works row leaves the AI flag alone";
    // The page of the works folder must have arrived first, because a tap on a folder is ignored
    // while one is loading.
    ASSERT_TRUE(waitSettled(*c));
    c->selectAiFolder(c->aiFolders.value()[0]);
    EXPECT_FALSE(c->isAiFolderEditing.value()) << "choosing a row of that kind ends it";
}

// Takes endRename through its three outcomes: an empty name closes the rename without a request,
// blanks are sent and refused, and a proper name is stored. Only the refusal leaves the rename
// open.
TEST_F(SpaceControllerTest, RenamingWithAnEmptyNameSendsNothingAndBlanksAreSentAsTyped) {
    auto c = makeSpace();
    c->menuType = SpaceSelectedType::worksLibrary;
    const QString id = c->worksFolders.value()[1].id.value();
    // Turned on by hand so that endRename has something to reset.
    c->isWorksFolderEditing.set(true);
    c->startRename(id);
    // The focus is not requested at once but from a timer. That is why connecting to the signal
    // after startRename is still early enough.
    ASSERT_EQ(timers.pending(SpaceNewController::kRenameFocusMs), 1);
    QString focused;
    QObject::connect(c.get(), &SpaceNewController::renameFocusRequested, [&](const QString& f) { focused = f; });
    timers.fire(SpaceNewController::kRenameFocusMs);
    EXPECT_EQ(focused, id);

    c->endRename(SpaceSelectedType::worksLibrary);
    testutil::drainEvents();
    EXPECT_TRUE(calls("PUT", "/userspace/folders").empty());
    EXPECT_EQ(c->renameFolderId.value(), QString());
    EXPECT_FALSE(c->isWorksFolderEditing.value());

    c->startRename(id);
    c->newFolderName.set(QStringLiteral("   "));
    c->endRename(SpaceSelectedType::worksLibrary);
    // The blanks reach the server untrimmed and the refusal comes back as a toast. The typed name
    // is cleared while the rename id stays, so the user can type again in the same place.
    ASSERT_TRUE(waitToast(QStringLiteral("The folder name cannot be empty")));
    EXPECT_EQ(calls("PUT", "/userspace/folders").at(0).body, R"({"id":")" + id.toStdString() + R"(","spaceName":"   "})");
    EXPECT_EQ(c->newFolderName.value(), QString());
    EXPECT_EQ(c->renameFolderId.value(), id) << "a refused rename stays open";

    // No new startRename is needed, since the refused rename is still open for this id.
    c->newFolderName.set(QStringLiteral("Party"));
    c->endRename(SpaceSelectedType::worksLibrary);
    ASSERT_TRUE(testutil::waitUntil([&] { return c->renameFolderId.value().isEmpty(); }));
    // The folder renamed is the second one while the first is selected, so the list changes and
    // the title does not.
    EXPECT_EQ(c->worksFolders.value()[1].spaceName, QStringLiteral("Party"));
    EXPECT_EQ(c->title.value(), QStringLiteral("Birthday cards")) << "not the selected folder";
}

// Removes the selected folder with its 3 files. The next folder moves up, becomes the selection
// and is listed from page one with its 2 files, and the capacity falls from 5 to 2. The title is
// left empty although a folder is selected.
TEST_F(SpaceControllerTest, DeletingTheSelectedWorksFolderSelectsTheNewFirstFromPageOneThenCapacity) {
    auto c = makeSpace();
    c->menuType = SpaceSelectedType::worksLibrary;
    const QString second = c->worksFolders.value()[1].id.value();
    // Drops the entry's requests, so that the order compared below begins with the delete.
    server->clearRequests();
    int done = 0;
    c->deletedFolder(c->worksFolderId.value(), [&] { ++done; });
    ASSERT_TRUE(testutil::waitUntil([&] { return c->capacity.value().materialQuantity == 2; }));
    ASSERT_TRUE(waitSettled(*c));
    // The callback runs once for the whole chain of requests, not once per step.
    EXPECT_EQ(done, 1);
    EXPECT_EQ(c->worksFolderId.value(), second);
    EXPECT_EQ(c->title.value(), QString());
    EXPECT_EQ(c->selectedType.value(), SpaceSelectedType::worksLibrary);
    std::vector<std::string> order;
    // Cuts off what stands before /userspace, so the expected list needs no service prefix.
    for (const auto& r : server->requests()) order.push_back(r.method + " " + r.path.substr(r.path.find("/userspace")));
    // Only one folder list is fetched, for the kind that lost a folder, and the capacity is asked
    // for last, after the files.
    EXPECT_EQ(order, (std::vector<std::string>{"DELETE /userspace/folders", "GET /userspace/folders", "GET /userspace/files",
                                               "GET /userspace/capacity"}));
    EXPECT_EQ(calls("GET", "/userspace/files")[0].queryText,
              "fileType=0&current=1&size=35&fileNameSave=&spaceId=" + second.toStdString());
    EXPECT_EQ(c->files.value().size(), 2);
}

// A successful rename is shown by listing again from page one. A refused one has to run its
// failure callback, which puts the card's old name back, before the toast appears.
TEST_F(SpaceControllerTest, AFileRenameListsThePageAgainAndARefusalRestoresTheCardBeforeTheToast) {
    auto c = makeSpace();
    const QString id = c->files.value()[0].id.value();
    server->clearRequests();
    // Any page other than 1 will do. Without it the check for current=1 would also pass if the
    // rename never reset the page.
    c->current = 4;
    c->renameSource(id, QStringLiteral("Renamed"));
    ASSERT_TRUE(testutil::waitUntil([&] { return calls("GET", "/userspace/files").size() == 1; }));
    ASSERT_TRUE(waitSettled(*c));
    EXPECT_NE(calls("GET", "/userspace/files")[0].queryText.find("current=1&"), std::string::npos);
    EXPECT_EQ(c->files.value()[0].fileNameSave, QStringLiteral("Renamed"));

    // A marker that can't be mistaken for a result: an empty text afterwards means the callback
    // ran while no toast was up, and "unset" would mean that it never ran.
    QString toastAtFail = QStringLiteral("unset");
    c->renameSource(id, QString(), [&] { toastAtFail = EasyLoading::currentText(); });
    ASSERT_TRUE(waitToast(QStringLiteral("The file name cannot be empty")));
    EXPECT_EQ(toastAtFail, QString());
}

// The card leaves the list without a new listing being needed: 3 cards become 2 and the capacity
// goes from 5 to 4. The total keeps the 3 of the last listing.
TEST_F(SpaceControllerTest, AFileDeleteRemovesItReloadsTheCapacityAndKeepsTheTotal) {
    auto c = makeSpace();
    const QString id = c->files.value()[1].id.value();
    c->deleteFilesSource(id);
    ASSERT_TRUE(testutil::waitUntil([&] { return c->capacity.value().materialQuantity == 4; }));
    EXPECT_EQ(c->files.value().size(), 2);
    for (const auto& f : c->files.value()) EXPECT_NE(f.id, id);
    EXPECT_EQ(c->total, 3);
    EXPECT_EQ(calls("DELETE", "/userspace/files").at(0).queryText, "id=" + id.toStdString());
}

// After a successful removal canRequest stays off for the gap, so the second press is lost. After
// a refusal it is on again at once, and the next removal goes out with no timer fired in between.
TEST_F(SpaceControllerTest, RemovingAFavouriteTwiceWithinTheGapSendsOneRequestAndARefusalAllowsTheNextAtOnce) {
    auto c = makeSpace();
    // The favourites are added straight through the HTTP client, past the controller. Each answer
    // is awaited so that both are stored before the section lists them.
    for (const char* id : {"mat-001", "mat-002"}) {
        bool ok = false;
        HttpClient::instance().post(QString::fromStdString(server->baseUrl() + materialPath("/collect/add-collect/") + id),
                                    Json::object(), nullptr, [&](HttpResult r) { ok = r.ok; });
        ASSERT_TRUE(testutil::waitUntil([&] { return ok; }));
    }
    c->selectCollect();
    ASSERT_TRUE(waitSettled(*c));
    ASSERT_EQ(c->collectList.value().size(), 2);

    c->deletedCollect(QStringLiteral("mat-001"));
    ASSERT_TRUE(testutil::waitUntil([&] { return c->collectList.value().size() == 1; }));
    // Falls into the gap opened by the removal of mat-001. The check on its path shows that
    // nothing was sent for it.
    c->deletedCollect(QStringLiteral("mat-002"));
    testutil::drainEvents();
    EXPECT_EQ(calls("DELETE", materialPath("/collect/remove-collect/mat-002")).size(), 0u);
    timers.fireAll(SpaceNewController::kCollectGapMs);  // the skeleton's timer has the same length

    c->deletedCollect(QStringLiteral("no-such-material"));
    ASSERT_TRUE(waitToast(QStringLiteral("No such material")));
    // This must hold as soon as the toast is up, as no gap timer is fired for the refusal.
    EXPECT_TRUE(c->canRequest);
    c->deletedCollect(QStringLiteral("mat-002"));
    ASSERT_TRUE(testutil::waitUntil([&] { return c->collectList.value().isEmpty(); }));
    EXPECT_EQ(calls("DELETE", materialPath("/collect/remove-collect/mat-001")).size(), 1u);
}

// One run through the bin: fill it with a folder and a file, restore the folder, delete the file
// for ever, have an unknown folder refused, bin another folder and empty the rest. Along the way
// it counts which steps ask for the capacity.
TEST_F(SpaceControllerTest, TheBinRestoresAFolderDeletesForEverAndEmptiesWithoutCapacity) {
    auto c = makeSpace();
    c->menuType = SpaceSelectedType::worksLibrary;
    const QString cards = c->worksFolders.value()[0].id.value(), stickers = c->worksFolders.value()[1].id.value();
    bool gone = false;
    // The folder deleted is the selected one, so Stickers with its 2 files takes its place and
    // supplies the file deleted next.
    c->deletedFolder(cards, [&] { gone = true; });
    ASSERT_TRUE(testutil::waitUntil([&] { return gone; }));
    ASSERT_TRUE(waitSettled(*c));
    c->selectWorksFolder(c->worksFolders.value()[0]);  // already the selected one: nothing
    const QString file = c->files.value()[0].id.value();
    c->deleteFilesSource(file);
    ASSERT_TRUE(testutil::waitUntil([&] { return c->files.value().size() == 1; }));
    // Of 5 designs, 3 went with the folder and 1 by itself, which leaves 1.
    ASSERT_TRUE(testutil::waitUntil([&] { return c->capacity.value().materialQuantity == 1; }));
    c->selectTrash();
    ASSERT_TRUE(waitSettled(*c));
    // A folder counts as one entry however many files it holds, so the bin shows the folder and
    // the single file.
    ASSERT_EQ(c->trashList.value().size(), 2);

    server->clearRequests();
    // Restoring takes the entry out of the bin and loads both kinds of folder list and the
    // capacity again.
    c->reducteFolder(cards);
    ASSERT_TRUE(testutil::waitUntil([&] { return c->worksFolders.value().size() == 2; }));
    ASSERT_TRUE(testutil::waitUntil([&] { return calls("GET", "/userspace/capacity").size() == 1; }));
    ASSERT_TRUE(waitCalls("GET", "/userspace/folders", 2));
    EXPECT_EQ(c->trashList.value().size(), 1);
    EXPECT_EQ(calls("PUT", "/userspace/recycle-bin/folder").at(0).body, R"({"id":")" + cards.toStdString() + R"("})");
    EXPECT_EQ(calls("GET", "/userspace/folders").size(), 2u);

    int done = 0;
    // The first argument picks the path and the parameter: 1 deletes a file by fileId, 0 a folder
    // by folderId.
    c->deletedTrashFolder(1, file, [&] { ++done; });
    ASSERT_TRUE(testutil::waitUntil([&] { return done == 1; }));
    EXPECT_EQ(calls("DELETE", "/userspace/recycle-bin/file").at(0).queryText, "fileId=" + file.toStdString());
    c->deletedTrashFolder(0, QStringLiteral("no-such-folder"), [&] { ++done; });
    ASSERT_TRUE(waitToast(QStringLiteral("The folder does not exist")));
    EXPECT_EQ(calls("DELETE", "/userspace/recycle-bin/folder").at(0).queryText, "folderId=no-such-folder");
    // Still 1: the refused delete shows a toast and doesn't run the callback.
    EXPECT_EQ(done, 1);

    c->deleteFilesSource(QString());  // an empty id does nothing
    bool binned = false;
    c->deletedFolder(stickers, [&] { binned = true; });
    ASSERT_TRUE(testutil::waitUntil([&] { return binned; }));
    // Counted since the record was cleared: one request from the restore and one from this delete.
    // Waiting for it also keeps it from arriving after the count taken below.
    ASSERT_TRUE(testutil::waitUntil([&] { return calls("GET", "/userspace/capacity").size() == 2; }));
    // Leaving for the favourites and coming back lists the bin afresh, now with the folder just
    // binned.
    c->selectCollect();
    c->selectTrash();
    ASSERT_TRUE(waitSettled(*c));
    // Only Stickers is left, as the file was deleted for ever above.
    ASSERT_EQ(c->trashList.value().size(), 1);
    const size_t capacities = calls("GET", "/userspace/capacity").size();
    c->trashEmpty();
    ASSERT_TRUE(testutil::waitUntil([&] { return c->trashList.value().isEmpty(); }));
    // Gives a capacity request time to show up before its absence is checked.
    testutil::drainEvents();
    EXPECT_EQ(calls("GET", "/userspace/capacity").size(), capacities);
}

// Two listings overlap. The first is held back for 400 ms, and the search empties the list and
// asks again meanwhile. The late answer still runs its callback, but its three files must not get
// into the list or the total.
TEST_F(SpaceControllerTest, AnAnswerAskedForBeforeTheListWasEmptiedIsDropped) {
    auto c = makeSpace();
    devcloud::Fault slow;
    slow.method = "GET";
    slow.path = sw("/userspace/files");
    slow.delayMs = 400;
    server->addFault(slow);
    bool slowDone = false;
    c->fecthFilesSourceList([&] { slowDone = true; });  // the slow, superseded one
    c->searchController.setText(QStringLiteral("Cake"));
    c->search();
    // Has to come before the checks: until the slow answer is in, the list would look right even
    // if that answer were wrongly accepted.
    ASSERT_TRUE(testutil::waitUntil([&] { return slowDone; }));
    ASSERT_TRUE(waitSettled(*c));
    // The entry's listing, the slow one and the search's.
    ASSERT_EQ(calls("GET", "/userspace/files").size(), 3u);
    EXPECT_EQ(c->files.value().size(), 1);
    EXPECT_EQ(c->total, 1);
}

// A change of language loads both folder lists and the capacity again, and of the sections just
// the one shown. With the bin open that means the bin's list and no file page.
TEST_F(SpaceControllerTest, ALanguageChangeReloadsTheShownSection) {
    auto c = makeSpace();
    c->selectTrash();
    ASSERT_TRUE(waitSettled(*c));
    const size_t bins = calls("GET", "/userspace/recycle-bin/list").size();
    server->clearRequests();
    eventBus().fire(std::make_shared<const LocaleChangeEvent>(Locale(QStringLiteral("de"), QStringLiteral("CH"))));
    ASSERT_TRUE(testutil::waitUntil([&] { return calls("GET", "/userspace/recycle-bin/list").size() == 1; }));
    EXPECT_EQ(calls("GET", "/userspace/folders").size(), 2u);
    EXPECT_EQ(calls("GET", "/userspace/capacity").size(), 1u);
    EXPECT_TRUE(calls("GET", "/userspace/files").empty());
    EXPECT_GE(bins, 1u);

    // From here on the event bus must no longer reach the controller, so the next change of
    // language sends nothing.
    c->dispose();
    server->clearRequests();
    eventBus().fire(std::make_shared<const LocaleChangeEvent>(Locale(QStringLiteral("en"), QStringLiteral("US"))));
    testutil::drainEvents();
    EXPECT_TRUE(server->requests().empty()) << "a disposed controller hears nothing";
}

}  // namespace
