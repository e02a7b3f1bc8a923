// The save dialog's folder column against devcloud: listing, selecting, creating and naming
// folders, and the file pages of the selected folder.
#include "cloudspace/space_fixture.h"

#include "localization/string_ext.h"

namespace {

using sfx::Json;
using sfx::SpaceTest;

// Expected texts are looked up by key, so rewording a translation does not break these tests.
QString keyText(const char* key) { return StringExt::localString(QString::fromLatin1(key)); }

// The server's list begins with the root, which the controller leaves out, so listed[1] becomes
// folders[0]. The first remaining folder is selected without a press.
TEST_F(SpaceTest, TheTwoSeededFoldersAreListedInServerOrderAndTheFirstPageOfTheFirstIsAsked) {
    auto c = make();
    const std::vector<Json> listed = designFolders();  // root first
    ASSERT_EQ(c->folders.size(), 2);
    EXPECT_EQ(c->folders[0].idText().toStdString(), listed[1]["id"]);
    EXPECT_EQ(c->folders[1].idText().toStdString(), listed[2]["id"]);
    EXPECT_EQ(c->spaceId, c->folders[0].idText());
    const auto pages = to("/userspace/files");
    // Exactly one page request: the second folder's files are not fetched until it is chosen.
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].queryText, "fileType=0&spaceId=" + listed[1]["id"].get<std::string>() + "&current=1&size=30");
    EXPECT_EQ(c->files.size(), 3);
    EXPECT_EQ(c->total, 3);
    EXPECT_EQ(to("/userspace/folders")[0].queryText, "spaceType=0");
}

TEST_F(SpaceTest, WithOnlyTheRootTheColumnIsEmptyAndSavingAsksForAFolderFirst) {
    server->clearSpace(email());
    auto c = make();
    EXPECT_TRUE(c->folders.isEmpty());
    EXPECT_TRUE(c->spaceId.isEmpty());
    // A proper name is set so that the blank-name refusal cannot be what stops this save.
    c->fileNameController.setText(QStringLiteral("A name"));
    c->handleSaveMaterial();
    testutil::drainEvents();
    EXPECT_EQ(toasts, QStringList{keyText("PLEASE_CREATE_A_FOLDER_FIRST")});
    EXPECT_FALSE(c->isSaving);
    EXPECT_TRUE(to("/userspace/files/upload").empty());
}

// Of the six elements in the first answer two survive: 7, "x" and null are not objects, and "r" is
// the root. Folder "b" has no name but is kept, with its name unset rather than empty.
TEST_F(SpaceTest, ElementsThatAreNotFolderObjectsAreSkippedAndARefusedListKeepsTheOldOne) {
    server->addFault({"GET", sw("/userspace/folders"), 0,
                      R"({"code":200,"success":true,"msg":"ok","data":[7,"x",{"id":"r","isRoot":1},{"id":"a","spaceName":"A","isRoot":0},null,{"id":"b","isRoot":0}]})"});
    auto c = make();
    ASSERT_EQ(c->folders.size(), 2);
    EXPECT_EQ(c->folders[0].idText(), QStringLiteral("a"));
    EXPECT_FALSE(c->folders[1].spaceName.has_value());
    // Fields the answer did not contain are written as null, and the comparison covers the whole
    // text, key order included.
    EXPECT_EQ(c->folders[0].toJson().dump(), R"({"id":"a","spaceName":"A","fileFolderName":null,"spaceType":null,"isRoot":0})");

    // This refusal is carried by the code in the body, here a string where the first answer used a
    // number. The old list stays and no toast appears.
    server->addFault({"GET", sw("/userspace/folders"), 0, R"({"code":"500","success":false,"msg":"busy","data":[]})"});
    c->getFolderList();
    ASSERT_TRUE(waitRequests("/userspace/folders", 2));
    testutil::waitUntil([&] { return false; }, 200);  // the answer is heard, if it were to change anything
    EXPECT_EQ(c->folders.size(), 2);
    EXPECT_TRUE(toasts.isEmpty());
}

