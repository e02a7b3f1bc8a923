// The remembered password in a real secret service: a private session bus and a gnome-keyring on
// it, started and stopped by the tests themselves.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <sys/prctl.h>

#include "cloud_fixture.h"
#include "foundation/log/logger_manager.h"
#include "foundation/manager/libsecret_store.h"
#include "foundation/utils/aes_cipher.h"

namespace {

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<QByteArray>& value)
        : _name(name), _had(qEnvironmentVariableIsSet(name)), _old(qgetenv(name)) {
        if (value) qputenv(name, *value);
        else qunsetenv(name);
    }
    ~ScopedEnv() {
        if (_had) qputenv(_name, _old);
        else qunsetenv(_name);
    }

private:
    const char* _name;
    bool _had;
    QByteArray _old;
};

// The log in a folder of its own for one scope: every failed call to a bus leaves a line in it.
class ScopedLog {
public:
    ScopedLog() { LoggerManager::instance().setCacheDir(_dir.path()); }
    ~ScopedLog() { LoggerManager::instance().setCacheDir(QString()); }
    QString text() const {
        LoggerManager::instance().flush();
        QFile f(LoggerManager::instance().currentFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QTemporaryDir _dir;
};

// The daemons end with this process even when it is killed before it can stop them.
void endWithParent(QProcess& p) {
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

void stopProcess(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

// A session bus of our own that starts nothing on demand, with a gnome-keyring secret service
// (empty password, unlocked) when asked. Points this process at the bus while it runs.
class PrivateSecretService {
public:
    ~PrivateSecretService() { stop(); }

    // Empty on success, else why it could not start.
    QString start(bool withKeyring) {
        if (!_dir.isValid()) return QStringLiteral("no temporary folder");
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) return QStringLiteral("dbus-daemon is not installed (Debian package dbus)");
        const QString config = _dir.filePath(QStringLiteral("bus.conf"));
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write the bus configuration");
        f.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                               "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>\n"
                               "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                    .arg(_dir.path())
                    .toUtf8());
        f.close();
        endWithParent(_bus);
        _bus.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                            QStringLiteral("--print-address=1")});
        if (!_bus.waitForStarted(3000)) return QStringLiteral("dbus-daemon does not start");
        QElapsedTimer t;
        t.start();
        while (!_bus.canReadLine() && t.elapsed() < 30000 && _bus.state() == QProcess::Running)
            _bus.waitForReadyRead(200);
        if (!_bus.canReadLine()) return QStringLiteral("dbus-daemon gives no address");
        address = QString::fromUtf8(_bus.readLine()).trimmed();
        _env = std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        if (!withKeyring) return {};

        const QString keyring = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (keyring.isEmpty()) return QStringLiteral("gnome-keyring-daemon is not installed (Debian package gnome-keyring)");
        // Its keyring files and sockets stay in the temporary folder; no display, so no prompt.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        env.insert(QStringLiteral("HOME"), _dir.path());
        for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString path = _dir.filePath(QString::fromLatin1(var).toLower());
            QDir().mkpath(path);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            env.insert(QString::fromLatin1(var), path);
        }
        _keyring.setProcessEnvironment(env);
        _keyring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endWithParent(_keyring);
        _keyring.start(keyring, {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                 QStringLiteral("--components=secrets")});
        if (!_keyring.waitForStarted(3000)) return QStringLiteral("gnome-keyring-daemon does not start");
        // A password on stdin creates the login keyring, unlocked; it becomes the default collection.
        _keyring.write("penwick-test");
        _keyring.waitForBytesWritten(3000);  // no event loop runs here to write it later
        _keyring.closeWriteChannel();
        t.restart();
        while (t.elapsed() < 30000 && _keyring.state() == QProcess::Running) {
            if (LibsecretStore().available()) return {};
            QThread::msleep(100);
        }
        return QStringLiteral("gnome-keyring-daemon does not offer a secret service");
    }

    void stop() {
        stopProcess(_keyring);
        stopProcess(_bus);
        _env.reset();
    }

    QString address;

private:
    QTemporaryDir _dir;
    QProcess _bus, _keyring;
    std::unique_ptr<ScopedEnv> _env;
};

}  // namespace

