// The update road end to end: the cloud offers an update package at the application's start; the
// launch window fetches it over https, checks it, unpacks it and hands the installer to the
// process launcher, or refuses it and goes on to the sign-in page as when no update is offered.
// The installer's signature check and the process start are the only fakes: this machine has
// neither a signed installer nor Windows to run it on.
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QTest>

#include "foundation/log/logger_manager.h"
#include "localization/string_ext.h"
#include "pages/launch/update_check_widget.h"
#include "pages/login_register/login_widget.h"
#include "platform/window_manager.h"
#include "road_fixture.h"
#include "route/app_pages.h"
#include "support/test_util.h"
#include "support/throwaway_tls.h"
#include "support/zip_writer.h"
#include "support/build_paths.h"

namespace {

const QString kUpdateRoadPublisher = QStringLiteral("Norvel Road Publisher");

// Stands in for the platform's signature check: the installer is "signed" when it holds exactly
// the bytes that were packed and the configured publisher is the one that packed it.
struct UpdateRoadVerifier : InstallerVerifier {
    std::string signedBytes;
    QStringList checked;
    QString publisherSeen;
    bool verify(const QString& path, const QString& publisher, QString& error) override {
        checked << path;
        publisherSeen = publisher;
        const bool ok = publisher == kUpdateRoadPublisher && testutil::readAll(path) == signedBytes;
        if (!ok) error = QStringLiteral("not signed by ") + publisher;
        return ok;
    }
};

// Records the process it is asked to start instead of starting it.
struct UpdateRoadLauncher : ProcessLauncher {
    QString program;
    QStringList arguments;
    int starts = 0;
    bool startDetached(const QString& p, const QStringList& a, QString&) override {
        ++starts;
        program = p;
        arguments = a;
        return true;
    }
};

// An installer large enough that the paced download shows its progress: bytes that do not
// compress, so the archive is as large.
std::string updateRoadInstallerBytes() {
    std::string bytes = "MZ road installer\n";
    quint32 x = 2463534242u;
    while (bytes.size() < 320 * 1024) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes.push_back(char(x & 0xFF));
    }
    return bytes;
}

class UpdateRoad : public RoadTest {
protected:
    static inline const std::string kPackageName = "penwick-update.zip";

    void SetUp() override {
        RoadTest::SetUp();
        // Packages come over https only: a package host with a throwaway certificate that this
        // process trusts.
        ASSERT_TRUE(testutil::throwawayTls().ok);
        devcloud::Server::Options o;
        o.certFile = testutil::throwawayTls().cert.toStdString();
        o.keyFile = testutil::throwawayTls().key.toStdString();
        host = std::make_unique<devcloud::Server>(o);
        ASSERT_GT(host->start(), 0);
        verifier->signedBytes = installer;
    }
    void TearDown() override {
        RoadTest::TearDown();
        if (host) host->stop();
    }

    // Builds an archive of `entries` in the run's folder (outside the app's home) and answers its bytes.
    std::string updateRoadArchive(const std::vector<testutil::Entry>& entries) {
        const QString file = root.filePath(QStringLiteral("made.zip"));
        EXPECT_TRUE(testutil::writeZip(file, entries));
        std::string bytes = testutil::readAll(file);
        QFile::remove(file);
        return bytes;
    }
    std::vector<testutil::Entry> goodEntries() const {
        return {{"NorvelPenwickSetup.exe", installer}, {"docs/", "", true}, {"docs/readme.txt", "what is new"}};
    }

    // The cloud offers `bytes` with the digest `sha256` ("" for the digest of the bytes), served
    // by the package host in 64 KiB pieces `paceMs` apart.
    void offerPackage(const std::string& bytes, const std::string& sha256 = {}, int paceMs = 0) {
        devcloud::Server::UpdatePackage p;
        p.name = kPackageName;
        p.bytes = bytes;
        p.baseUrl = host->baseUrl();
        p.sha256 = sha256.empty() ? devcloud::Server::sha256Hex(bytes) : sha256;
        p.paceMs = paceMs;
        host->servePackage(p);
        server->setUpdatePackage(p);
    }

    // Starts the application as a user does, with the installer's publisher in config.ini and the
    // two fakes in place; the launch window shows while it asks the cloud.
    void startWithUpdateFakes() {
        AppStartPlan plan;
        plan.root = root.path();
        plan.serverRoot = QString::fromStdString(server->baseUrl());
        plan.cutterlinkLibrary = build_paths::cutterlinkLibrary();
        plan.moreConfig = UpdateCheckController::kPublisherKey.toUtf8() + '=' + kUpdateRoadPublisher.toUtf8() + '\n';
        // The answer takes a moment, long enough to see the window while it checks.
        devcloud::Fault slowAnswer;
        slowAnswer.method = "GET";
        slowAnswer.path = devcloud::Server::kVersionPath;
        slowAnswer.delayMs = 1500;
        server->addFault(slowAnswer);
        run = std::make_unique<AppStart>(plan);
        run->editUpdateSeams([this](UpdateCheckSeams& s) {
            s.verifier = verifier;
            s.launcher = launcher;
        });
        ASSERT_TRUE(run->run()) << run->fatal.join('\n').toStdString();
        ASSERT_TRUE(testutil::waitUntil([&] { return launchPage() != nullptr; })) << run->currentRoute().toStdString();
        // The small launch window, once it has taken its shape.
        ASSERT_TRUE(testutil::waitUntil([&] { return run->window()->size() == QSize(640, 430); }))
            << run->window()->width() << " x " << run->window()->height();
        // What the page says matches the display it is in, whichever it is by now.
        const QString status = launchPage()->statusLabel()->text();
        if (launchPage()->controller()->updateState() == 0) EXPECT_EQ(status, roadText("SOFT_LOADING"));
        else EXPECT_TRUE(status.startsWith(roadText("UPDATING"))) << status.toStdString();
        shot(QStringLiteral("launch-window"));
    }