// The limit is 20 folders. With 19 there is room for one more; after it canAddFolder turns false
// and a further addFolder() sends nothing.
TEST_F(SpaceTest, TheTwentiethFolderIsCreatedListedFirstSelectedAndOpenedForItsName) {
    server->clearSpace(email());
    for (int i = 0; i < 19; ++i) server->addSpaceFolder(email(), 0, "F" + std::to_string(i));
    auto c = make();
    ASSERT_EQ(c->folders.size(), 19);
    EXPECT_TRUE(c->canAddFolder);
    c->addFolder();
    c->addFolder();  // a second press while the first is in flight sends nothing
    // The editor opens only after the creation and the fresh listing, so a filled renameFolderId
    // marks the end of the whole chain.
    ASSERT_TRUE(testutil::waitUntil([&] { return !c->renameFolderId.isEmpty(); }));
    EXPECT_EQ(to("/userspace/folders").size(), 3u);  // list, create, list
    size_t posts = 0;
    // Listing and creating share one path, so creations are told apart by method; each comparison
    // adds 0 or 1.
    for (const auto& r : to("/userspace/folders")) posts += r.method == "POST";
    EXPECT_EQ(posts, 1u);
    EXPECT_EQ(to("/userspace/folders")[1].body, R"({"spaceType":0})");
    ASSERT_EQ(c->folders.size(), 20);
    EXPECT_EQ(c->folders[0].spaceName, QStringLiteral("New Folder"));
    EXPECT_EQ(c->spaceId, c->folders[0].idText());
    EXPECT_EQ(c->renameFolderId, c->folders[0].idText());
    EXPECT_EQ(c->renameController.text(), QStringLiteral("New Folder"));
    EXPECT_FALSE(c->canAddFolder);
    c->addFolder();
    testutil::drainEvents();
    posts = 0;
    for (const auto& r : to("/userspace/folders")) posts += r.method == "POST";
    EXPECT_EQ(posts, 1u);
}

// One way of leaving the editor. The put field says whether a rename request is expected; the
// folder list is asked for again in either case.
struct RenameRow {
    const char* name;
    QString typed;
    bool put;
};

class RenameCase : public SpaceTest, public ::testing::WithParamInterface<RenameRow> {};

TEST_P(RenameCase, CommittingTheEditor) {
    const RenameRow& row = GetParam();
    auto c = make();
    c->addFolder();
    ASSERT_TRUE(testutil::waitUntil([&] { return !c->renameFolderId.isEmpty(); }));
    const size_t lists = to("/userspace/folders").size();
    // The commit is triggered by losing the focus, so the editor must hold it first; setting it to
    // false straight away would change nothing.
    c->renameFocus.setHasFocus(true);
    c->renameController.setText(row.typed);
    c->renameFocus.setHasFocus(false);  // the press outside
    // The first wait sees that the commit has sent something, the second that the editor is closed
    // and the list is back with the two seeded folders plus the new one.
    ASSERT_TRUE(testutil::waitUntil([&] { return to("/userspace/folders").size() > lists; }));
    ASSERT_TRUE(testutil::waitUntil([&] { return c->renameFolderId.isEmpty() && c->folders.size() == 3; }));
    std::vector<devcloud::Request> puts;
    for (const auto& r : to("/userspace/folders"))
        if (r.method == "PUT") puts.push_back(r);
    if (row.put) {
        ASSERT_EQ(puts.size(), 1u);
        // The name travels exactly as typed: " Gift tags  " keeps its outer spaces, although a
        // text of spaces alone counts as blank and is not sent.
        EXPECT_EQ(puts[0].json()["spaceName"], row.typed.toStdString());
        EXPECT_EQ(c->folders[0].spaceName, row.typed);
    } else {
        EXPECT_TRUE(puts.empty());
        EXPECT_EQ(c->folders[0].spaceName, QStringLiteral("New Folder"));
    }
    EXPECT_FALSE(c->isNewFolder);
    EXPECT_TRUE(c->renameController.text().isEmpty());
}

// The row's name becomes part of the test's name, where GoogleTest accepts only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Editor, RenameCase,
                         ::testing::Values(RenameRow{"Blank", QStringLiteral("   "), false},
                                           RenameRow{"Unchanged", QStringLiteral("New Folder"), false},
                                           RenameRow{"Typed", QStringLiteral(" Gift tags  "), true}),
                         [](const auto& info) { return std::string(info.param.name); });

// "Stickers" already belongs to a folder in the seeded space. After the refusal the editor keeps
// both its folder and the typed text, so the user can correct the name without starting over.
TEST_F(SpaceTest, ADuplicateNameShowsTheServersMessageAndKeepsTheEditorOpen) {
    auto c = make();
    c->addFolder();
    ASSERT_TRUE(testutil::waitUntil([&] { return !c->renameFolderId.isEmpty(); }));
    const QString editing = c->renameFolderId;
    c->renameController.setText(QStringLiteral("Stickers"));
    c->renameFocus.setHasFocus(true);
    c->renameFocus.setHasFocus(false);
    ASSERT_TRUE(testutil::waitUntil([&] { return !toasts.isEmpty(); }));
    EXPECT_EQ(toasts, QStringList{QStringLiteral("A folder named \"Stickers\" already exists")});
    EXPECT_EQ(c->renameFolderId, editing);
    EXPECT_EQ(c->renameController.text(), QStringLiteral("Stickers"));
}

