// Saving the current design or AI images into the selected folder, against devcloud.
#include <QImage>

#include "cloudspace/space_fixture.h"
#include "core/graphic/layer/image_layer.h"
#include "support/layer_fixtures.h"
#include "core/application/user_interface_session.h"
#include "core/event/event_dispatcher.h"
#include "localization/string_ext.h"
#include "pages/save/design_cover.h"
#include "platform/image_codec.h"
#include "widgets/network_image/network_image_view.h"

namespace {

using sfx::Json;
using sfx::SpaceTest;

QString keyOf(const char* key) { return StringExt::localString(QString::fromLatin1(key)); }


TEST_F(SpaceTest, ASavedDesignTravelsAsDocumentAndCoverThenRecordThenUsage) {
    drawTwoShapes();
    // Converted from the same board before the save, to compare with what the server receives.
    // Dereferencing the result is valid because the board has visible layers.
    const DesignCover::Design expected = *DesignCover::fromBoard(*board);
    auto c = make();
    // Commands are passed to the real dispatcher, so onReady() really moves the app into the save
    // session, and closing after the save really moves it back to the select session.
    c->dispatchCommand = [](const UserInterfaceEvent& e) { EventDispatcher::dispatch(e); };
    c->onReady();
    EXPECT_TRUE(app->currentSessionType<LayerSaveSession>());
    const QString folder = c->spaceId;
    // The opening requests are dropped here, so the order checked below holds only what the save
    // itself sent.
    server->clearRequests();
    c->fileNameController.setText(QStringLiteral("Two shapes"));
    c->handleSaveMaterial();
    EXPECT_TRUE(c->isSaving);
    ASSERT_TRUE(testutil::waitUntil([&] { return closed == 1; }));
    EXPECT_FALSE(c->isSaving);
    EXPECT_TRUE(app->isSelectSession());

    std::vector<std::string> order;
    for (const auto& r : server->requests()) order.push_back(r.method + " " + r.path);
    // The usage record can still be on its way when the dialog closes, so the order is read again
    // once it has arrived.
    ASSERT_TRUE(waitRequests("/record/device/recording", 1));
    order.clear();
    for (const auto& r : server->requests()) order.push_back(r.method + " " + r.path);
    EXPECT_EQ(order, (std::vector<std::string>{"POST " + sw("/userspace/files/upload"), "POST " + sw("/userspace/files"),
                                               "POST " + sw("/record/device/recording")}));

    const devcloud::Request upload = to("/userspace/files/upload").at(0);
    EXPECT_EQ(upload.header(server->tokenName()), token);
    ASSERT_EQ(upload.parts.count("file"), 1u);
    EXPECT_EQ(upload.parts.at("file").filename, "Two shapes.svg");
    EXPECT_EQ(upload.parts.at("file").content, expected.document.toUtf8().toStdString());
    ASSERT_EQ(upload.parts.at("coverFile").filename, "norvel_save_create_png.png");
    const std::optional<QImage> cover =
        ImageCodec::decode(QByteArray::fromStdString(upload.parts.at("coverFile").content));
    ASSERT_TRUE(cover.has_value());
    EXPECT_EQ(cover->size(), DesignCover::coverSize(expected.bounds));
    // Both shapes are in the picture, in their colours, and the corner between them is clear.
    const double k = double(cover->width()) / (int(expected.bounds.right()) + int(expected.bounds.left()));
    // The samples lie 40 board units in from two opposite corners. Multiplying by k turns board
    // units into cover pixels, so they stay inside the shapes if the cover is scaled. The loose
    // colour bounds avoid depending on exact values.
    const QRgb red = cover->pixel(int(40 * k), int(40 * k));
    const QRgb blue = cover->pixel(cover->width() - int(40 * k), cover->height() - int(40 * k));
    EXPECT_GT(qRed(red), 200);
    EXPECT_LT(qBlue(red), 60);
    EXPECT_GT(qBlue(blue), 200);
    // Alpha 0 near the top right corner shows that the cover keeps a transparent background
    // instead of a filled one.
    EXPECT_EQ(qAlpha(cover->pixel(cover->width() - 3, 3)), 0);
    EXPECT_TRUE(QFile::exists(c->coverPath()));

    const Json record = to("/userspace/files").at(0).json();
    // The link is taken from the record itself and used in the expected body. What proves it right
    // is the later lookup, which must find the uploaded document under it.
    const std::string link = record["filePath"];
    EXPECT_EQ(record.dump(), Json({{"fileNameSave", "Two shapes"}, {"filePath", link}, {"fileType", 0},
                                   {"spaceId", folder.toStdString()}})
                                 .dump());
    EXPECT_EQ(server->storedFile(link), expected.document.toUtf8().toStdString());
    const Json recording = to("/record/device/recording").at(0).json();
    EXPECT_EQ(recording["behaviorCode"], "SAVE_DESIGN_WORKS");
    EXPECT_EQ(recording["behaviorType"], 1);
    EXPECT_EQ(recording["status"], 1);

    // Reopened, the dialog shows the new card first, with its cover served without sign-in.
    auto again = make();
    // Three seeded files plus the new one.
    ASSERT_EQ(again->files.size(), 4);
    EXPECT_EQ(again->files[0].fileNameSave, QStringLiteral("Two shapes"));
    // With the memory cache emptied the view has to fetch the cover, which makes that fetch the
    // server's latest request. Its headers must carry neither the token nor the app's own fields.
    NetworkImageView::clearMemoryCache();
    NetworkImageView view(*again->files[0].coverPicPath, QString(), QSize(100, 100));
    ASSERT_TRUE(testutil::waitUntil([&] { return !view.isLoading(); }));
    EXPECT_FALSE(view.showsFallback());
    EXPECT_EQ(view.image().size(), cover->size());
    const devcloud::Request fetch = server->requests().back();
    EXPECT_EQ(fetch.header(server->tokenName()), "");
    EXPECT_EQ(fetch.header("version-number"), "");
    EXPECT_EQ(fetch.header("user-source"), "");
}

// Saving AI images sends their addresses in a single request instead of uploading a document. The
// AI drawing session must survive both onReady() and the closing of the dialog.
TEST_F(SpaceTest, FromTheAiDrawingSessionTheSessionIsLeftAlone) {
    use<AiDrawingSession>();
    // The second image has neither address nor size; it is still sent, with both fields as null.
    QList<ImageFileInfo> images{{QStringLiteral("http://pics.example/a.png"), 1200}, {std::nullopt, std::nullopt}};
    server->clearSpace(email());
    server->addSpaceFolder(email(), 1, "AI");
    auto c = make(1, 2, images);
    c->dispatchCommand = [](const UserInterfaceEvent& e) { EventDispatcher::dispatch(e); };
    c->onReady();
    // In this mode a blank name is no obstacle: the spaces are trimmed and an empty string is
    // sent, whereas a design with such a name is refused.
    c->fileNameController.setText(QStringLiteral("   "));
    c->handleSaveMaterial();
    ASSERT_TRUE(testutil::waitUntil([&] { return closed == 1; }));
    EXPECT_TRUE(app->currentSessionType<AiDrawingSession>());
    const Json body = to("/userspace/files/aiImage").at(0).json();
    EXPECT_EQ(body.dump(), Json::parse(R"({"fileNameSave":"","fileInfo":[{"filePath":"http://pics.example/a.png","fileSize":1200},{"filePath":null,"fileSize":null}],"fileType":1,"spaceId":")" +
                                       c->spaceId.toStdString() + R"("})")
                               .dump());
    ASSERT_TRUE(waitRequests("/record/device/recording", 1));
    EXPECT_EQ(to("/record/device/recording")[0].json()["behaviorCode"], "AI_IMAGE_SAVING");
    EXPECT_EQ(to("/record/device/recording")[0].json()["status"], 1);
}

