// Opening cloud space files on the design board: saved designs, favourites and AI pictures, with
// their failures, and a controller disposed while its timers are pending.
#include <QTimer>

#include "cloudspace/space_controller_fixture.h"
#include "localization/string_ext.h"
#include "widgets/easy_loading/easy_loading.h"

namespace {

using sfx::Json;
using sfx::SpaceControllerTest;

QString openKey(const char* key) { return StringExt::localString(QString::fromLatin1(key)); }

// Opens files the way the lists do: the request's callback hands its result code on to
// joinDrawCallbak, which finishes the join. Both helpers return that code, so a test can compare
// it directly.
class SpaceOpeningTest : public SpaceControllerTest {
protected:
    // Runs the add of a file card as the lists do; answers the result code.
    QString openFile(SpaceNewController& c, const QString& id) {
        // The callback writes to this local by reference, so the helper must not return before the
        // code has arrived. An empty code means there is no answer yet.
        QString code;
        c.requestSelectedSvg1(id, [&](const QString& r) {
            code = r;
            c.joinDrawCallbak(r);
        });
        EXPECT_TRUE(testutil::waitUntil([&] { return !code.isEmpty(); }));
        return code;
    }
    // Same flow as openFile, but through requestSelectedSvg, which asks the material service
    // instead of the user's own files.
    QString openFavourite(SpaceNewController& c, const QString& id) {
        QString code;
        c.requestSelectedSvg(id, [&](const QString& r) {
            code = r;
            c.joinDrawCallbak(r);
        });
        EXPECT_TRUE(testutil::waitUntil([&] { return !code.isEmpty(); }));
        return code;
    }
    // The path of a stored address.
    static std::string pathOf(const std::string& url) { return url.substr(url.find("/files/")); }
};

// Opening takes two requests, one for the file's address and one for the document, and ends on two
// separate timers: one switches isOpening off, the other takes the banner down.
TEST_F(SpaceOpeningTest, ASavedDesignLandsOnTheBoardWithTheBannerForFiveSeconds) {
    auto c = makeSpace();
    const int before = boardLayerCount();
    const QString id = c->files.value()[0].id.value();
    EXPECT_EQ(openFile(*c, id), QStringLiteral("200"));
    // The code can be there before the layers are, so the board is waited for on its own.
    ASSERT_TRUE(testutil::waitUntil([&] { return boardLayerCount() > before; }));
    EXPECT_TRUE(c->isJoined.value());
    EXPECT_TRUE(c->isOpening.value()) << "still on until 450 ms after the address answer";
    ASSERT_EQ(timers.pending(SpaceNewController::kOpeningEndMs), 1);
    timers.fire(SpaceNewController::kOpeningEndMs);
    EXPECT_FALSE(c->isOpening.value());
    ASSERT_EQ(timers.pending(SpaceNewController::kJoinedMs), 1);
    timers.fire(SpaceNewController::kJoinedMs);
    EXPECT_FALSE(c->isJoined.value());

    const auto address = calls("GET", "/userspace/files/download/" + id.toStdString());
    // One tap gives one address request. It carries the account's token, unlike the document fetch
    // checked below.
    ASSERT_EQ(address.size(), 1u);
    EXPECT_EQ(address[0].header("content-length"), "2") << "the body {} travels with the GET";
    EXPECT_EQ(address[0].header(server->tokenName()), token);
    const std::string document = pathOf(server->spaceFiles(email(), c->worksFolderId.value().toStdString())[0]["filePath"]);
    const auto fetched = calls("GET", document);
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0].header(server->tokenName()), "") << "the plain fetch carries no token";
}

// A way for an opening to fail, with the code and toast it must give. Code 1 stands for an address
// that can't be used, code 100 for a document that was fetched but couldn't be placed.
struct FailedOpenCase {
    const char* name;
    const char* addressBody;  // scripted address answer; nullptr: the file's own
    const char* document;     // the stored document
    const char* code;
    const char* toast;
};

class SpaceFailedOpenCase : public SpaceOpeningTest, public ::testing::WithParamInterface<FailedOpenCase> {};

