// The AI image service client against devcloud: the envelope's code, strict reading of the
// records, the style cache, the start calls' outcomes and the multipart request.
#include "ai/ai_fixture.h"
#include "foundation/manager/ai_info_manager.h"
#include "localization/string_ext.h"

namespace {

using aifx::Json;

const std::string kStylePath = std::string(devcloud::kSoftware) + "/paint/list-style";
const std::string kTextPath = std::string(devcloud::kSoftware) + "/paint/text-to-image";
const std::string kImagePath = std::string(devcloud::kSoftware) + "/paint/image-to-image";

// Each helper turns a callback call of the service client into a plain one: it starts the request,
// waits until the callback has run and returns what it was given.
class AiClientTest : public aifx::AiTest {
protected:
    // Replaces the next reply on a path. With times left at 1 the fault is used up by one request,
    // and the following one gets the server's normal answer.
    void answer(const std::string& path, const Json& body, int status = 0, int times = 1) {
        devcloud::Fault f;
        f.path = path;
        f.body = body.dump();
        f.status = status;
        f.times = times;
        server->addFault(f);
    }
    // The separate flag is needed because an empty list is a valid outcome and does not show
    // whether the callback has run.
    QList<AIStyleInfo> styles() {
        bool done = false;
        QList<AIStyleInfo> out;
        AIInfoManager::instance().getStyleList(&window, [&](const QList<AIStyleInfo>& s) {
            out = s;
            done = true;
        });
        EXPECT_TRUE(testutil::waitUntil([&] { return done; }));
        return out;
    }
    // An empty optional means the query failed. A present result without a status means the
    // pictures are still being made.
    std::optional<AIImageResultInfo> query(const QString& id) {
        bool done = false;
        std::optional<AIImageResultInfo> out;
        AIInfoManager::instance().getImageListById(id, &window, [&](const std::optional<AIImageResultInfo>& r) {
            out = r;
            done = true;
        });
        EXPECT_TRUE(testutil::waitUntil([&] { return done; }));
        return out;
    }
    std::pair<bool, QString> textToImage(const Json& body = Json{{"prompt", "a cat"}}) {
        bool done = false;
        std::pair<bool, QString> out;
        AIInfoManager::instance().getTextToImageList(body, &window, [&](bool ok, const QString& id) {
            out = {ok, id};
            done = true;
        });
        EXPECT_TRUE(testutil::waitUntil([&] { return done; }));
        return out;
    }
    QString imageToImage() {
        bool done = false;
        // Starts from a text the client would not answer, so an empty identifier from a failure
        // differs from a callback that did not run.
        QString out = QStringLiteral("unset");
        HttpFormPart file;
        file.fileName = QStringLiteral("ref.png");
        // The PNG signature and 40 filler bytes, 48 in all. It is not a picture that can be
        // decoded; the upload only needs a body with a name and a type.
        file.data = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, 'x');
        file.contentType = QStringLiteral("image/png");
        AIInfoManager::instance().getImageToImageList(Json{{"prompt", "a cat"}, {"email", nullptr}, {"nums", "2"}}, file,
                                                      &window, [&](const QString& id) {
                                                          out = id;
                                                          done = true;
                                                      });
        EXPECT_TRUE(testutil::waitUntil([&] { return done; }));
        return out;
    }
};

// One reply to the style request and the identifiers expected from it. An empty list means the
// reply must not fill the cache.
struct StyleCase {
    const char* name;
    Json reply;
    QStringList ids;  // what the cache holds afterwards
};

class AiStyleReplyTest : public AiClientTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(AiStyleReplyTest, TheStyleReplyFillsTheCacheOnlyWhenItDecodesWithStyles) {
    answer(kStylePath, GetParam().reply);
    QStringList ids;
    // A record without an identifier appears as "-", which keeps it apart from a record that was
    // left out.
    for (const auto& s : styles()) ids << s.id.value_or(QStringLiteral("-"));
    EXPECT_EQ(ids, GetParam().ids);
}

