// The font service against the local cloud: the download records, one download per name, the
// catalogue kept in the preferences, and the hostile names and addresses a server might send.
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontInfo>

#include "font_fixture.h"
#include "foundation/manager/font_family_registry.h"

using Json = nlohmann::ordered_json;

class FontServiceTest : public FontFixture {};

// Both calls are made before the event loop runs again, so the second finds the name still in the
// task list. It gets a finished future at once and causes no request, no task and no completion of
// its own.
TEST_F(FontServiceTest, ASecondDownloadOfANameInFlightDoesNothingWhileTheFirstReportsOn) {
    // The delay of 800 holds the first download open while the checks on the second are made.
    server.addFault({"GET", kLobsterPath, 0, "", 800, 1});
    auto& dm = DownloadManager::instance();
    QFuture<void> first = dm.downloadOnlineFont(url(kLobsterPath), QStringLiteral("Lobster"));
    QFuture<void> second = dm.downloadOnlineFont(url(kLobsterPath), QStringLiteral("Lobster"));
    EXPECT_TRUE(second.isFinished());
    EXPECT_EQ(dm.downloadTasks().size(), 1);
    // Just the first future stands for the real transfer, so it is the one to wait on.
    ASSERT_TRUE(testutil::finish(first, 30000));

    EXPECT_EQ(requestCount(kLobsterPath), 1u);
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0], std::make_pair(QStringLiteral("Lobster"), true));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().name, "Lobster");
    EXPECT_GT(progress.back().received, 0);
    EXPECT_EQ(fontList(), QStringList{QStringLiteral("Lobster")});
    const QString path = *prefs().getString(QStringLiteral("font_Lobster"));
    // The file is stored as .ttf under the font's name, whatever the address ends with; here it
    // ends with .otf.
    EXPECT_EQ(path, GlobalInstance::instance().paths.supportDir + QStringLiteral("/Lobster.ttf"));
    // More than 10000 bytes means font data has arrived and not an empty file or a short error
    // text.
    EXPECT_GT(QFileInfo(path).size(), 10000);
    EXPECT_TRUE(dm.downloadTasks().isEmpty());
    // The family is registered under the name once the file has been read.
    ASSERT_TRUE(testutil::waitUntil([] { return !FontFamilyRegistry::realFamily(QStringLiteral("Lobster")).isEmpty(); }));
}

TEST_F(FontServiceTest, ARecordedFontAnswersItsPathWithNoRequestAlsoAfterTheAddressChanged) {
    download(QStringLiteral("Lobster"));
    server.clearRequests();
    // Nothing is expected to answer on port 1, so a path can just come from the record made by the
    // first download. The lookup goes by name, and the address plays no part.
    auto fetched = fonts().fetchOnlineFont(QStringLiteral("http://127.0.0.1:1/elsewhere.ttf"), QStringLiteral("Lobster"));
    ASSERT_TRUE(testutil::finish(fetched));
    ASSERT_TRUE(fetched.result().has_value());
    EXPECT_EQ(*fetched.result(), *prefs().getString(QStringLiteral("font_Lobster")));
    EXPECT_TRUE(server.requests().empty());
}

// The first call fetches the file and makes the record current, but leaves the font bytes as they
// were. The second finds the file recorded and loads its bytes without a request. Code that needs
// the bytes must therefore not count on the first call.
TEST_F(FontServiceTest, TheFirstDownloadFontDownloadsAndTheSecondLoadsTheFile) {
    const QByteArray before = fonts().currentFontBytes;
    // Shared, because the service keeps this very object: the check on currentFont compares
    // pointers, not contents.
    auto record = std::make_shared<FontData>(catalogueRecord(QStringLiteral("Lobster")));
    ASSERT_TRUE(testutil::finish(fonts().downloadFont(record), 30000));
    EXPECT_EQ(fonts().currentFont, record);
    EXPECT_EQ(fonts().currentFontBytes, before);
    EXPECT_EQ(fontList(), QStringList{QStringLiteral("Lobster")});
    EXPECT_EQ(requestCount(kLobsterPath), 1u);

    ASSERT_TRUE(testutil::finish(fonts().downloadFont(record)));
    QFile file(*prefs().getString(QStringLiteral("font_Lobster")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(fonts().currentFontBytes, file.readAll());
    // Still 1 after the second call, so the bytes were read from the disk.
    EXPECT_EQ(requestCount(kLobsterPath), 1u);
    // A registered name serves as a QFont family (the file declares "Lobster Two").
    EXPECT_FALSE(FontFamilyRegistry::realFamily(QStringLiteral("Lobster")).isEmpty());
    // QFontInfo reports the family Qt really uses, so this shows that the registered name leads to
    // the family declared in the file and not to a substitute.
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("Lobster"))).family(), FontFamilyRegistry::realFamily(QStringLiteral("Lobster")));
}