    UpdateCheckWidget* launchPage() const {
        if (!run || !run->window()) return nullptr;
        auto* page = run->window()->findChild<UpdateCheckWidget*>();
        return page && page->isVisible() && page->controller() ? page : nullptr;
    }
    QString updateFolder() const { return run->paths().cacheDir + QStringLiteral("/update"); }
    static QString updateRoadLog() {
        LoggerManager::instance().flush();
        QFile f(LoggerManager::instance().currentFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Every file under the run's folder, relative to it.
    QStringList updateRoadFiles() const {
        QStringList files;
        QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) files << QDir(root.path()).relativeFilePath(it.next());
        return files;
    }

    // The refused package leaves the launch window for the sign-in page, as a start without an
    // update does: nothing started, no exit, the refusal in the log.
    void expectRefusedAndOnToSignIn(const QString& logged) {
        ASSERT_TRUE(testutil::waitUntil([&] { return run->currentRoute() == AppPages::login; }, 60000))
            << updateRoadLog().toStdString();
        LoginWidget* page = nullptr;
        ASSERT_TRUE(testutil::waitUntil([&] {
            page = run->window()->findChild<LoginWidget*>();
            return page && page->isVisible() && page->signInButton()->isVisible();
        }));
        EXPECT_EQ(run->navigator()->routeNames(), QStringList{AppPages::login});  // the launch page is gone
        // The sign-in window of its own size, as after a start without an update.
        EXPECT_TRUE(testutil::waitUntil([&] { return run->window()->size() == QSize(900, 590); }))
            << run->window()->width() << " x " << run->window()->height();
        EXPECT_EQ(launcher->starts, 0);
        EXPECT_TRUE(verifier->checked.isEmpty());
        EXPECT_TRUE(run->exits.empty());
        const QString log = updateRoadLog();
        EXPECT_TRUE(log.contains(logged)) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("no update or update failed")));
        EXPECT_FALSE(log.contains(QStringLiteral("startExternalApp()")));
        // The package was fetched: the refusal came from looking at it.
        EXPECT_EQ(host->requestsTo(devcloud::Server::kPackagePrefix + kPackageName).size(), 1u);
        // The archive itself is gone.
        EXPECT_FALSE(QFileInfo::exists(updateFolder() + QLatin1Char('/') + QString::fromStdString(kPackageName)));
        shot(QStringLiteral("sign-in-after-refusal"));
    }

    std::unique_ptr<devcloud::Server> host;
    std::shared_ptr<UpdateRoadVerifier> verifier = std::make_shared<UpdateRoadVerifier>();
    std::shared_ptr<UpdateRoadLauncher> launcher = std::make_shared<UpdateRoadLauncher>();
    const std::string installer = updateRoadInstallerBytes();
};