// The code is accepted as the number 200 or as text. List entries that are not objects are
// skipped, so 1, "x" and null vanish and a and b remain. An object with a field of the wrong type,
// such as id 5, makes the whole reply fail instead.
INSTANTIATE_TEST_SUITE_P(
    Replies, AiStyleReplyTest,
    ::testing::Values(
        StyleCase{"CodeAsNumber", Json{{"code", 200}, {"data", Json::array({Json{{"id", "a"}, {"styleName", "A"}}})}}, {"a"}},
        StyleCase{"CodeAsText", Json{{"code", "200"}, {"data", Json::array({Json{{"id", "a"}}})}}, {"a"}},
        StyleCase{"NonObjectsSkipped",
                  Json{{"code", "200"}, {"data", Json::array({1, "x", Json{{"id", "a"}}, nullptr, Json{{"id", "b"}}})}}, {"a", "b"}},
        StyleCase{"NullFieldsStayEmpty", Json{{"code", "200"}, {"data", Json::array({Json{{"id", nullptr}, {"icon", nullptr}}})}}, {"-"}},
        StyleCase{"EmptyListLeavesTheCache", Json{{"code", "200"}, {"data", Json::array()}}, {}},
        StyleCase{"OtherCode", Json{{"code", "500"}, {"data", Json::array({Json{{"id", "a"}}})}}, {}},
        StyleCase{"WrongFieldTypeFailsTheReply", Json{{"code", "200"}, {"data", Json::array({Json{{"id", 5}}})}}, {}},
        StyleCase{"DataNotAListFailsTheReply", Json{{"code", "200"}, {"data", Json{{"id", "a"}}}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The refused first call must not be cached, so the second asks again and gets six styles. The
// third is served from the cache, which leaves the count at two.
TEST_F(AiClientTest, TwoOpeningsAskForTheStylesOnceAndAFailedFirstIsRetried) {
    answer(kStylePath, Json{{"code", "500"}, {"msg", "down"}});
    EXPECT_TRUE(styles().isEmpty());
    EXPECT_EQ(server->requestsTo(kStylePath).size(), 1u);
    EXPECT_EQ(styles().size(), 6);
    EXPECT_EQ(styles().size(), 6);
    EXPECT_EQ(server->requestsTo(kStylePath).size(), 2u);
}

TEST_F(AiClientTest, OverlappingStyleRequestsShareOneRequest) {
    int answered = 0;
    // The three calls are made before events are processed, so the later ones find the first still
    // under way. Each callback adds one only if it got six styles, so reaching 3 also proves that
    // each caller received the full list.
    for (int i = 0; i < 3; ++i)
        AIInfoManager::instance().getStyleList(&window, [&](const QList<AIStyleInfo>& s) { answered += s.size() == 6; });
    ASSERT_TRUE(testutil::waitUntil([&] { return answered == 3; }));
    EXPECT_EQ(server->requestsTo(kStylePath).size(), 1u);
}

// What a result reply must decode to. When present is false the reply was rejected, and status and
// images are not looked at.
struct ResultCase {
    const char* name;
    Json reply;
    bool present;
    std::optional<qint64> status;
    int images;
};

class AiResultReplyTest : public AiClientTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(AiResultReplyTest, TheResultReplyDecodesStrictly) {
    answer(std::string(devcloud::kSoftware) + "/paint/request/x1", GetParam().reply);
    const auto r = query(QStringLiteral("x1"));
    // Must be an ASSERT: the lines after it read the result, and a mismatch in presence would have
    // them read an empty optional or skip the comparison.
    ASSERT_EQ(r.has_value(), GetParam().present);
    if (!r) return;
    EXPECT_EQ(r->status, GetParam().status);
    EXPECT_EQ(r->images.size(), GetParam().images);
}

// A complete record with fields of the accepted types. Its fileSize is the number 99, while the
// failing case below sends the text "99".
const Json kImage{{"id", "i"}, {"seed", 1}, {"prompt", "p"}, {"negativePrompt", ""}, {"height", 512}, {"width", 512},
                  {"steps", 30}, {"scale", 7}, {"picPath", "http://127.0.0.1/x.png"}, {"fileSize", 99}};

// Missing or null data means the job is still running, but data of another type is an error.
// Inside data, an images value that is not a list counts as no images, while a status sent as text
// fails the reply. The list of two records and a stray 4 gives two images.
INSTANTIATE_TEST_SUITE_P(
    Replies, AiResultReplyTest,
    ::testing::Values(
        ResultCase{"DataNullIsStillRunning", Json{{"code", "200"}, {"data", nullptr}}, true, std::nullopt, 0},
        ResultCase{"DataAbsentIsStillRunning", Json{{"code", 200}}, true, std::nullopt, 0},
        ResultCase{"DoneWithImages", Json{{"code", 200}, {"data", Json{{"status", 3}, {"images", Json::array({kImage, 4, kImage})}}}},
                   true, 3, 2},
        ResultCase{"ImagesNotAListIsEmpty", Json{{"code", "200"}, {"data", Json{{"status", 3}, {"images", "none"}}}}, true, 3, 0},
        ResultCase{"StatusAsTextFails", Json{{"code", "200"}, {"data", Json{{"status", "3"}}}}, false, std::nullopt, 0},
        ResultCase{"ImageFieldOfWrongTypeFails",
                   Json{{"code", "200"}, {"data", Json{{"status", 3}, {"images", Json::array({Json{{"fileSize", "99"}}})}}}}, false,
                   std::nullopt, 0},
        ResultCase{"DataNotAnObjectFails", Json{{"code", "200"}, {"data", Json::array()}}, false, std::nullopt, 0},
        ResultCase{"OtherCode", Json{{"code", "404"}, {"data", Json{{"status", 3}}}}, false, std::nullopt, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AiClientTest, TheIdentifierIsOnePercentEncodedPathSegment) {
    // The answer does not matter here, only the request sent. Unescaped, the slash would split the
    // identifier into two segments and the question mark would begin a query string.
    query(QStringLiteral("a/b?c"));
    const auto log = server->requests();
    ASSERT_FALSE(log.empty());
    // Compares the target, in which the escapes are still visible: "/" has become %2F and "?" has
    // become %3F.
    EXPECT_EQ(log.back().target, std::string(devcloud::kSoftware) + "/paint/request/a%2Fb%3Fc");
}

TEST_F(AiClientTest, ANumericIdentifierBecomesItsText) {
    // The identifier is sent as a JSON number, and the caller must still get it as text for use in
    // the query path.
    answer(kTextPath, Json{{"code", 200}, {"data", Json{{"id", 12345}}}});
    EXPECT_EQ(textToImage(), std::make_pair(true, QStringLiteral("12345")));
    EXPECT_TRUE(managerToasts.isEmpty());
}

// Both refusals fail with an empty identifier. They differ in the toast: the server's message if
// there is one, otherwise the translated SERVER_EXCEPTION.
TEST_F(AiClientTest, ARefusalShowsTheServersMessageOrServerExceptionWithoutOne) {
    answer(kTextPath, Json{{"code", "403"}, {"msg", "No credits left"}});
    EXPECT_EQ(textToImage(), std::make_pair(false, QString()));
    answer(kTextPath, Json{{"code", "403"}});
    EXPECT_EQ(textToImage(), std::make_pair(false, QString()));
    EXPECT_EQ(managerToasts, (QStringList{QStringLiteral("No credits left"), StringExt::localString(QStringLiteral("SERVER_EXCEPTION"))}));
}

// An HTTP error takes another path than a refused code: even with a message in the body, the
// service client shows no toast of its own and leaves a log line naming the call.
TEST_F(AiClientTest, ATransportFailureIsLoggedAndFails) {
    answer(kTextPath, Json{{"msg", "boom"}}, 500);
    EXPECT_EQ(textToImage(), std::make_pair(false, QString()));
    EXPECT_TRUE(managerToasts.isEmpty());
    EXPECT_TRUE(logHas(QStringLiteral("getTextToImageList()")));
}

// Covers a refused code and an accepted reply without data. Both give an empty identifier and,
// unlike a refused text-to-image call, no toast from the service client.
TEST_F(AiClientTest, ImageToImageFailuresAnswerAnEmptyIdentifierSilently) {
    answer(kImagePath, Json{{"code", "500"}, {"msg", "no"}});
    EXPECT_EQ(imageToImage(), QString());
    answer(kImagePath, Json{{"code", "200"}, {"data", nullptr}});
    EXPECT_EQ(imageToImage(), QString());
    EXPECT_TRUE(managerToasts.isEmpty());
}

TEST_F(AiClientTest, TheMultipartRequestCarriesTheFieldsAndTheFileAndTheNextRequestIsJsonAgain) {
    // The order is the point of the test. Both calls go through the shared client, so a multipart
    // content type left over from the first would show in the second.
    EXPECT_EQ(imageToImage(), QStringLiteral("gen-1"));
    EXPECT_EQ(textToImage().first, true);
    const auto multipart = server->requestsTo(kImagePath);
    ASSERT_EQ(multipart.size(), 1u);
    // Only the beginning is compared, because the boundary after it is not fixed.
    EXPECT_EQ(multipart[0].header("content-type").rfind("multipart/form-data; boundary=", 0), 0u);
    EXPECT_EQ(multipart[0].parts.at("prompt").content, "a cat");
    EXPECT_EQ(multipart[0].parts.at("nums").content, "2");
    EXPECT_EQ(multipart[0].parts.at("file").filename, "ref.png");
    EXPECT_EQ(multipart[0].parts.at("file").contentType, "image/png");
    const auto json = server->requestsTo(kTextPath);
    ASSERT_EQ(json.size(), 1u);
    EXPECT_EQ(json[0].header("content-type"), "application/json");
    EXPECT_EQ(json[0].json()["prompt"], "a cat");
}

TEST_F(AiClientTest, AFileRecordWithoutSizeWritesNull) {
    ImageFileInfo info{QStringLiteral("http://h/x.png"), std::nullopt};
    // A missing size is written as null, so the key stays in the record instead of being dropped.
    EXPECT_EQ(info.toJson().dump(), R"({"filePath":"http://h/x.png","fileSize":null})");
    AIImageInfo image;
    image.picPath = QStringLiteral("http://h/y.png");
    image.fileSize = 7;
    // The conversion takes picPath over as filePath and keeps the size, so a generated image can
    // be saved like any other file record.
    EXPECT_EQ(image.toFileInfo().toJson().dump(), R"({"filePath":"http://h/y.png","fileSize":7})");
}

}  // namespace