// A broken transfer must leave no trace: no list entry, no path and no partial file. The name must
// also leave the task list, or the retry would be taken for a duplicate and do nothing.
TEST_F(FontServiceTest, ATransferFailingMidwayFreesTheNameRecordsNothingAndARetryDownloads) {
    // The last value, 4000, breaks off the transfer partway; the 1 before it limits the fault to
    // one request, so the retry gets the whole file.
    server.addFault({"GET", kLobsterPath, 0, "", 0, 1, 4000});
    // Passes although the transfer fails, since the helper checks just that the future ends.
    download(QStringLiteral("Lobster"));
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0], std::make_pair(QString(), false));
    EXPECT_TRUE(fontList().isEmpty());
    EXPECT_FALSE(prefs().getString(QStringLiteral("font_Lobster")).has_value());
    EXPECT_FALSE(QFileInfo::exists(GlobalInstance::instance().paths.supportDir + QStringLiteral("/Lobster.ttf")));
    EXPECT_TRUE(DownloadManager::instance().downloadTasks().isEmpty());

    download(QStringLiteral("Lobster"));
    // One request from the broken transfer and one from the retry.
    EXPECT_EQ(requestCount(kLobsterPath), 2u);
    EXPECT_EQ(completions.back(), std::make_pair(QStringLiteral("Lobster"), true));
    EXPECT_EQ(fontList(), QStringList{QStringLiteral("Lobster")});
}

TEST_F(FontServiceTest, AnErrorStatusIsAFailedDownload) {
    // The server does answer here, so the failure must come from the status and not from the
    // connection.
    server.addFault({"GET", kLobsterPath, 404, "", 0, 1});
    download(QStringLiteral("Lobster"));
    EXPECT_EQ(completions.back(), std::make_pair(QString(), false));
    EXPECT_TRUE(fontList().isEmpty());
}

// The interceptor sits on the shared client, and the file request must not carry what it adds,
// since a font address may lead to another host.
TEST_F(FontServiceTest, TheFileRequestCarriesNoToken) {
    download(QStringLiteral("Lobster"));
    const auto requests = server.requestsTo(kLobsterPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header(server.tokenName()), "");
    EXPECT_EQ(requests[0].header("authorization"), "");
    // The shared client's requests do carry it.
    catalogue();
    // The counterpart: without it, the checks above would also pass if the interceptor were not
    // working at all.
    EXPECT_EQ(server.requestsTo(kFontsPath).back().header(server.tokenName()), token);
}

// A refused address still reports one failed completion, but leaves no record and no task. The qrc
// address names a font that the program does contain, so it is refused for its scheme and not
// because the file is missing.
TEST_F(FontServiceTest, OnlyHttpAndHttpsAddressesAreFetched) {
    for (const char* address : {"file:///etc/passwd", "ftp://127.0.0.1/x.ttf", "data:font/ttf;base64,AAAA", "qrc:/assets/fonts/Aclonica.ttf"}) {
        SCOPED_TRACE(address);
        // Cleared for each address, so the count of 1 belongs to this one alone.
        completions.clear();
        ASSERT_TRUE(testutil::finish(DownloadManager::instance().downloadOnlineFont(QString::fromLatin1(address), QStringLiteral("X"))));
        ASSERT_EQ(completions.size(), 1u);
        EXPECT_FALSE(completions[0].second);
        EXPECT_TRUE(fontList().isEmpty());
        EXPECT_TRUE(DownloadManager::instance().downloadTasks().isEmpty());
    }
}

// label goes into the failure trace; plain tells whether the name may serve as the file name
// unchanged.
struct HostileName {
    const char* label;
    QString name;
    bool plain;
};