// A tab counts as blank too. The refusal happens inside handleSaveMaterial(), so its toast and
// focus request can be checked without waiting, and the controller stays idle for another try.
TEST_F(SpaceTest, ABlankNameIsRefusedForADesignAndTheFieldGetsTheFocus) {
    drawTwoShapes();
    auto c = make();
    int focused = 0;
    QObject::connect(&c->fileNameFocus, &FocusNode::focusRequested, [&] { ++focused; });
    c->fileNameController.setText(QStringLiteral(" \t "));
    c->handleSaveMaterial();
    EXPECT_EQ(toasts, QStringList{keyOf("THE_FILE_NAME_CANNOT_BE_EMPTY")});
    EXPECT_EQ(focused, 1);
    EXPECT_FALSE(c->isSaving);
}

// A hidden layer contributes nothing to the document, so a board with no visible layer has nothing
// to convert and the save stops before the upload.
TEST_F(SpaceTest, OnlyHiddenLayersCannotBeConverted) {
    auto hidden = lfx::shape(QStringLiteral("h"), 10, 10, 50, 50);
    hidden->layerHelper.visible = false;
    put({hidden});
    auto c = make();
    c->handleSaveMaterial();
    EXPECT_EQ(toasts, QStringList{keyOf("LAYER_CONVERSION_EXCEPTION")});
    EXPECT_FALSE(c->isSaving);
    testutil::drainEvents();
    EXPECT_TRUE(to("/userspace/files/upload").empty());
}

