// Downloading, checking and unpacking the update package, and handing over to its installer.
#include <QDirIterator>
#include <random>

#include "quendle_plugin/quendle_plugin_method_channel.h"
#include "update_fixture.h"

namespace update {
namespace {

// Follows an update package from download through digest check and unpacking to the start of its
// installer, with each stage able to fail. A failure must leave the archive removed and the app on
// its way to the login page, while a success starts the installer once and then ends the process
// with code 0. Most tests run the full launch against local servers, and the unpacking tests call
// the controller's unzip directly with archives made on the spot. The seams hold limits and the
// folder lookup that tests replace before they launch. The bytes made here come from a fixed seed,
// so a package is the same in each run.
std::string noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = char(rng());
    return s;
}

// Every file and folder under `root` but the update folder, with sizes.
QStringList listingOutside(const QString& root, const QString& updateDir) {
    // An entry is a path with its size, so a new file, a missing one or a changed length makes two
    // listings differ.
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        // The slash is part of the comparison, so a neighbour whose name merely starts like the
        // update folder is still listed.
        if (p == updateDir || p.startsWith(updateDir + QLatin1Char('/'))) continue;
        if (p.contains(QStringLiteral("/log"))) continue;  // the day's log grows meanwhile
        out << p + QLatin1Char(' ') + QString::number(QFileInfo(p).size());
    }
    // The iterator promises no order, and the listings are compared element by element.
    out.sort();
    return out;
}

class DownloadTest : public UpdateTest {
protected:
    // A 3 MB package that does not compress, so the transfer takes several reports.
    std::string bigPackage() {
        const QString zip = dir.filePath(QStringLiteral("big.zip"));
        // 3 << 20 is 3,145,728 bytes. The limit rows further down count on the package being
        // larger than 1 MB.
        EXPECT_TRUE(testutil::writeZip(zip, {{"NorvelPenwickSetup.exe", noise(3 << 20, 7)}}));
        return testutil::readAll(zip);
    }
    // Launches and records every progress value the page was given.
    std::vector<double> launchRecording() {
        // The page is opened first and waited for later. Between the two the controller exists and
        // the signal can be connected before reports arrive.
        open();
        UpdateCheckController* c = controller();
        EXPECT_TRUE(c);
        // ASSERT cannot be used in a function that returns a value, so the check above does not
        // stop and the null case is skipped here.
        if (c) {
            // The controller is also the context object, so the connection ends with it.
            QObject::connect(&c->downloadProgress, &RxBase::changed, c, [this, c] {
                seen.push_back(c->downloadProgress());
                // Goes into the same event list as the launch and the exit, so a test can check
                // the order of the three.
                if (c->downloadProgress() == 1.0) events.push_back("progress full");
            });
        }
        waitLaunched();
        return seen;
    }
    // A member, because the connected lambda may still run after launchRecording has returned.
    std::vector<double> seen;
};

TEST_F(DownloadTest, WithALengthTheProgressFollowsReceivedOverTotal) {
    const std::string pkg = bigPackage();
    offer("p.zip", pkg, false, {}, /*paceMs=*/2);  // a slow link, so the transfer reports along the way
    const auto seen = launchRecording();
    ASSERT_EQ(exits, std::vector<int>{0}) << logText().toStdString();
    // At least one report on the way and one at the end. Fatal, since back() needs an element.
    ASSERT_GE(seen.size(), 2u) << logText().toStdString();
    EXPECT_DOUBLE_EQ(seen.back(), 1.0);
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](double v) { return v > 0 && v < 1; }));
    // Sorted means that the bar never moves backwards. Equal neighbours are allowed.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Every report is a share of the announced length.
    for (double v : seen) EXPECT_DOUBLE_EQ(std::round(v * pkg.size()), v * pkg.size()) << v;
    EXPECT_TRUE(logText().contains(QStringLiteral("progress:")));
    // The bar is full before the installer is handed over and the process ends.
    EXPECT_EQ(events, (std::vector<std::string>{"progress full", "launch", "exit 0"}));
    EXPECT_TRUE(logText().contains(QStringLiteral("_downloadFile() statusCode:200 data:%1").arg(pkg.size())));
}