TEST(LibsecretStoreTest, WithoutASessionBusNothingIsKeptAndNothingWaits) {
    QTemporaryDir runtime;  // no "bus" socket inside
    ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    ScopedEnv dir("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    ScopedLog log;
    LibsecretStore store;
    EXPECT_FALSE(store.available());
    EXPECT_FALSE(store.store(QStringLiteral("login-password"), QStringLiteral("x")));
    EXPECT_EQ(store.read(QStringLiteral("login-password")), std::nullopt);
    store.remove(QStringLiteral("login-password"));
    auto fallback = SecretStore::platformDefault();
    EXPECT_NE(dynamic_cast<NoSecretStore*>(fallback.get()), nullptr);
    // Nothing waits because nothing was asked of a bus: a call that failed would have left a line.
    EXPECT_FALSE(log.text().contains(QStringLiteral("LibsecretStore"))) << log.text().toStdString();
}

TEST(LibsecretStoreTest, ABusWithoutASecretServiceIsUnavailable) {
    PrivateSecretService bus;
    const QString why = bus.start(false);
    if (!why.isEmpty()) GTEST_SKIP() << "no private session bus: " << why.toStdString();
    ScopedLog log;
    // A probe deadline far beyond any wait: the answer must come from the bus itself.
    EXPECT_FALSE(LibsecretStore(10 * 60 * 1000).available());
    const QString text = log.text();
    EXPECT_TRUE(text.contains(QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("cancel"), Qt::CaseInsensitive)) << "not the deadline: " << text.toStdString();
    EXPECT_NE(dynamic_cast<NoSecretStore*>(SecretStore::platformDefault().get()), nullptr);
}

class LibsecretServiceTest : public CloudTest {
protected:
    static void SetUpTestSuite() {
        service = new PrivateSecretService();
        whyNot = service->start(true);
    }
    static void TearDownTestSuite() {
        delete service;
        service = nullptr;
    }
    void SetUp() override {
        if (!whyNot.isEmpty()) GTEST_SKIP() << "no secret service could be started: " << whyNot.toStdString();
        CloudTest::SetUp();
    }
    void TearDown() override {
        if (whyNot.isEmpty()) CloudTest::TearDown();
    }

    static PrivateSecretService* service;
    static QString whyNot;
};
PrivateSecretService* LibsecretServiceTest::service = nullptr;
QString LibsecretServiceTest::whyNot;

TEST_F(LibsecretServiceTest, StoresReadsReplacesAndRemovesASecret) {
    const QString key = QStringLiteral("login-password");
    LibsecretStore store;
    ASSERT_TRUE(store.available());
    EXPECT_EQ(store.read(key), std::nullopt);
    ASSERT_TRUE(store.store(key, QStringLiteral("3kOXh4S/ewtsPpDJmIS+xg==")));
    EXPECT_EQ(store.read(key), QStringLiteral("3kOXh4S/ewtsPpDJmIS+xg=="));
    ASSERT_TRUE(store.store(key, QStringLiteral("P3Yflhr9aInsHbRsmE/iVQ==")));
    // Kept by the service, not by the object: a new store sees the replacement.
    EXPECT_EQ(LibsecretStore().read(key), QStringLiteral("P3Yflhr9aInsHbRsmE/iVQ=="));
    EXPECT_EQ(store.read(QStringLiteral("other-key")), std::nullopt);
    store.remove(key);
    EXPECT_EQ(store.read(key), std::nullopt);
    store.remove(key);  // removing what is not there is harmless
}

TEST_F(LibsecretServiceTest, TheFactoryChoosesTheSecretService) {
    EXPECT_NE(dynamic_cast<LibsecretStore*>(SecretStore::platformDefault().get()), nullptr);
}

TEST_F(LibsecretServiceTest, RememberedSignInKeepsThePasswordInTheServiceOnly) {
    auto store = std::make_shared<LibsecretStore>();
    auto& account = UserInfoManager::instance();
    account.setSecretStore(store);
    const QString plain = QString::fromLatin1(devcloud::Server::kDemoPassword);
    const QString cipher = AesCipher::encryptAES(plain);

    ASSERT_TRUE(signInDemo(QStringLiteral("1")).ok);
    EXPECT_EQ(store->read(QStringLiteral("login-password")), cipher);
    EXPECT_EQ(account.storedPassword(), cipher);
    ASSERT_TRUE(prefs().flush());
    QFile file(_dir.filePath(QStringLiteral("prefs.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_TRUE(saved.contains("user_token"));  // the file was written
    for (const QString& form : {plain, cipher, AesCipher::encodeURIComponent(cipher)})
        EXPECT_FALSE(saved.contains(form.toUtf8())) << form.toStdString();

    ASSERT_TRUE(signInDemo(QStringLiteral("0")).ok);
    EXPECT_EQ(store->read(QStringLiteral("login-password")), std::nullopt);
    EXPECT_EQ(account.storedPassword(), QString());
}