// With 30 files to a page, 65 files arrive as 30, 30 and 5. Once all are loaded, reaching the end
// of the grid asks for nothing more.
TEST_F(SpaceTest, SixtyFiveFilesArriveInThreePagesAtTheGridsEndAndNoMore) {
    server->clearSpace(email());
    const std::string id = server->addSpaceFolder(email(), 0, "Many");
    for (int i = 0; i < 65; ++i) server->addSpaceFile(email(), id, 0, "f" + std::to_string(i), "<svg/>", "");
    auto c = make();
    ASSERT_EQ(c->files.size(), 30);
    gridBar.setRange(0, 1000);
    for (int page = 2; page <= 3; ++page) {
        // A scroll bar reports only real changes of value, so it is moved away before it is sent
        // to the end again.
        gridBar.setValue(0);
        gridBar.setValue(1000);
        ASSERT_TRUE(waitRequests("/userspace/files", size_t(page)));
        // The request reaching the server is not enough: current moves to page + 1 once the answer
        // has been taken in, and only then can the next scroll ask for the following page.
        ASSERT_TRUE(testutil::waitUntil([&] { return c->current == page + 1; }));
    }
    EXPECT_EQ(c->files.size(), 65);
    EXPECT_EQ(c->files[64].fileNameSave, QStringLiteral("f0"));  // newest first
    EXPECT_EQ(to("/userspace/files")[2].query.at("current"), "3");
    gridBar.setValue(0);
    gridBar.setValue(1000);
    testutil::drainEvents();
    EXPECT_EQ(to("/userspace/files").size(), 3u);
}

// The first page holds 30 of the 40 files. A refused second page must leave current at 2; if it
// moved on, the last ten files would be skipped.
TEST_F(SpaceTest, ARefusedPageIsAskedAgainAtTheNextScroll) {
    server->clearSpace(email());
    const std::string id = server->addSpaceFolder(email(), 0, "Many");
    for (int i = 0; i < 40; ++i) server->addSpaceFile(email(), id, 0, "f" + std::to_string(i), "<svg/>", "");
    auto c = make();
    // Added after make(), so the first page is unaffected. It answers one request, which lets the
    // retry succeed.
    server->addFault({"GET", sw("/userspace/files"), 0, R"({"code":"500","success":false,"msg":"no"})"});
    gridBar.setRange(0, 1000);
    gridBar.setValue(1000);
    ASSERT_TRUE(testutil::waitUntil([&] { return !toasts.isEmpty(); }));
    EXPECT_EQ(toasts, QStringList{keyText("NO_DATA")});
    // Had this flag stayed set after the refusal, the next scroll would be taken for a request
    // still in flight.
    EXPECT_FALSE(c->isLoadingMore);
    gridBar.setValue(0);
    gridBar.setValue(1000);
    ASSERT_TRUE(testutil::waitUntil([&] { return c->files.size() == 40; }));
    const auto pages = to("/userspace/files");
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[1].query.at("current"), "2");
    EXPECT_EQ(pages[2].query.at("current"), "2");
}

TEST_F(SpaceTest, AnAnswerForAFolderLeftBehindAddsNothing) {
    auto c = make();
    // A copy, so it stays usable if the controller rebuilds its list.
    const FoldersList second = c->folders[1];
    server->clearRequests();
    // The first folder's page, asked again, is slow; the second folder is chosen meanwhile.
    server->addFault({"GET", sw("/userspace/files"), 0, "", 400});
    c->current = 1;
    c->getFolderFileList(c->folders[0].idText());
    // Gives the slow request time to leave before the other folder is chosen.
    testutil::waitUntil([&] { return false; }, 50);
    c->onAction(second);
    ASSERT_TRUE(waitRequests("/userspace/files", 2));
    testutil::waitUntil([&] { return false; }, 300);
    EXPECT_EQ(c->spaceId, second.idText());
    // The second folder has two files. Adding the three of the first would make five, so the count
    // alone exposes a late answer that was wrongly accepted.
    ASSERT_EQ(c->files.size(), 2);
    for (const productionModel& f : c->files) EXPECT_NE(f.fileNameSave, QStringLiteral("Balloons"));
}

}  // namespace
