// The launch sequence against devcloud: where it goes next, what the version query carries and
// which answers count as an offered update.
#include "update_fixture.h"

namespace update {
namespace {

// Runs the whole launch against a local server and checks where the app ends up. A test first
// stores preferences or sets the server's answer, then calls launch(), and afterwards reads the
// route, the log, the received requests, the recorded exits and the launcher's starts. The first
// table covers the remembered sign-in and the second the version answers. The single tests cover
// the query itself, an empty or plain-http package address and a leftover update folder.
struct RouteCase {
    const char* name;
    std::optional<QString> token;
    std::optional<QString> loginTime;  // "now+1", "now", "past" or literal text
    bool mainWindow;
};

// The fixture is already a gtest test class, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class RouteTable : public UpdateTest, public ::testing::WithParamInterface<RouteCase> {};

// The main window needs both a token and a decimal login time strictly later than now. An equal
// time already counts as run out.
TEST_P(RouteTable, GoesWhereTheRememberedSignInAllows) {
    const auto& c = GetParam();
    if (c.token) prefs().setString(QStringLiteral("user_token"), *c.token);
    if (c.loginTime) {
        QString t = *c.loginTime;
        // The table is built before a fixture exists, so it holds words for the times, and they
        // become numbers here, where the fixture's clock value is known.
        if (t == QLatin1String("now+1")) t = QString::number(now + 1);
        else if (t == QLatin1String("now")) t = QString::number(now);
        else if (t == QLatin1String("past")) t = QString::number(now - 60000);
        prefs().setString(QStringLiteral("login-time"), t);
    }
    if (c.token) site->addAccount("u@penwick.test", "Pass1234", {{"nickName", "U"}});
    launch();
    EXPECT_EQ(nav->currentRoute(), c.mainWindow ? AppPages::mainWindow : AppPages::login);
    EXPECT_EQ(nav->routeNames(), QStringList{nav->currentRoute()});  // the launch page is gone
    if (c.mainWindow) {
        // The profile is asked for once the main window is the route.
        EXPECT_TRUE(testutil::waitUntil([&] { return !site->requestsTo(kUserInfoPath).empty(); }, 15000));
    } else {
        // A request that must not come cannot be waited for, so pending events are run first to
        // give a stray one the chance to show up.
        testutil::drainEvents();
        EXPECT_TRUE(site->requestsTo(kUserInfoPath).empty());
    }
    EXPECT_TRUE(exits.empty());
    EXPECT_EQ(launcher->starts, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Update, RouteTable,
    ::testing::Values(RouteCase{"NoToken", std::nullopt, QStringLiteral("now+1"), false},
                      RouteCase{"OneMsAhead", QStringLiteral("tok"), QStringLiteral("now+1"), true},
                      RouteCase{"EqualToNow", QStringLiteral("tok"), QStringLiteral("now"), false},
                      RouteCase{"Past", QStringLiteral("tok"), QStringLiteral("past"), false},
                      RouteCase{"NotDecimal", QStringLiteral("tok"), QStringLiteral("abc"), false},
                      RouteCase{"NoLoginTime", QStringLiteral("tok"), std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateTest, TheQueryCarriesTheFourKeysInOrderAndNoUpdateGoesOn) {
    launch();
    const auto reqs = site->requestsTo(kVersionPath);
    // Fatal, because the first request is read below.
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(nav->currentRoute(), AppPages::login);
    // The raw query keeps the order the keys were sent in.
    const QString log = logText();
    // The expected text stops right after the v, so the test does not have to change with the
    // app's version.
    EXPECT_TRUE(log.contains(QStringLiteral("queryParameters={softwareType: Windows, applicableAreas: OTHER, clientType: PC, versionNumber: v")));
    const auto& q = reqs[0].query;
    EXPECT_EQ(q.at("softwareType"), "Windows");
    EXPECT_EQ(q.at("applicableAreas"), "OTHER");
    EXPECT_EQ(q.at("clientType"), "PC");
    // rfind with start 0 can match only at the very beginning, so this means "starts with v".
    EXPECT_EQ(q.at("versionNumber").rfind("v", 0), 0u);
    EXPECT_TRUE(log.contains(QStringLiteral("checkVersion() success:{\"code\":200")));
    EXPECT_TRUE(log.contains(QStringLiteral("no update or update failed")));
}

TEST_F(UpdateTest, TheRawQueryStringHasTheKeysInOrder) {
    launch();
    const auto reqs = site->requestsTo(kVersionPath);
    ASSERT_EQ(reqs.size(), 1u);
    const std::string& t = reqs[0].target;
    // Gives the position of the key with its equals sign in the raw target, or npos if it is
    // missing.
    const auto at = [&](const char* key) { return t.find(std::string(key) + "="); };
    ASSERT_NE(at("softwareType"), std::string::npos) << t;
    EXPECT_LT(at("softwareType"), at("applicableAreas")) << t;
    EXPECT_LT(at("applicableAreas"), at("clientType")) << t;
    EXPECT_LT(at("clientType"), at("versionNumber")) << t;
    // npos is the largest value, so a missing last key would pass the comparison above. This check
    // catches that.
    EXPECT_NE(at("versionNumber"), std::string::npos) << t;
}

// One version answer and its outcome. $URL and $SHA stand in the body because the package server's
// address and the package digest are known only at run time.
struct AnswerCase {
    const char* name;
    std::string body;
    int status;
    bool update;        // an update is attempted (updateState 1, folder made)
    const char* logged;  // a line the log must hold
};

class AnswerTable : public UpdateTest, public ::testing::WithParamInterface<AnswerCase> {};

// An update needs the number 200 written as an integer, plus an address and a name. The text "200"
// and the fraction 200.0 are logged as a failed check, while an integer 500 is a readable answer
// that offers nothing.
TEST_P(AnswerTable, DecidesWhetherAnUpdateIsOffered) {
    const auto& c = GetParam();
    offer("p.zip", installerPackage());
    std::string body = c.body;
    const std::string url = host->baseUrl() + "/packages/p.zip";
    const std::string sha = devcloud::Server::sha256Hex(installerPackage());
    for (auto [from, to] : {std::pair<std::string, std::string>{"$URL", url}, {"$SHA", sha}}) {
        // Replaces one occurrence per turn until none is left. It ends because neither the address
        // nor the hex digest contains the placeholder.
        for (size_t at; (at = body.find(from)) != std::string::npos;) body.replace(at, from.size(), to);
    }
    // The fault replaces the body of the version answer. It has to be in place before launch(),
    // which sends the query.
    devcloud::Fault f;
    f.path = kVersionPath;
    f.body = body;
    f.status = c.status;
    site->addFault(f);
    launch();
    const QString log = logText();
    EXPECT_TRUE(log.contains(QString::fromUtf8(c.logged))) << log.toStdString();
    if (c.update) {
        EXPECT_EQ(exits, std::vector<int>{0});
        EXPECT_EQ(launcher->starts, 1);
    } else {
        EXPECT_TRUE(exits.empty());
        EXPECT_EQ(nav->currentRoute(), AppPages::login);
        // Without an offer the package server is not contacted at all and the update folder is not
        // there afterwards.
        EXPECT_TRUE(host->requests().empty());
        EXPECT_FALSE(QFileInfo::exists(updateDir()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Update, AnswerTable,
    ::testing::Values(
        AnswerCase{"BothKeys", R"({"code":200,"data":{"incPkgDownloadUrl":"$URL","incPkgDownloadName":"p.zip","incPkgSha256":"$SHA"}})",
                   0, true, "update suc"},
        AnswerCase{"CodeAsText", R"({"code":"200","data":{"incPkgDownloadUrl":"$URL","incPkgDownloadName":"p.zip"}})", 0,
                   false, "checkVersion() failure\uFF1Amsg="},
        AnswerCase{"CodeAsFraction", R"({"code":200.0,"data":{"incPkgDownloadUrl":"$URL","incPkgDownloadName":"p.zip"}})", 0,
                   false, "checkVersion() failure\uFF1Amsg="},
        AnswerCase{"NoName", R"({"code":200,"data":{"incPkgDownloadUrl":"$URL"}})", 0, false, "checkVersion() success:"},
        AnswerCase{"NoData", R"({"code":200})", 0, false, "checkVersion() success:{\"code\":200,\"success\":null,\"msg\":null}"},
        AnswerCase{"Code500", R"({"code":500,"data":{"incPkgDownloadUrl":"$URL","incPkgDownloadName":"p.zip"}})", 0, false,
                   "checkVersion() success:{\"code\":500"},
        AnswerCase{"Status500", R"({"code":500})", 500, false, "/code=500"}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty address still counts as present, unlike a missing key: the update is attempted and its
// folder made, but there is nothing to fetch and the launch goes on to the login page.
TEST_F(UpdateTest, EmptyUrlFetchesNothingAndLeavesAnEmptyFolder) {
    answer(R"({"code":200,"data":{"incPkgDownloadUrl":"","incPkgDownloadName":"p.zip"}})");
    launch();
    EXPECT_EQ(nav->currentRoute(), AppPages::login);
    EXPECT_TRUE(host->requests().empty());
    ASSERT_TRUE(QFileInfo(updateDir()).isDir());
    // Hidden and system entries are included, so a leftover of that kind would make the folder
    // count as not empty.
    EXPECT_TRUE(QDir(updateDir()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
}

TEST_F(UpdateTest, PlainHttpPackageAddressIsAFailedUpdate) {
    devcloud::Server::UpdatePackage p;
    p.name = "p.zip";
    p.bytes = installerPackage();
    site->setUpdatePackage(p);  // served by the plain-http site itself
    launch();
    EXPECT_EQ(nav->currentRoute(), AppPages::login);
    // The address is refused before a connection is made, so the site sees the version query but
    // no request for the package.
    EXPECT_TRUE(site->requestsTo("/packages/p.zip").empty());
    EXPECT_TRUE(logText().contains(QStringLiteral("_downloadFile() failed: not an https address")));
}

TEST_F(UpdateTest, LeftoverUpdateFolderIsGoneAfterAStartWithoutUpdate) {
    // Two levels with a file inside, so removing just an empty folder would not be enough.
    QDir().mkpath(updateDir() + QStringLiteral("/old"));
    QFile f(updateDir() + QStringLiteral("/old/x.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Closed before the launch, since an open file can block the removal on Windows.
    f.close();
    launch();
    EXPECT_FALSE(QFileInfo::exists(updateDir()));
}

}  // namespace
}  // namespace update