// A chunked answer announces no length, so there is no total to divide by. The one change seen is
// the jump to 1.0 at the end.
TEST_F(DownloadTest, WithoutALengthTheBarStaysAtZeroUntilDone) {
    offer("p.zip", bigPackage(), /*chunked=*/true, {}, /*paceMs=*/2);
    const auto seen = launchRecording();
    ASSERT_EQ(exits, std::vector<int>{0}) << logText().toStdString();
    EXPECT_EQ(seen, std::vector<double>{1.0});
    const auto reqs = host->requestsTo("/packages/p.zip");
    ASSERT_EQ(reqs.size(), 1u);
}

TEST_F(DownloadTest, PackageRequestCarriesNoToken) {
    prefs().setString(QStringLiteral("user_token"), QStringLiteral("very-secret-token"));
    // This preference holds the name of the header that would carry the token, so the test can
    // look for exactly that header.
    prefs().setString(QStringLiteral("user_tokenName"), QStringLiteral("penwick-token"));
    offer("p.zip", installerPackage());
    launch();
    const auto reqs = host->requestsTo("/packages/p.zip");
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].header("penwick-token"), "");
    // The values of the other headers are searched too, in case the token travels under a
    // different name.
    for (const auto& [k, v] : reqs[0].headers) EXPECT_EQ(v.find("very-secret-token"), std::string::npos) << k;
}

// A download that must fail. The broken transfer has a limit of 512 MB, far above the package, so
// only the cut can stop it. The other two have no cut and a limit of 1 MB against a package of
// about 3 MB.
struct CutCase {
    const char* name;
    bool chunked;
    long cutAfter;       // >= 0: the transfer breaks after this many bytes
    qint64 limitBytes;   // the package limit
};