TEST_F(UpdateRoad, offeredPackageIsFetchedUnpackedAndItsInstallerStarted) {
    // A slow link, so the progress can be seen filling.
    offerPackage(updateRoadArchive(goodEntries()), {}, 200);
    ASSERT_NO_FATAL_FAILURE(startWithUpdateFakes());

    UpdateCheckController* c = launchPage()->controller();
    ASSERT_TRUE(testutil::waitUntil([&] {
        return c->updateState() == 1 && c->downloadProgress() > 0 && c->downloadProgress() < 1;
    }, 60000)) << updateRoadLog().toStdString();
    const QString midway = launchPage()->statusLabel()->text();
    EXPECT_EQ(midway, roadText("UPDATING") + QStringLiteral("\uFF1A") +
                          QString::number(qRound64(c->downloadProgress() * 100)) + QLatin1Char('%'));
    shot(QStringLiteral("downloading"));

    // Fetched, checked, unpacked, and the installer handed to the launcher; then the process ends.
    ASSERT_TRUE(testutil::waitUntil([&] { return !run->exits.empty(); }, 60000)) << updateRoadLog().toStdString();
    EXPECT_EQ(run->exits, std::vector<int>{0});
    EXPECT_EQ(launchPage()->statusLabel()->text(), roadText("UPDATING") + QStringLiteral("\uFF1A100%"));
    shot(QStringLiteral("installer-started"));

    const QString setup = QDir::toNativeSeparators(updateFolder() + QStringLiteral("/NorvelPenwickSetup.exe"));
    EXPECT_EQ(verifier->checked, QStringList{setup});
    EXPECT_EQ(verifier->publisherSeen, kUpdateRoadPublisher);
    ASSERT_EQ(launcher->starts, 1);
    EXPECT_EQ(launcher->program, setup);
    // The destination is the folder of the running executable, as the host plug-in tells it.
    const QString dest = QStringLiteral("/Dest=") + QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    EXPECT_EQ(launcher->arguments, (QStringList{QStringLiteral("/VERYSILENT"), QStringLiteral("/SUPPRESSMSGBOXES"),
                                                QStringLiteral("/FORCECLOSEAPPLICATIONS"), dest}));
    // The update folder holds what the archive held; the archive itself is gone.
    EXPECT_EQ(testutil::readAll(updateFolder() + QStringLiteral("/NorvelPenwickSetup.exe")), installer);
    EXPECT_EQ(testutil::readAll(updateFolder() + QStringLiteral("/docs/readme.txt")), "what is new");
    EXPECT_FALSE(QFileInfo::exists(updateFolder() + QLatin1Char('/') + QString::fromStdString(kPackageName)));
    // The query carried this version; the package came from the host; no sign-in page on the way.
    const auto queries = server->requestsTo(devcloud::Server::kVersionPath);
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].query.at("versionNumber").rfind("v", 0), 0u);
    EXPECT_EQ(host->requestsTo(devcloud::Server::kPackagePrefix + kPackageName).size(), 1u);
    EXPECT_EQ(run->currentRoute(), AppPages::updateCheck);
    EXPECT_EQ(run->window()->findChild<LoginWidget*>(), nullptr);
    const QString log = updateRoadLog();
    for (const char* line : {"unzip suc", "startExternalApp() suc", "update suc"})
        EXPECT_TRUE(log.contains(QString::fromLatin1(line))) << line;
}

TEST_F(UpdateRoad, tamperedPackageIsRefusedAndTheAppGoesOnToSignIn) {
    // The digest the cloud names is that of the genuine package; one byte of the installer
    // changed on the way.
    const std::string genuine = updateRoadArchive(goodEntries());
    std::vector<testutil::Entry> changed = goodEntries();
    changed[0].content[100] = char(changed[0].content[100] ^ 0x20);
    offerPackage(updateRoadArchive(changed), devcloud::Server::sha256Hex(genuine));
    ASSERT_NO_FATAL_FAILURE(startWithUpdateFakes());
    ASSERT_NO_FATAL_FAILURE(
        expectRefusedAndOnToSignIn(QStringLiteral("unzip failed: the package does not match its SHA-256 digest")));
    // Nothing of it was unpacked.
    EXPECT_TRUE(QDir(updateFolder()).isEmpty()) << QDir(updateFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).join(',').toStdString();
    EXPECT_FALSE(updateRoadFiles().join(',').contains(QStringLiteral("NorvelPenwickSetup.exe")));
    // The app is as usable as after a start without an update.
    ASSERT_NO_FATAL_FAILURE(signIn());
}

// Archives whose second entry climbs out of the update folder into the run's folder: by parent
// steps (more than any folder is deep, so they would end at the root) and by an absolute name.
struct UpdateRoadEscape {
    const char* name;
    bool absolute;
};

void PrintTo(const UpdateRoadEscape& e, std::ostream* os) { *os << e.name; }

class UpdateRoadEscaping : public UpdateRoad, public ::testing::WithParamInterface<UpdateRoadEscape> {};

TEST_P(UpdateRoadEscaping, isRefusedAndNothingLandsOutsideTheUpdateFolder) {
    const QString target = root.filePath(QStringLiteral("escaped.txt"));
    const QString name = GetParam().absolute ? target : QStringLiteral("../").repeated(40) + target.mid(1);
    // The installer first, so that it lies unpacked when the bad entry comes; a last entry after it.
    offerPackage(updateRoadArchive({{"NorvelPenwickSetup.exe", installer}, {name.toStdString(), "escaped"}, {"after.txt", "after"}}));
    ASSERT_NO_FATAL_FAILURE(startWithUpdateFakes());
    ASSERT_NO_FATAL_FAILURE(expectRefusedAndOnToSignIn(QStringLiteral("unzip failed: entry outside the folder: ") + name));
    // The entries before the bad one stay until the next start; nothing after it was written,
    // and nothing anywhere outside the update folder.
    EXPECT_EQ(testutil::readAll(updateFolder() + QStringLiteral("/NorvelPenwickSetup.exe")), installer);
    EXPECT_FALSE(QFileInfo::exists(updateFolder() + QStringLiteral("/after.txt")));
    EXPECT_FALSE(QFileInfo::exists(target));
    for (const QString& f : updateRoadFiles()) EXPECT_NE(testutil::readAll(root.filePath(f)), "escaped") << f.toStdString();
}

INSTANTIATE_TEST_SUITE_P(UpdateRoad, UpdateRoadEscaping,
                         ::testing::Values(UpdateRoadEscape{"ParentSteps", false}, UpdateRoadEscape{"AbsoluteName", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