TEST_F(SpaceTest, ADocumentOverSixMebibytesIsRefusedBeforeAnyRequest) {
    drawTwoShapes();
    // A picture whose embedded bytes alone pass the limit.
    put({std::make_shared<ImageLayer>(fx::solidImage(10, 10, 0xFF00FF00), QByteArray(4800000, 'x'))});
    // Base64 writes three bytes as four characters, so 4,800,000 bytes become 6,400,000
    // characters, above the limit of 6,291,456. Checking this first makes sure the refusal below
    // is caused by the size.
    ASSERT_GT(DesignCover::fromBoard(*board)->document.toUtf8().size(), SaveProductionController::kMaxDocumentBytes);
    auto c = make();
    // Opening the controller has already listed folders and files; clearing those requests lets
    // the final check demand that there are none at all.
    server->clearRequests();
    c->handleSaveMaterial();
    EXPECT_EQ(toasts, QStringList{keyOf("FILE_MAX_RESTRICTIONS")});
    EXPECT_FALSE(c->isSaving);
    // A request sent by mistake gets time to arrive before the server is checked.
    testutil::waitUntil([&] { return false; }, 100);
    EXPECT_TRUE(server->requests().empty());
}

// The document limit at its edge, through the real upload: exactly 6,291,456 bytes go, one more
// is refused before any request.
struct LimitCase {
    const char* name;
    // Added to kMaxDocumentBytes to give the document's length, so 0 is the edge itself.
    qsizetype overLimit;
    bool uploaded;
};
// Without this GoogleTest would print the struct as raw bytes, pointer included, in its parameter
// output.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class DocumentLimit : public SpaceTest, public ::testing::WithParamInterface<LimitCase> {
protected:
    // Counts UTF-8 bytes, as they are uploaded, not the characters of the QString.
    qsizetype documentBytes() { return DesignCover::fromBoard(*board)->document.toUtf8().size(); }
    void putPicture(int width, int height, qsizetype embedded) {
        // Earlier pictures are removed, so each attempt measures a document with one picture only.
        provider().layers.clear();
        put({std::make_shared<ImageLayer>(fx::solidImage(width, height, 0xFF00FF00), QByteArray(embedded, 'x'))});
    }
    // One picture whose document is exactly `bytes` long: its embedded bytes move the length in
    // steps of four characters (base64 of three bytes), its width and height written in the
    // document by the last few.
    bool putDocumentOf(qsizetype bytes) {
        // One to four digits in each number give 16 combinations that change the length of the
        // surrounding text, and with it the remainder by four, which the embedded bytes cannot
        // change.
        for (int width : {1, 10, 100, 1000}) {
            for (int height : {1, 10, 100, 1000}) {
                putPicture(width, height, 3);
                // Three embedded bytes take four characters, so subtracting 4 leaves the length of
                // the document without its picture data. If that were 1,000, the gap to 6,291,456
                // would be 6,290,456 characters, a multiple of four, filled by 4,717,842 bytes.
                const qsizetype gap = bytes - (documentBytes() - 4);
                if (gap < 0 || gap % 4 != 0) continue;
                putPicture(width, height, gap / 4 * 3);
                // Measured again rather than assumed, since the calculation relies on the rest of
                // the document keeping its length when the picture data grows.
                return documentBytes() == bytes;
            }
        }
        return false;
    }
};