class DownloadFailure : public DownloadTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(DownloadFailure, LeavesNoFileAndGoesOn) {
    const auto& c = GetParam();
    // Set before launch(), so the download already runs under this limit.
    UpdateCheckSeams::current().limits.packageBytes = c.limitBytes;
    // With a length announced, the limit can be judged from the header. A chunked answer has none,
    // so the bytes must be counted as they arrive.
    offer("p.zip", bigPackage(), c.chunked);
    // -1 means that the transfer is not cut and no fault is added.
    if (c.cutAfter >= 0) {
        devcloud::Fault f;
        f.path = "/packages/p.zip";
        f.cutAfterBytes = c.cutAfter;
        host->addFault(f);
    }
    launch();
    EXPECT_EQ(nav->currentRoute(), AppPages::login);
    EXPECT_TRUE(exits.empty());
    EXPECT_EQ(launcher->starts, 0);
    EXPECT_FALSE(QFileInfo::exists(updateDir() + QStringLiteral("/p.zip")));
    EXPECT_TRUE(logText().contains(QStringLiteral("_downloadFile() failed: "))) << logText().toStdString();
    // Exactly one request: a failed download is not tried again.
    EXPECT_EQ(host->requestsTo("/packages/p.zip").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Update, DownloadFailure,
                         ::testing::Values(CutCase{"BrokenMidway", false, 1 << 20, 512LL << 20},
                                           CutCase{"OverLimitByHeader", false, -1, 1 << 20},
                                           CutCase{"OverLimitByCount", true, -1, 1 << 20}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- unpacking ----

struct UnpackCase {
    // An archive that has to be refused. The default limits are far above these small archives, so
    // a row that keeps them fails for its names or kinds of entry, not for its size.
    const char* name;
    std::vector<testutil::Entry> entries;
    qint64 maxEntries = 10000;
    qint64 maxBytes = 1 << 20;
};

class UnpackTable : public UpdateTest, public ::testing::WithParamInterface<UnpackCase> {};

TEST_P(UnpackTable, RefusesAndWritesNothingOutside) {
    const auto& c = GetParam();
    UpdateCheckSeams::current().limits.entries = c.maxEntries;
    UpdateCheckSeams::current().limits.unpackedBytes = c.maxBytes;
    // A canary folder beside the update folder, and the update folder nested so that climbing
    // names have somewhere to go.
    const QString root = dir.filePath(QStringLiteral("zone"));
    // The folder lies three levels below the root. A name such as ../x would land in a/b, which is
    // still inside the tree that gets listed.
    const QString folder = root + QStringLiteral("/a/b/update");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/a/b/canary")));
    QFile canary(root + QStringLiteral("/a/b/canary/keep.txt"));
    ASSERT_TRUE(canary.open(QIODevice::WriteOnly));
    canary.write("keep");
    canary.close();
    const QString archive = folder + QStringLiteral("/p.zip");
    std::vector<testutil::Entry> entries = c.entries;
    ASSERT_TRUE(testutil::writeZip(archive, entries));
    // The archive already exists at this point, but it lies in the update folder, which the
    // listing leaves out.
    const QStringList before = listingOutside(root, folder);

    UpdateCheckController controller;
    VersionModel data;
    // The digest is the right one, so the refusal must come from the entries or the limits and not
    // from the digest check.
    data.incPkgSha256 = UpdatePackage::sha256Hex(archive);
    controller.model.data = data;
    // Empty until the callback has run, which tells "no answer yet" apart from the answer false.
    std::optional<bool> result;
    controller.unzip(archive, folder, [&](bool ok) { result = ok; });
    ASSERT_TRUE(testutil::waitUntil([&] { return result.has_value(); }, 30000));
    EXPECT_FALSE(*result);
    // The archive is removed after a failure as well.
    EXPECT_FALSE(QFileInfo::exists(archive));
    EXPECT_EQ(listingOutside(root, folder), before);
    // A rooted name would end up at the top of the file system, outside the listed tree, so that
    // place is checked on its own.
    EXPECT_FALSE(QFileInfo::exists(QDir::rootPath() + QStringLiteral("x")));
    EXPECT_TRUE(logText().contains(QStringLiteral("unzip failed: ")));
}

std::vector<UnpackCase> unpackCases() {
    std::vector<UnpackCase> out;
    const std::pair<const char*, const char*> names[] = {
        {"Parent", "../x"},         {"DeepParent", "a/../../x"}, {"BackslashParent", "a\\..\\..\\x"},
        {"Rooted", "/x"},           {"BackslashRooted", "\\x"}, {"Drive", "C:\\x"},
        {"Unc", "\\\\host\\share\\x"}, {"IntoCanary", "../canary/keep.txt"}};
    // A harmless entry comes first: one bad name has to fail the whole archive, even after a good
    // entry.
    for (const auto& [name, bad] : names) out.push_back({name, {{"ok.txt", "fine"}, {bad, "evil"}}});
    // The second name looks contained by itself. It would leave the folder only by way of the link
    // that the first entry makes.
    out.push_back({"LinkEntry", {{"link", "../../canary", false, true}, {"link/keep.txt", "evil"}}});
    out.push_back({"EncryptedEntry", {{"secret.txt", "hidden", false, false, true}}});
    // Four entries against a limit of three.
    out.push_back({"OverEntryLimit", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}, 3});
    // Each entry of 700 bytes is under the limit of 1000, but together they make 1400, so the
    // total is what counts.
    out.push_back({"OverByteLimit", {{"a", std::string(700, 'a')}, {"b", std::string(700, 'b')}}, 10000, 1000});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Update, UnpackTable, ::testing::ValuesIn(unpackCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateTest, AFolderEntryAndAFileInsideItLandUnderTheUpdateFolder) {
    const QString folder = dir.filePath(QStringLiteral("u"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString archive = folder + QStringLiteral("/p.zip");
    // The folder has an entry of its own ahead of the file inside it. The last name uses a
    // backslash, which must not make the unpacking fail.
    ASSERT_TRUE(testutil::writeZip(archive, {{"sub/", "", true}, {"sub/inner.txt", "inside"}, {"sub\\win.txt", "win"}}));
    UpdateCheckController controller;
    VersionModel data;
    data.incPkgSha256 = UpdatePackage::sha256Hex(archive).toUpper();  // the digest's case does not matter
    controller.model.data = data;
    std::optional<bool> result;
    // The result arrives through the callback, so the test has to keep events running until it is
    // there.
    controller.unzip(archive, folder, [&](bool ok) { result = ok; });
    ASSERT_TRUE(testutil::waitUntil([&] { return result.has_value(); }, 30000));
    EXPECT_TRUE(*result) << logText().toStdString();
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/sub")).isDir());
    EXPECT_EQ(testutil::readAll(folder + QStringLiteral("/sub/inner.txt")), "inside");
    // The archive is removed after a success too, so only the unpacked files stay behind.
    EXPECT_FALSE(QFileInfo::exists(archive));
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("fromPath=") + archive + QStringLiteral("\ndestPath=") + folder));
    EXPECT_TRUE(log.contains(QStringLiteral("unzip suc")));
}

TEST(UpdateNames, ContainedNames) {
    // A name may contain .. as long as it does not climb above its start: a/../b.txt comes out as
    // b.txt.
    for (const char* good : {"p.zip", "a/b.txt", "a/../b.txt", "./x", "dir/"})
        EXPECT_TRUE(UpdatePackage::isContainedName(QString::fromLatin1(good))) << good;
    // Backslashes count as separators here, and a colon is refused wherever it stands, which
    // covers drive names with and without a slash as well as a/b:c. The empty name is refused too.
    for (const char* bad : {"", "../p.zip", "/abs/p.zip", "C:\\p.zip", "C:p.zip", "\\\\host\\s\\p", "a\\..\\..\\p", "a/b:c"})
        EXPECT_FALSE(UpdatePackage::isContainedName(QString::fromLatin1(bad))) << bad;
}

// ---- hand-over ----

struct HandOverCase {
    // One way through the last stage. The defaults describe the accepted case, so a row needs to
    // spell out its values only as far as the last one that differs.
    const char* name;
    // Pasted into the JSON text as it stands, so a backslash must already be escaped for JSON.
    // That is why the drive row has four in its C++ literal for one in the name.
    std::string packageName = "p.zip";
    std::string sha = "$SHA";  // "" leaves the digest out
    bool verifierAccepts = true;
    bool launcherSucceeds = true;
    std::optional<QString> bundle = QStringLiteral("/opt/Norvel Penwick");
    // Says that the launcher was called, not that it succeeded. When the launcher itself fails
    // this is true, and the app still goes on to the login page.
    bool started = true;       // the launcher was called
    // False for the names that leave the update folder: they are refused before the package is
    // requested.
    bool fetched = true;
    const char* logged = "update suc";
};

class HandOverTable : public UpdateTest, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(HandOverTable, StartsOnlyACheckedInstaller) {
    const auto& c = GetParam();
    verifier->accept = c.verifierAccepts;
    launcher->succeed = c.launcherSucceeds;
    bundle = c.bundle;
    const std::string pkg = installerPackage();
    offer("p.zip", pkg);
    // The address keeps pointing at the offered p.zip, and only the announced name varies. A
    // refused name therefore cannot be mistaken for a package that was not found.
    std::string body = R"({"code":200,"data":{"incPkgDownloadUrl":")" + host->baseUrl() + R"(/packages/p.zip","incPkgDownloadName":")" +
                       c.packageName + "\"";
    const std::string sha = c.sha == "$SHA" ? devcloud::Server::sha256Hex(pkg) : c.sha;
    // An empty sha leaves the key out altogether, which is a different case from a digest that is
    // present but malformed.
    if (!c.sha.empty()) body += R"(,"incPkgSha256":")" + sha + "\"";
    body += "}}";
    answer(body);
    launch();
    const QString log = logText();
    EXPECT_TRUE(log.contains(QString::fromUtf8(c.logged))) << log.toStdString();
    EXPECT_EQ(host->requests().size(), c.fetched ? 1u : 0u);
    const bool reachedLauncher = c.started;
    EXPECT_EQ(launcher->starts, reachedLauncher ? 1 : 0);
    if (reachedLauncher) {
        // The path is expected with the platform's own separators, so backslashes on Windows.
        const QString installer = QDir::toNativeSeparators(updateDir() + QStringLiteral("/NorvelPenwickSetup.exe"));
        EXPECT_EQ(launcher->program, installer);
        // The verifier has seen exactly one file, and it is the same path that the launcher was
        // given.
        EXPECT_EQ(verifier->checked, QStringList{installer});
        EXPECT_EQ(verifier->publisherSeen, QStringLiteral("Norvel Test Publisher"));
        // The arguments are a list, so the space in the destination folder needs no quotes and
        // stays within one element.
        EXPECT_EQ(launcher->arguments, (QStringList{QStringLiteral("/VERYSILENT"), QStringLiteral("/SUPPRESSMSGBOXES"),
                                                    QStringLiteral("/FORCECLOSEAPPLICATIONS"),
                                                    QStringLiteral("/Dest=/opt/Norvel Penwick")}));
    }
    if (c.started && c.launcherSucceeds) {
        EXPECT_EQ(events, (std::vector<std::string>{"launch", "exit 0"}));
        // After a successful start the route stays where it was, because the process ends instead
        // of going on.
        EXPECT_EQ(nav->currentRoute(), AppPages::updateCheck);
    } else {
        EXPECT_TRUE(exits.empty());
        EXPECT_EQ(nav->currentRoute(), AppPages::login);
        EXPECT_TRUE(log.contains(QStringLiteral("no update or update failed")));
    }
    EXPECT_FALSE(QFileInfo::exists(updateDir() + QStringLiteral("/p.zip")));  // the archive never stays
}

// A malformed digest stops the update after the download, while a missing one leaves the decision
// to the installer's signature. A bad digest is thus not treated like none. The rows without a
// usable folder stop before the launcher is called.
INSTANTIATE_TEST_SUITE_P(
    Update, HandOverTable,
    ::testing::Values(
        HandOverCase{"Accepted"},
        HandOverCase{"WrongDigest", "p.zip", std::string(64, '0'), true, true, QStringLiteral("/opt/Norvel Penwick"), false,
                     true, "unzip failed: the package does not match its SHA-256 digest"},
        // Without a digest in the answer the installer's signature decides.
        HandOverCase{"NoDigestSignedInstaller", "p.zip", ""},
        HandOverCase{"NoDigestUnsignedInstaller", "p.zip", "", false, true, QStringLiteral("/opt/Norvel Penwick"), false,
                     true, "startExternalApp() failed: not signed by the publisher"},
        HandOverCase{"MalformedDigest", "p.zip", "abc", true, true, QStringLiteral("/opt/Norvel Penwick"), false, true,
                     "unzip failed: the package has no valid SHA-256 digest"},
        HandOverCase{"VerifierRefuses", "p.zip", "$SHA", false, true, QStringLiteral("/opt/Norvel Penwick"), false, true,
                     "startExternalApp() failed: not signed by the publisher"},
        HandOverCase{"LauncherFails", "p.zip", "$SHA", true, false, QStringLiteral("/opt/Norvel Penwick"), true, true,
                     "startExternalApp() failed: no such program"},
        HandOverCase{"EmptyFolder", "p.zip", "$SHA", true, true, QString(), false, true,
                     "startExternalApp() failed: the application folder is unknown"},
        HandOverCase{"NoFolder", "p.zip", "$SHA", true, true, std::nullopt, false, true,
                     "startExternalApp() failed: the application folder is unknown"},
        HandOverCase{"ClimbingName", "../p.zip", "$SHA", true, true, QStringLiteral("/x"), false, false, "leaves the update folder"},
        HandOverCase{"AbsoluteName", "/abs/p.zip", "$SHA", true, true, QStringLiteral("/x"), false, false, "leaves the update folder"},
        HandOverCase{"DriveName", "C:\\\\p.zip", "$SHA", true, true, QStringLiteral("/x"), false, false, "leaves the update folder"}),
    [](const auto& info) { return std::string(info.param.name); });

// The host plug-in answers "not implemented" when it cannot find the executable's folder, and a
// missing plug-in leaves the channel unhandled: either way the folder call fails with the
// missing-implementation error, which the update check takes as a failed installer start.
struct MissingFolderCase {
    const char* name;
    bool handled;  // a handler on the channel answers "not implemented"
};
// gtest finds this by the argument's type and prints the row's name in messages. Without it the
// struct would be shown as raw bytes.
void PrintTo(const MissingFolderCase& c, std::ostream* os) { *os << c.name; }

class MissingFolderTable : public UpdateTest, public ::testing::WithParamInterface<MissingFolderCase> {};

TEST_P(MissingFolderTable, TheFailedFolderCallIsAFailedStartAndTheAppGoesOn) {
    embedding::BinaryMessenger messenger;
    if (GetParam().handled)
        messenger.setMessageHandler("quendle_plugin",
                                    [](const embedding::ByteList&, const embedding::BinaryReply& reply) { reply({}); });
    auto plugin = std::make_shared<MethodChannelQuendlePlugin>(messenger);
    // The lambda holds a share of the plug-in, so the plug-in lives as long as the seam keeps the
    // function.
    UpdateCheckSeams::current().mainBundlePath = [plugin] { return plugin->getMainBundlePath(); };
    offer("p.zip", installerPackage());
    launch();
    EXPECT_EQ(launcher->starts, 0);
    // The folder is looked up before the installer is checked, so when the lookup fails the
    // verifier is not asked.
    EXPECT_TRUE(verifier->checked.isEmpty());
    EXPECT_TRUE(exits.empty());
    EXPECT_EQ(nav->currentRoute(), AppPages::login);
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("startExternalApp() failed: No implementation found for method getMainBundlePath")))
        << log.toStdString();
    // This line belongs to a lookup that succeeded, so it must be absent here.
    EXPECT_FALSE(log.contains(QStringLiteral("startExternalApp() mainBundlePath:")));
    EXPECT_TRUE(log.contains(QStringLiteral("no update or update failed")));
}