// Whatever goes wrong, the user gets a toast, the board keeps its layers, no banner appears and
// isOpening ends by the same timer as after a success.
TEST_P(SpaceFailedOpenCase, FailuresShowTheirToastLeaveTheBoardAndEndOpening) {
    const std::string folder = designFolders()[1]["id"];
    const Json file = server->addSpaceFile(email(), folder, 0, "Odd", GetParam().document, "");
    const std::string id = file["id"];
    // Without a scripted answer the server gives the file's real address, and the failure then
    // comes from the stored document.
    if (GetParam().addressBody) server->addFault({"GET", sw("/userspace/files/download/" + id), 0, GetParam().addressBody});
    auto c = makeSpace();
    const int before = boardLayerCount();
    EXPECT_EQ(openFile(*c, QString::fromStdString(id)), QString::fromLatin1(GetParam().code));
    EXPECT_EQ(EasyLoading::currentText(), openKey(GetParam().toast));
    timers.fire(SpaceNewController::kOpeningEndMs);
    EXPECT_FALSE(c->isOpening.value());
    EXPECT_FALSE(c->isJoined.value());
    // Lets a late import happen before the layers are counted, so that it would be noticed.
    testutil::drainEvents();
    EXPECT_EQ(boardLayerCount(), before);
}

// In NothingReadable the group is empty and the path holds 1e39, which is beyond the largest
// 32-bit float of about 3.4e38. FileAddress reports success, yet its file: scheme is turned down
// like an empty address.
INSTANTIATE_TEST_SUITE_P(
    Space, SpaceFailedOpenCase,
    ::testing::Values(
        FailedOpenCase{"EmptyAddress", R"({"code":"200","data":""})", "<svg/>", "1", "FAIL_TO_ADD_PLEASE_TRY_AGAIN_LATER"},
        FailedOpenCase{"RejectedDocument", nullptr, "this is not an SVG document", "100",
                       "JOINING_THE_DRAWING_BOARD_FAILED"},
        FailedOpenCase{"NothingReadable", nullptr,
                       R"(<svg xmlns="http://www.w3.org/2000/svg"><g/><path d="M0 0 L1e39 0 L0 10 Z"/></svg>)", "100",
                       "JOINING_THE_DRAWING_BOARD_FAILED"},
        FailedOpenCase{"RefusedAddress", R"({"code":"500","success":false,"msg":"no"})", "<svg/>", "1",
                       "FAIL_TO_ADD_PLEASE_TRY_AGAIN_LATER"},
        FailedOpenCase{"FileAddress", R"({"code":200,"data":"file:///etc/hostname"})", "<svg/>", "1",
                       "FAIL_TO_ADD_PLEASE_TRY_AGAIN_LATER"}),
    [](const auto& info) { return std::string(info.param.name); });

// Scripts the file's true address in an answer that has no success field and gives its code as a
// number. The opening must still end with 200.
TEST_F(SpaceOpeningTest, TheAddressCallCountsWithoutTheSuccessFlag) {
    auto c = makeSpace();
    const std::string id = c->files.value()[0].id.value().toStdString();
    const std::string address = server->baseUrl() + pathOf(server->spaceFiles(email(), c->worksFolderId.value().toStdString())[0]["filePath"]);
    server->addFault({"GET", sw("/userspace/files/download/" + id), 0, R"({"code":200,"data":")" + address + R"("})"});
    EXPECT_EQ(openFile(*c, QString::fromStdString(id)), QStringLiteral("200"));
}