TEST_F(FontServiceTest, HostileNamesStayInsideTheSupportFolder) {
    const QString support = GlobalInstance::instance().paths.supportDir;
    // The NUL name is built with its length, 3, so the character stays inside the string. The last
    // two show that blanks and letters outside ASCII are kept.
    const std::vector<HostileName> names = {
        {"parent", QStringLiteral("../x"), false},
        {"slash", QStringLiteral("a/b"), false},
        {"backslash parent", QStringLiteral("..\\x"), false},
        {"drive", QStringLiteral("C:x"), false},
        {"dot", QStringLiteral("."), false},
        {"dot dot", QStringLiteral(".."), false},
        {"hidden", QStringLiteral(".fonts"), false},
        {"nul", QString::fromUtf16(u"a\u0000b", 3), false},
        {"newline", QStringLiteral("a\nb"), false},
        {"absolute", QStringLiteral("/etc/x"), false},
        {"plain", QStringLiteral("Open Sans"), true},
        {"unicode", QStringLiteral("思源黑体"), true},
    };
    for (const HostileName& h : names) {
        SCOPED_TRACE(h.label);
        const QString path = DownloadManager::fontFilePath(h.name);
        // Even "." and ".." must give a usable path, not an empty one.
        ASSERT_FALSE(path.isEmpty());
        // The file must lie directly in the support folder: "a/b" taken as it is would give the
        // folder "a" below it and fail here.
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(support).absoluteFilePath());
        // Works both ways: "Open Sans" must become exactly "Open Sans.ttf", while a name marked as
        // not plain must have been changed.
        EXPECT_EQ(path == support + QLatin1Char('/') + h.name + QStringLiteral(".ttf"), h.plain);
    }
    // A download under a hostile name lands inside, and its records stay keyed by the name.
    download(QStringLiteral("../evil"));
    EXPECT_EQ(fontList(), QStringList{QStringLiteral("../evil")});
    // The key holds the raw name and just the file name is altered, so a lookup by the font's own
    // name still finds the file.
    const QString path = *prefs().getString(QStringLiteral("font_../evil"));
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(support).absoluteFilePath());
    EXPECT_TRUE(QFileInfo::exists(path));
    // This is where "../evil" would land if it were simply joined to the support folder.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(support).absolutePath() + QStringLiteral("/evil.ttf")));
}

// Four answers that must not be stored: an empty list, no data, null data and an error code. The
// code may arrive as text or as a number, and neither form makes an answer without fonts worth
// keeping.
TEST_F(FontServiceTest, TheCatalogueIsKeptOnlyFromANonEmptySuccessfulAnswer) {
    const QString key = QString::fromLatin1(FontProvider::kOnlineFontsKey);
    for (const char* body : {R"({"code":"200","message":"ok","data":[]})", R"({"code":200,"message":"ok"})",
                             R"({"code":"200","message":"ok","data":null})", R"({"code":"500","message":"busy"})"}) {
        SCOPED_TRACE(body);
        // The body replaces the server's own answer for one request, so each round uses up its
        // fault before the next.
        server.addFault({"GET", kFontsPath, 0, body, 0, 1});
        bool done = false;
        // The callback runs after an unusable answer as well; callers can rely on it to end their
        // loading state.
        fonts().fetchOnlineFonts([&] { done = true; });
        ASSERT_TRUE(testutil::waitUntil([&] { return done; }));
        EXPECT_FALSE(prefs().getString(key).has_value());
    }
    // The faults are used up, so this request gets the real catalogue, and now it is stored.
    bool done = false;
    fonts().fetchOnlineFonts([&] { done = true; });
    ASSERT_TRUE(testutil::waitUntil([&] { return done; }));
    const Json stored = Json::parse(prefs().getString(key)->toStdString());
    // The count follows the catalogue that devcloud serves and has to change with it.
    EXPECT_EQ(stored["data"].size(), 8u);
}

// Reads without waiting: the default font must be ready when the fixture is set up, as text can be
// drawn before anything is downloaded.
TEST_F(FontServiceTest, TheDefaultFontIsLoadedAndRegisteredAtStart) {
    QFile asset(QStringLiteral(":/assets/fonts/Aclonica.ttf"));
    ASSERT_TRUE(asset.open(QIODevice::ReadOnly));
    EXPECT_EQ(fonts().defaultFontBytes, asset.readAll());
    EXPECT_EQ(fonts().currentFontBytes, fonts().defaultFontBytes);
    EXPECT_FALSE(FontFamilyRegistry::realFamily(QStringLiteral("Aclonica")).isEmpty());
    // Registering the same bytes again reuses the first registration.
    const int before = FontFamilyRegistry::registeredFontCount();
    FontFamilyRegistry::registerFamily(QStringLiteral("Another name"), fonts().defaultFontBytes);
    EXPECT_EQ(FontFamilyRegistry::registeredFontCount(), before);
    EXPECT_EQ(FontFamilyRegistry::realFamily(QStringLiteral("Another name")), FontFamilyRegistry::realFamily(QStringLiteral("Aclonica")));
}

// An empty address or an empty name ends at once. Unlike a refused address, it reports no
// completion at all, not even a failed one.
TEST_F(FontServiceTest, EmptyArgumentsStartNothing) {
    EXPECT_TRUE(DownloadManager::instance().downloadOnlineFont(QString(), QStringLiteral("A")).isFinished());
    EXPECT_TRUE(DownloadManager::instance().downloadOnlineFont(url(kLobsterPath), QString()).isFinished());
    auto none = fonts().fetchOnlineFont(QString(), QStringLiteral("A"));
    ASSERT_TRUE(none.isFinished());
    EXPECT_FALSE(none.result().has_value());
    // Gives a request that was wrongly queued the chance to go out before the lists are checked.
    testutil::drainEvents();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(completions.empty());
}
