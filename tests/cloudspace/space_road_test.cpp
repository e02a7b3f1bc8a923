// A user's road through the cloud space against devcloud: save a design through the save dialog,
// find it, place it, delete it, restore it from the bin into a new folder and open it again.
#include "cloudspace/space_controller_fixture.h"
#include "foundation/network/http_api.h"

namespace {

using sfx::Json;
using sfx::SpaceControllerTest;

TEST_F(SpaceControllerTest, ASavedDesignIsFoundPlacedBinnedRestoredIntoANewFolderAndOpenedAgain) {
    // Save.
    drawTwoShapes();
    {
        auto save = make();
        save->fileNameController.setText(QStringLiteral("Road trip"));
        save->handleSaveMaterial();
        ASSERT_TRUE(testutil::waitUntil([&] { return closed == 1; }));
    }

    // Find.
    auto c = makeSpace();
    c->searchController.setText(QStringLiteral("road"));
    c->search();
    ASSERT_TRUE(waitSettled(*c));
    ASSERT_EQ(c->files.value().size(), 1);
    const QString id = c->files.value()[0].id.value();
    EXPECT_EQ(c->files.value()[0].fileNameSave, QStringLiteral("Road trip"));

    // Place.
    auto place = [&] {
        const int before = boardLayerCount();
        QString code;
        c->requestSelectedSvg1(id, [&](const QString& r) {
            code = r;
            c->joinDrawCallbak(r);
        });
        EXPECT_TRUE(testutil::waitUntil([&] { return !code.isEmpty(); }));
        EXPECT_EQ(code, QStringLiteral("200"));
        EXPECT_TRUE(testutil::waitUntil([&] { return boardLayerCount() > before; }));
        EXPECT_TRUE(c->isJoined.value());
    };
    place();
    const int designsBefore = c->capacity.value().materialQuantity.value_or(-1);

    // Delete.
    c->deleteFilesSource(id);
    ASSERT_TRUE(testutil::waitUntil([&] { return c->capacity.value().materialQuantity == designsBefore - 1; }));
    EXPECT_TRUE(c->files.value().isEmpty());

    // It waits in the bin.
    c->searchController.setText(QString());
    c->selectTrash();
    ASSERT_TRUE(waitSettled(*c));
    ASSERT_EQ(c->trashList.value().size(), 1);
    EXPECT_EQ(c->trashList.value()[0].spaceName, QStringLiteral("Road trip"));
    EXPECT_EQ(c->trashList.value()[0].isFile, 1);

    // A new folder for it.
    const int foldersBefore = int(c->worksFolders.value().size());
    c->newFolder(SpaceSelectedType::worksLibrary);
    ASSERT_TRUE(testutil::waitUntil([&] { return !c->renameFolderId.value().isEmpty(); }));
    ASSERT_EQ(int(c->worksFolders.value().size()), foldersBefore + 1);
    c->newFolderName.set(QStringLiteral("Trips"));
    c->endRename(SpaceSelectedType::worksLibrary);
    ASSERT_TRUE(testutil::waitUntil([&] { return c->renameFolderId.value().isEmpty(); }));
    const UserSpaceFoldersModel trips = c->worksFolders.value()[0];
    EXPECT_EQ(trips.spaceName, QStringLiteral("Trips"));

    // Restore into it, as the restore dialog does, then reload as the bin's list does.
    bool restored = false;
    HttpRequestOptions o;
    o.method = QStringLiteral("PUT");
    o.url = HttpApi::userspace_deleted_trash_source_file();
    o.data = Json{{"id", id.toStdString()}, {"folderId", trips.id->toStdString()}};
    HttpClient::instance().request(std::move(o), nullptr, [&](HttpResult r) { restored = r.ok && SpaceJson::isSuccess(r.data); });
    ASSERT_TRUE(testutil::waitUntil([&] { return restored; }));
    c->cleanFilesReqData();
    c->fecthTrashSourceAndFilesList();
    c->fecthSpaceFolders(QStringLiteral("0"));
    c->fecthSpaceCapacity();
    ASSERT_TRUE(testutil::waitUntil([&] { return c->capacity.value().materialQuantity == designsBefore; }));
    ASSERT_TRUE(waitSettled(*c));
    EXPECT_TRUE(c->trashList.value().isEmpty());

    // Open it again from its new folder.
    c->selectWorksFolder(trips);
    ASSERT_TRUE(waitSettled(*c));
    EXPECT_EQ(c->title.value(), QStringLiteral("Trips"));
    ASSERT_EQ(c->files.value().size(), 1);
    EXPECT_EQ(c->files.value()[0].id, id);
    place();
}

}  // namespace