// Favourites differ from saved designs in how opening ends: isOpening is off as soon as the answer
// is in, and no timer is started for it. The failures after the first success use the same codes,
// 100 and 1, as saved designs.
TEST_F(SpaceOpeningTest, AFavouriteOpensThroughTheMaterialAddressAndEndsOpeningAtTheAnswer) {
    auto c = makeSpace();
    c->selectCollect();
    ASSERT_TRUE(waitSettled(*c));
    const int before = boardLayerCount();
    EXPECT_EQ(openFavourite(*c, QStringLiteral("mat-001")), QStringLiteral("200"));
    EXPECT_FALSE(c->isOpening.value());
    EXPECT_EQ(timers.pending(SpaceNewController::kOpeningEndMs), 0);
    ASSERT_TRUE(testutil::waitUntil([&] { return boardLayerCount() > before; }));
    EXPECT_TRUE(c->isJoined.value());
    EXPECT_EQ(calls("GET", materialPath("/download/mat-001")).at(0).header("content-length"), "2");

    // Counted again after the success, so the two failures are measured against a board that
    // already holds the favourite.
    const int placed = boardLayerCount();
    EXPECT_EQ(openFavourite(*c, QString::fromLatin1(devcloud::kFixtureNotSvg)), QStringLiteral("100"));
    EXPECT_EQ(EasyLoading::currentText(), openKey("JOINING_THE_DRAWING_BOARD_FAILED"));
    EXPECT_EQ(openFavourite(*c, QString::fromLatin1(devcloud::kFixtureEmptyAddress)), QStringLiteral("1"));
    EXPECT_EQ(EasyLoading::currentText(), openKey("FAIL_TO_ADD_PLEASE_TRY_AGAIN_LATER"));
    testutil::drainEvents();
    EXPECT_EQ(boardLayerCount(), placed);
    // The callback fails the test if it is ever called, and isOpening must not be left on.
    c->requestSelectedSvg(QString(), [](const QString&) { ADD_FAILURE() << "an empty id does nothing"; });
    EXPECT_FALSE(c->isOpening.value());
}

// Starts in the AI folder, where a file is a picture. It goes to a dialog instead of straight to
// the board, and the fixture records what was handed over in opened and afterImport.
class SpaceAiOpeningTest : public SpaceOpeningTest {
protected:
    std::unique_ptr<SpaceNewController> inAiFolder() {
        auto c = makeSpace();
        c->selectAiFolder(c->aiFolders.value()[0]);
        EXPECT_TRUE(waitSettled(*c));
        return c;
    }
    // Gives an empty string when no card has the name, so callers check for that before opening.
    QString idOf(SpaceNewController& c, const QString& name) {
        for (const auto& f : c.files.value())
            if (f.fileNameSave == name) return f.id.value_or(QString());
        return {};
    }
    // AI pictures never call back, so the end of isOpening is the only sign to wait for. This
    // works only if the request has switched it on before returning.
    void openAi(SpaceNewController& c, const QString& id) {
        c.requestSelectedSvg1(id, [](const QString&) { ADD_FAILURE() << "AI pictures report no result code"; });
        EXPECT_TRUE(testutil::waitUntil([&] { return !c.isOpening.value(); }));
    }
};

// The dialog must receive the very bytes the server stores. The banner belongs to the finished
// import: the test plays that part by calling afterImport[0], and only then may isJoined turn on.
TEST_F(SpaceAiOpeningTest, AnAiPictureGoesToTheDialogAndTheBannerWaitsForItsImport) {
    auto c = inAiFolder();
    const QString id = idOf(*c, QStringLiteral("Sunset 1"));
    ASSERT_FALSE(id.isEmpty());
    openAi(*c, id);
    ASSERT_EQ(opened.size(), 1u);
    std::string expected;
    for (const auto& f : c->files.value())
        if (f.id == id) expected = *server->storedFile(f.filePath->toStdString());
    EXPECT_EQ(opened[0].toStdString(), expected);
    EXPECT_FALSE(c->isJoined.value()) << "no banner before the import";
    afterImport[0]();
    EXPECT_TRUE(c->isJoined.value());
    timers.fire(SpaceNewController::kJoinedMs);
    EXPECT_FALSE(c->isJoined.value());
    int fetches = 0;
    for (const auto& r : server->requests()) {
        // rfind with position 0 tests for a prefix, so only picture fetches are counted and the
        // API calls are passed over.
        if (r.path.rfind("/files/space/", 0) != 0) continue;
        ++fetches;
        EXPECT_EQ(r.header(server->tokenName()), "") << "the plain fetch carries no token";
    }
    EXPECT_EQ(fetches, 1);
}

// A picture that must not reach the dialog. For address, null and "" differ: null keeps the file's
// own address, while "" replaces it with an empty one. With toast false, no message at all is
// expected.
struct RefusedPictureCase {
    const char* name;
    const char* file;      // a file of the folder by name, or "" for the patched address below
    const char* address;   // replaces that file's address when not null
    int status;            // scripted status of the picture, 0: none
    bool toast;
};