TEST_P(DocumentLimit, TheDocumentGoesUpToTheLimitAndNoFurther) {
    const LimitCase& c = GetParam();
    const qsizetype bytes = SaveProductionController::kMaxDocumentBytes + c.overLimit;
    ASSERT_TRUE(putDocumentOf(bytes));
    auto controller = make();
    server->clearRequests();
    controller->fileNameController.setText(QStringLiteral("Edge"));
    controller->handleSaveMaterial();
    if (c.uploaded) {
        // The long timeout allows for encoding and sending six megabytes. The toasts are added to
        // the failure message, because a refusal would otherwise look like a mere timeout.
        ASSERT_TRUE(testutil::waitUntil([&] { return closed == 1; }, 60000)) << toasts.join(", ").toStdString();
        EXPECT_TRUE(toasts.isEmpty()) << toasts.join(", ").toStdString();
        const std::vector<devcloud::Request> uploads = to("/userspace/files/upload");
        ASSERT_EQ(uploads.size(), 1u);
        // The size is checked on the server's side, so a document cut short on the way would fail
        // here.
        EXPECT_EQ(qsizetype(uploads[0].parts.at("file").content.size()), bytes);
        EXPECT_EQ(to("/userspace/files").size(), 1u);
    } else {
        EXPECT_EQ(toasts, QStringList{keyOf("FILE_MAX_RESTRICTIONS")});
        EXPECT_FALSE(controller->isSaving);
        testutil::drainEvents();
        EXPECT_TRUE(server->requests().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Save, DocumentLimit,
                         ::testing::Values(LimitCase{"ExactlyTheLimitIsUploaded", 0, true},
                                           LimitCase{"OneByteMoreIsRefused", 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpaceTest, ASecondPressDuringASlowUploadSendsNothingAndTheRecordGoesWhereThePressWas) {
    drawTwoShapes();
    auto c = make();
    // Remembered before the other folder is chosen: the record must name the folder selected at
    // the time of the press, not the one selected when the upload ends.
    const QString pressed = c->spaceId;
    const FoldersList other = c->folders[1];
    // The slow upload keeps the save open while the further presses and the folder choice happen.
    server->addFault({"POST", sw("/userspace/files/upload"), 0, "", 500});
    c->handleSaveMaterial();
    c->handleSaveMaterial();
    c->onAction(other);  // a folder choice does not end the save
    EXPECT_TRUE(c->isSaving);
    c->handleSaveMaterial();
    ASSERT_TRUE(testutil::waitUntil([&] { return closed == 1; }));
    EXPECT_EQ(to("/userspace/files/upload").size(), 1u);
    // Page listings use this path as well. The record has to wait for the slow upload, so it is
    // the latest request there.
    EXPECT_EQ(to("/userspace/files").back().json()["spaceId"], pressed.toStdString());
}

// The file name stands between quotes in the part's header, so a raw quote would end it early. It
// is sent as %22 there, while the JSON record keeps the name as typed.
TEST_F(SpaceTest, AQuoteInTheNameKeepsThePartHeaderWellFormed) {
    drawTwoShapes();
    auto c = make();
    c->fileNameController.setText(QStringLiteral("My \"best\" cut"));
    c->handleSaveMaterial();
    ASSERT_TRUE(testutil::waitUntil([&] { return closed == 1; }));
    const devcloud::Request upload = to("/userspace/files/upload").at(0);
    EXPECT_EQ(upload.parts.at("file").filename, "My %22best%22 cut.svg");
    EXPECT_EQ(upload.parts.count("coverFile"), 1u);
    EXPECT_EQ(to("/userspace/files").back().json()["fileNameSave"], "My \"best\" cut");
    // Line breaks are escaped too, since a raw CR LF would end the header line.
    EXPECT_EQ(quotedFormValue(QStringLiteral("a\r\nb\"")), QStringLiteral("a%0D%0Ab%22"));
}

// One failing step of a save, with the traces it should leave. The fault's path is written without
// the prefix that sw() adds.
struct FailRow {
    const char* name;
    int fileType;
    devcloud::Fault fault;
    const char* toast;    // "" none from the controller; "KEY:" a translation key
    int usageStatus;      // -1: no usage record
    const char* usageCode;
};

class SaveFailure : public SpaceTest, public ::testing::WithParamInterface<FailRow> {};

TEST_P(SaveFailure, EndsIdleWithItsToastAndUsageRecord) {
    const FailRow& row = GetParam();
    drawTwoShapes();
    // The AI rows need a folder of type 1, and it must exist before make() lists the folders.
    if (row.fileType == 1) {
        server->clearSpace(email());
        server->addSpaceFolder(email(), 1, "AI");
    }
    auto c = make(row.fileType, row.fileType == 1 ? std::optional<int>(1) : std::nullopt,
                  row.fileType == 1 ? std::optional<QList<ImageFileInfo>>(QList<ImageFileInfo>{{QStringLiteral("http://x/a.png"), 5}})
                                    : std::nullopt);
    devcloud::Fault f = row.fault;
    f.path = sw(f.path);
    server->addFault(f);
    c->handleSaveMaterial();
    ASSERT_TRUE(waitIdle(*c));
    // Leaves time for a late toast, usage record or close, so that the checks for absence mean
    // something.
    testutil::waitUntil([&] { return false; }, 150);
    EXPECT_EQ(closed, 0);
    const QString expected = QString::fromUtf8(row.toast);
    // Adding 4 to the pointer skips the "KEY:" marker and leaves the bare translation key.
    const QString shown = expected.startsWith(QLatin1String("KEY:")) ? keyOf(row.toast + 4) : expected;
    EXPECT_EQ(toasts, shown.isEmpty() ? QStringList{} : QStringList{shown});
    if (row.usageStatus < 0) {
        EXPECT_TRUE(to("/record/device/recording").empty());
    } else {
        ASSERT_TRUE(waitRequests("/record/device/recording", 1));
        const Json r = to("/record/device/recording")[0].json();
        EXPECT_EQ(r["behaviorCode"], row.usageCode);
        EXPECT_EQ(r["status"], row.usageStatus);
    }
}

// A refusal comes with a code in the body and shows the server's own message; an HTTP error shows
// a general text, or for the design's record nothing from the controller. A failed upload leaves
// no usage record, while failures at the record or AI step are recorded with status 0.
INSTANTIATE_TEST_SUITE_P(
    Steps, SaveFailure,
    ::testing::Values(
        FailRow{"UploadRefused", 0, {"POST", "/userspace/files/upload", 0, R"({"code":"1301","msg":"Quota full"})"},
                "Quota full", -1, ""},
        FailRow{"UploadFails", 0, {"POST", "/userspace/files/upload", 502}, "KEY:NETWORK_ERROR_PLEASE_TRY_IT_LATER",
                -1, ""},
        FailRow{"RecordRefused", 0, {"POST", "/userspace/files", 0, R"({"code":1302,"msg":"No such folder"})"},
                "No such folder", 0, "SAVE_DESIGN_WORKS"},
        FailRow{"RecordFails", 0, {"POST", "/userspace/files", 500}, "", 0, "SAVE_DESIGN_WORKS"},
        FailRow{"AiRefused", 1, {"POST", "/userspace/files/aiImage", 0, R"({"code":"1303","msg":"Too many"})"},
                "Too many", 0, "AI_IMAGE_SAVING"},
        FailRow{"AiFails", 1, {"POST", "/userspace/files/aiImage", 500}, "KEY:SAVE_FAILED", 0, "AI_IMAGE_SAVING"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpaceTest, ARedirectOfTheUploadToAnotherOriginCarriesNothingThere) {
    // A second server on its own port counts as a different origin, and its request list shows
    // whether anything was sent on to it.
    devcloud::Server other;
    ASSERT_GT(other.start(), 0);
    const std::string target = other.baseUrl() + sw("/userspace/files/upload");
    server->route("POST", sw("/userspace/files/upload"), [target](devcloud::Exchange& ex) {
        // Status 307 keeps the method and the body, so following it would post the whole upload,
        // document and cover, to the other server.
        ex.status = 307;
        ex.headers["Location"] = target;
    });
    drawTwoShapes();
    auto c = make();
    c->handleSaveMaterial();
    // The refused redirect must still end the save: the controller becomes idle and the dialog
    // stays open.
    ASSERT_TRUE(waitIdle(*c));
    testutil::waitUntil([&] { return false; }, 200);
    EXPECT_TRUE(other.requests().empty());
    EXPECT_EQ(closed, 0);
    other.stop();
}

// Sides are cut to whole numbers, so 120.7 by 80.2 gives 120 by 80, and a side that comes to 0 is
// raised to 1. Beyond 2048 both sides shrink by the same factor: 10808 by 5404 becomes 2048 by
// 1024. The left and top offsets are added to the size, as the last row shows.
TEST(DesignCoverSize, EachSideAtLeastOnePixelAndTheLongerOneAtMost2048) {
    struct Row {
        QRectF bounds;
        QSize size;
    } rows[] = {
        {QRectF(0, 0, 120.7, 80.2), QSize(120, 80)},
        {QRectF(0, 0, 0, 35), QSize(1, 35)},
        {QRectF(0, 0, 0.4, 0.2), QSize(1, 1)},
        {QRectF(0, 0, 10808, 10808), QSize(2048, 2048)},
        {QRectF(0, 0, 10808, 5404), QSize(2048, 1024)},
        {QRectF(2.9, 3.9, 10, 10), QSize(14, 16)},  // int(12.9) + int(2.9), int(13.9) + int(3.9)
    };
    for (const Row& r : rows) EXPECT_EQ(DesignCover::coverSize(r.bounds), r.size) << r.bounds.width();
}

}  // namespace