INSTANTIATE_TEST_SUITE_P(Update, MissingFolderTable,
                         ::testing::Values(MissingFolderCase{"NotImplementedAnswer", true},
                                           MissingFolderCase{"NoPluginLoaded", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateTest, WithoutAPublisherSettingNothingStarts) {
    // Removed before the launch. Without a publisher there is nothing to compare a signature with,
    // so the update stops before the verifier is asked, although the package itself is in order.
    prefs().remove(UpdateCheckController::kPublisherKey);
    offer("p.zip", installerPackage());
    launch();
    EXPECT_EQ(launcher->starts, 0);
    EXPECT_TRUE(verifier->checked.isEmpty());
    EXPECT_EQ(nav->currentRoute(), AppPages::login);
}

TEST_F(UpdateTest, ThePlatformDefaultsRefuseOnThisSystem) {
    QString error;
    // Refusing is not enough: the reason has to be filled in as well, since a failed start is
    // logged with its text.
    EXPECT_FALSE(InstallerVerifier::platform()->verify(QStringLiteral("/bin/true"), QStringLiteral("x"), error));
    EXPECT_FALSE(error.isEmpty());
    // Cleared so that the verifier's text cannot satisfy the check on the launcher's error.
    error.clear();
#ifndef Q_OS_WIN
    // Outside Windows the default launcher must refuse and give a reason, whatever program it is
    // handed.
    EXPECT_FALSE(ProcessLauncher::platform()->startDetached(QStringLiteral("/bin/true"), {}, error));
    EXPECT_FALSE(error.isEmpty());
#endif
}

}  // namespace
}  // namespace update