class SpaceRefusedPictureCase : public SpaceAiOpeningTest, public ::testing::WithParamInterface<RefusedPictureCase> {};

// Spoils either the address in the controller's list or the server's answer for the picture, then
// opens it. The dialog must get nothing, isOpening must still end, and no banner may show.
TEST_P(SpaceRefusedPictureCase, NothingReachesTheDialog) {
    auto c = inAiFolder();
    const QString id = idOf(*c, QString::fromLatin1(GetParam().file));
    ASSERT_FALSE(id.isEmpty());
    if (GetParam().address) {
        // Changes the card held by the controller, not the stored file, so the opening has to work
        // from the address in the list.
        c->files.update([&](QList<UserSpaceFileSourceModel>& l) {
            for (auto& f : l)
                if (f.id == id) f.filePath = QString::fromLatin1(GetParam().address);
        });
    }
    if (GetParam().status) {
        for (const auto& f : c->files.value()) {
            if (f.id != id) continue;
            devcloud::Fault missing;
            missing.method = "GET";
            // The server matches faults by path, so the host in front of /files/ is cut off.
            missing.path = f.filePath->mid(f.filePath->indexOf(QStringLiteral("/files/"))).toStdString();
            missing.status = GetParam().status;
            server->addFault(missing);
        }
    }
    openAi(*c, id);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(EasyLoading::currentText(), GetParam().toast ? openKey("REQUEST_EXCEPTION") : QString());
    EXPECT_FALSE(c->isJoined.value());
}

// NobodyAnswers points at loopback port 1, where no server is expected to listen, so the
// connection itself fails. It is the one case here without a toast.
INSTANTIATE_TEST_SUITE_P(
    Space, SpaceRefusedPictureCase,
    ::testing::Values(RefusedPictureCase{"Missing", "Sunset 2", nullptr, 404, true},
                      RefusedPictureCase{"DecompressionBomb", devcloud::Server::kGiantPictureName, nullptr, 0, true},
                      RefusedPictureCase{"FileAddress", "Sunset 3", "file:///etc/hostname", 0, true},
                      RefusedPictureCase{"NoAddress", "Sunset 3", "", 0, true},
                      RefusedPictureCase{"NobodyAnswers", "Sunset 3", "http://127.0.0.1:1/x.png", 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Destroys a controller while its banner, new folder and rename timers are still running. Unlike
// the other tests it uses real timers, because fired-by-hand ones couldn't show what happens after
// the object is gone.
TEST_F(SpaceOpeningTest, AControllerDisposedWithEveryTimerPendingSeesNothingFire) {
    auto c = std::make_unique<SpaceNewController>();  // real timers
    c->onInit();
    ASSERT_TRUE(waitSettled(*c));
    QPointer<SpaceNewController> watched(c.get());
    QString code;
    // The callback goes through the QPointer, which turns null when the controller is destroyed,
    // so a late answer wouldn't touch it.
    c->requestSelectedSvg1(c->files.value()[0].id.value(), [&](const QString& r) {
        code = r;
        if (watched) watched->joinDrawCallbak(r);
    });
    ASSERT_TRUE(testutil::waitUntil([&] { return !code.isEmpty(); }));
    // Together with the banner from the opening, this and the rename below leave several timers of
    // different lengths pending.
    c->newFolder(SpaceSelectedType::worksLibrary);
    c->startRename(c->worksFolders.value()[0].id.value());
    c->menuType = SpaceSelectedType::worksLibrary;
    EXPECT_TRUE(c->isJoined.value());
    c->dispose();
    c.reset();
    // Past the longest of them (the banner's 5 s): under the sanitizer a late timer would be caught.
    bool passed = false;
    // Waits 5000 + 200 ms on a timer of its own, so the event loop keeps running past the longest
    // pending one.
    QTimer::singleShot(SpaceNewController::kJoinedMs + 200, [&] { passed = true; });
    ASSERT_TRUE(testutil::waitUntil([&] { return passed; }));
    EXPECT_TRUE(watched.isNull());
}

}  // namespace
