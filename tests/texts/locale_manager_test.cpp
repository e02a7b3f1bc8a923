/*
 * Runs LocaleManager against real HTTP servers on loopback and checks which texts a lookup gives
 * before, during and after a download or a language switch. The fixture moves the process-wide
 * paths, preferences and logs into a temporary folder; tests that need a server store its root in
 * those preferences and reload HttpApi before the manager asks for anything. A download reports
 * through a callback, so the tests pump events until it has run and then compare texts, the saved
 * copy or the log. The last two tests carry the check on to widgets, where a switch must reach
 * labels, menus and buttons already translated once.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <QCoreApplication>
#include <QFile>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "devcloud.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/logger_manager.h"
#include "foundation/network/http_api.h"
#include "localization/locale_manager.h"
#include "localization/properties.h"
#include "localization/string_ext.h"
#include "support/test_util.h"

namespace {

// A translation server on a free loopback port; answers come from `handler`.
class TranslationServer {
public:
    // The handler runs on the server's thread, so whatever it captures by reference must outlive
    // this object. Once the constructor returns, the port is known and the loop is accepting
    // requests.
    explicit TranslationServer(std::function<void(const httplib::Request&, httplib::Response&)> handler) {
        _svr.Get(".*", [this, handler](const httplib::Request& req, httplib::Response& res) {
            ++requests;
            lastPath = req.path;
            handler(req, res);
        });
        // Binding happens before the thread starts, so `port` is set by the time a test builds an
        // address from it.
        port = _svr.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _svr.listen_after_bind(); });
        // stop() only works once the loop runs.
        while (!_svr.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop() makes listen_after_bind() return, which lets join() finish. Without the join,
    // destroying a running std::thread would end the process.
    ~TranslationServer() {
        _svr.stop();
        _thread.join();
    }
    QString root() const { return QString("http://127.0.0.1:%1").arg(port); }

    int port = 0;
    std::atomic<int> requests{0};
    // Written on the server's thread before the handler answers; read it only once the download
    // has reported its outcome.
    std::string lastPath;

private:
    httplib::Server _svr;
    std::thread _thread;
};

class LocaleManagerTest : public ::testing::Test {
protected:
    // The preferences are replaced before HttpApi::reload(), so the reload works from this test's
    // own file. The version set here turns up in the request path, as in /i18n/1.2.3/.
    void SetUp() override {
        auto& g = GlobalInstance::instance();
        saved = g.paths;
        g.paths = AppPaths::under(dir.path());
        g.setPreferences(std::make_unique<Preferences>(dir.filePath("prefs.json")));
        QCoreApplication::setApplicationVersion("1.2.3");
        LoggerManager::instance().setConsoleEnabled(false);
        LoggerManager::instance().setCacheDir(dir.filePath("logs"));
        HttpApi::reload();
    }
    // Runs while `dir` still exists, so the shared objects let go of the temporary folder before
    // it is deleted. The reload comes last, after this test's preferences with their server root
    // are gone.
    void TearDown() override {
        auto& g = GlobalInstance::instance();
        g.paths = saved;
        g.setPreferences(nullptr);
        LoggerManager::instance().setCacheDir(QString());
        LoggerManager::instance().setConsoleEnabled(true);
        HttpApi::reload();
    }
    // Store first, then reload: the reload has to find the new root in the preferences.
    void pointAt(const TranslationServer& s) {
        GlobalInstance::instance().preferences()->setString(HttpApi::kLocaleRootKey, s.root());
        HttpApi::reload();
    }
    // Flushes first, so that lines still held by the logger are in the file. If the file can't be
    // opened the result is empty, and a contains() check on it fails.
    QString logText() {
        LoggerManager::instance().flush();
        QFile f(LoggerManager::instance().currentFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Runs one download and waits for its outcome.
    bool download(LocaleManager& m) {
        // The optional tells "no answer yet" from "answered false", which a plain bool could not.
        // If the wait runs out, a failure is recorded and the download counts as unsuccessful.
        std::optional<bool> result;
        m.getLocaleFileFromSever([&](bool ok) { result = ok; });
        EXPECT_TRUE(testutil::waitUntil([&] { return result.has_value(); }));
        return result.value_or(false);
    }

    // googletest builds a new fixture for each test, so no saved copy or preference carries over
    // from one test to the next.
    QTemporaryDir dir;
    AppPaths saved;
};

const QString kExitText = "Are you sure you want to exit";

}  // namespace

TEST(LocaleManagerDecode, UnicodeEscapes) {
    const struct {
        QString in, out;
    } cases[] = {
        {"A\\u0041B", "AAB"},
        {"x\\u12", "x\\u12"},
        {"a\\u000Ab", "ab"},
        {"a\\u000A", "a"},
        {"a\\u000Ab\\u0041", "a\nbA"},
        {"", ""},
        {"plain text", "plain text"},
        {"line\nbreak", "linebreak"},
        {"C:\\users\\me", "C:\\users\\me"},
        {"\\uD83D\\uDE00", QString::fromUtf8("😀")},
        {"\\u00e9t\\u00E9", QString::fromUtf8("été")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(LocaleManager::decodeUnicodeTextToChar(c.in), c.out);
    }
}

// Without a stored language the manager settles on en-US. Until initLocale() has run, a lookup
// gives an empty text and not the caller's default "x".
TEST_F(LocaleManagerTest, LooksUpTheStoredLanguageWithDefaults) {
    LocaleManager m(false);
    EXPECT_EQ(m.newLocale(), Locale({"en", "US"}));
    EXPECT_EQ(m.getLocaleString("ARE_YOU_SURE_YOU_WANT_TO_EXIT", "x"), "");  // nothing loaded yet
    m.initLocale();
    for (const QString& path : LocaleManager::assetPaths()) {
        // Cuts the tag out of the file name: "assets/properties/panel_en-US.properties" becomes
        // "en-US.properties" after "panel_", then "en-US" before the dot.
        const Locale l = Locale::fromTag(path.section("panel_", 1).section('.', 0, 0));
        EXPECT_NE(m.translation(l), nullptr) << path.toStdString();
    }
    EXPECT_EQ(m.getLocaleString("ARE_YOU_SURE_YOU_WANT_TO_EXIT", "x"), kExitText);
    // An unknown key gives the caller's default if there is one; without a default it gives the
    // key inside a marker text.
    EXPECT_EQ(m.getLocaleString("NOT_A_KEY", "NOT_A_KEY"), "NOT_A_KEY");
    EXPECT_EQ(m.getLocaleString("NOT_A_KEY"), QString::fromUtf8("（NOT_A_KEY）无翻译"));

    // Only the language code is stored, and the manager adds the region itself: "de" becomes
    // de-CH. A second manager is built because this one has already settled on English.
    GlobalInstance::instance().preferences()->setString("local_selected_language_key", "de");
    LocaleManager de(false);
    de.initLocale();
    EXPECT_EQ(de.newLocale(), Locale({"de", "CH"}));
    EXPECT_NE(de.getLocaleString("ARE_YOU_SURE_YOU_WANT_TO_EXIT", "x"), kExitText);
}

TEST_F(LocaleManagerTest, DownloadReplacesTheTableAndKeepsACopy) {
    TranslationServer server([](const httplib::Request&, httplib::Response& res) {
        res.set_content("ARE_YOU_SURE_YOU_WANT_TO_EXIT=Really quit?\nNEW_KEY=caf\\u00e9\n", "text/plain");
    });
    pointAt(server);
    LocaleManager m(false);
    m.initLocale();
    EXPECT_TRUE(download(m));
    EXPECT_EQ(server.lastPath, "/i18n/1.2.3/panel_en-US.properties");
    EXPECT_EQ(m.getLocaleString("ARE_YOU_SURE_YOU_WANT_TO_EXIT", "x"), "Really quit?");
    EXPECT_EQ(m.getLocaleString("NEW_KEY", "x"), QString::fromUtf8("café"));
    QFile saved(dir.filePath("cache/Local/design_en-US.properties"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The copy is written from the parsed entries and not from the received bytes, so `KEY=value`
    // arrives on disk as `KEY = value`.
    EXPECT_EQ(saved.readAll(), QByteArray("ARE_YOU_SURE_YOU_WANT_TO_EXIT = Really quit?\nNEW_KEY = caf\\u00e9\n"));
    EXPECT_TRUE(logText().contains("getLocaleFileFromSever: save complete"));
}

// Offline runs point the download at the cloud stand-in (scripts/start-devcloud.sh writes its
// address into config.ini): it serves every language's file the app carries, whatever the version.
TEST_F(LocaleManagerTest, TheCloudStandInServesEveryLanguageTheAppCarries) {
    devcloud::Server cloud;
    ASSERT_GT(cloud.start(), 0);
    GlobalInstance::instance().preferences()->setString(HttpApi::kLocaleRootKey, QString::fromStdString(cloud.baseUrl()));
    HttpApi::reload();
    for (const QString& path : LocaleManager::assetPaths()) {
        SCOPED_TRACE(path.toStdString());
        const QString tag = path.section("panel_", 1).section('.', 0, 0);
        const Locale locale = Locale::fromTag(tag);
        // Storing the language code alone must lead back to the full locale, so this also shows
        // that no two carried files compete for the same code.
        GlobalInstance::instance().preferences()->setString(LanguageUtils::kLanguageKey, locale.languageCode);
        LocaleManager m(false);
        ASSERT_EQ(m.newLocale(), locale);
        m.initLocale();
        // The file served is the one carried: it replaces nothing.
        EXPECT_FALSE(download(m));
        // The false above does not mean a failed request: the file came with status 200 and was
        // saved, but it brought no change to the texts.
        EXPECT_TRUE(QFile::exists(LocaleManager::savedCopyPath(locale)));
        // The tag is part of the path, so exactly one request per language is expected although
        // the same server serves the whole loop.
        const auto asked = cloud.requestsTo("/i18n/1.2.3/panel_" + tag.toStdString() + ".properties");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].status, 200);
        const std::unique_ptr<Properties> carried = Properties::fromString(LocaleManager::loadAssetString(path));
        const Properties* inUse = m.translation(locale);
        ASSERT_NE(inUse, nullptr);
        // Compares the order of the keys as well as the keys themselves.
        EXPECT_EQ(inUse->keys(), carried->keys());
        for (const QString& key : carried->keys()) EXPECT_EQ(inUse->get(key), carried->get(key)) << key.toStdString();
    }
}

// Each reply has its own reason to be refused, and after each one both the texts in use and the
// file on disk must be unchanged.
TEST_F(LocaleManagerTest, BadDownloadsKeepTheCurrentTextsAndTheSavedFile) {
    struct Case {
        const char* name;
        int status;
        std::string body;
    };
    // The 404 body is a well-formed entry, so only the status can rule it out. The HTML body has
    // status 200 but no "=", so it yields no entry. The bytes ff and fe never occur in UTF-8.
    const Case cases[] = {
        {"not found", 404, "ARE_YOU_SURE_YOU_WANT_TO_EXIT=404 page"},
        {"server error", 500, ""},
        {"empty body", 200, ""},
        {"no entries", 200, "<html><body>Gateway</body></html>"},
        {"not UTF-8", 200, "ARE_YOU_SURE_YOU_WANT_TO_EXIT=\xff\xfe"},
        {"other 2xx", 204, ""},
    };
    // The handler reads this pointer on the server's thread. It is set before each download and
    // stays put until that download has reported, and no request arrives while it is still null.
    const Case* current = nullptr;
    TranslationServer server([&](const httplib::Request&, httplib::Response& res) {
        res.status = current->status;
        res.set_content(current->body, "text/plain");
    });
    pointAt(server);
    // A good copy from an earlier run stays as it is.
    QDir().mkpath(dir.filePath("cache/Local"));
    // This copy holds only the key A. Finding the English exit text after initLocale() therefore
    // also shows that the bundled table was not replaced by this file.
    QFile good(dir.filePath("cache/Local/design_en-US.properties"));
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write("A = good\n");
    good.close();

    LocaleManager m(false);
    m.initLocale();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        current = &c;
        EXPECT_FALSE(download(m));
        EXPECT_EQ(m.getLocaleString("ARE_YOU_SURE_YOU_WANT_TO_EXIT", "x"), kExitText);
        // Opened and closed again in each round: a QFile that is still open refuses a second
        // open(), and the new read sees what the last download left on disk.
        ASSERT_TRUE(good.open(QIODevice::ReadOnly));
        EXPECT_EQ(good.readAll(), QByteArray("A = good\n"));
        good.close();
    }
    // The failure is logged with the full address: the server's root, the version and the language
    // tag.
    EXPECT_TRUE(logText().contains(QString::fromUtf8("获取远程翻译文件失败") + server.root() +
                                   "/i18n/1.2.3/panel_en-US.properties"));
}

TEST_F(LocaleManagerTest, ATimedOutDownloadKeepsTheCurrentTexts) {
    // The server answers only when the test lets it, so the download can only end by its own deadline.
    std::mutex mutex;
    // The mutex, the condition and the flags are declared before the server, so they are destroyed
    // after its destructor has joined the thread that uses them.
    std::condition_variable released;
    bool release = false, answered = false;
    TranslationServer server([&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(mutex);
        // The predicate covers a wake-up without cause and also a release that came before the
        // handler began to wait.
        released.wait(lock, [&] { return release; });
        answered = true;
        res.set_content("ARE_YOU_SURE_YOU_WANT_TO_EXIT=late\n", "text/plain");
    });
    pointAt(server);
    LocaleManager m(false);
    m.initLocale();
    m.setDownloadTimeoutMs(300);
    EXPECT_FALSE(download(m));
    {
        std::lock_guard lock(mutex);
        // These are EXPECT and not ASSERT checks on purpose of control flow: an early return would
        // skip the release, and the server's destructor would then wait for a handler that never
        // ends.
        EXPECT_FALSE(answered) << "the download ended before the server answered";
        release = true;
    }
    released.notify_all();
    EXPECT_EQ(m.getLocaleString("ARE_YOU_SURE_YOU_WANT_TO_EXIT", "x"), kExitText);
}

// Starting and destroying a server yields a port that was free a moment ago and has no listener
// now, so the request fails without any reply.
TEST_F(LocaleManagerTest, NoServerKeepsTheCurrentTexts) {
    int port = 0;
    {
        TranslationServer gone([](const httplib::Request&, httplib::Response&) {});
        port = gone.port;
    }
    GlobalInstance::instance().preferences()->setString(HttpApi::kLocaleRootKey,
                                                        QString("http://127.0.0.1:%1").arg(port));
    HttpApi::reload();
    LocaleManager m(false);
    m.initLocale();
    EXPECT_FALSE(download(m));
    EXPECT_EQ(m.getLocaleString("ARE_YOU_SURE_YOU_WANT_TO_EXIT", "x"), kExitText);
}

namespace {
// A small screen that shows translated texts and translates itself again on a language change.
class TranslatedPanel : public QWidget {
public:
    TranslatedPanel() {
        auto* lay = new QVBoxLayout(this);
        // The layout belongs to the panel and makes it the parent of both labels, so they are
        // deleted with it.
        lay->addWidget(_title = new QLabel);
        lay->addWidget(_missing = new QLabel);
        // The handler captures `this`, so the subscription is kept as a member and not as a local
        // that ends with the constructor.
        _sub = eventBus().on<LocaleChangeEvent>([this](const auto&) { retranslate(); });
        retranslate();
    }
    // Runs once from the constructor and again on each LocaleChangeEvent, reading the texts anew
    // each time.
    void retranslate() {
        _title->setText(StringExt::localString("ARE_YOU_SURE_YOU_WANT_TO_EXIT"));
        _missing->setText(StringExt::localString("A_KEY_NOBODY_TRANSLATED"));
    }
    QLabel* _title;
    QLabel* _missing;
    EventSubscription _sub;
};
}  // namespace

TEST_F(LocaleManagerTest, SwitchingTheLanguageRetranslatesAVisibleScreen) {
    TranslationServer server([](const httplib::Request& req, httplib::Response& res) {
        // Only French has a file here. German gets a 404 and has to show its bundled text, so the
        // two switches cover both sources.
        if (req.path.find("panel_fr-BE") != std::string::npos)
            res.set_content("ARE_YOU_SURE_YOU_WANT_TO_EXIT=Vraiment quitter ?\n", "text/plain");
        else
            res.status = 404;
    });
    pointAt(server);
    // The panel looks its texts up through StringExt, which asks the process's manager; a manager
    // local to the test would not change what the panel shows.
    LocaleManager& m = LocaleManager::instance();
    m.updateLocale({"en", "US"});  // the process's manager may have started with another language
    ASSERT_TRUE(testutil::waitUntil([&] { return m.newLocale() == Locale({"en", "US"}); }));
    // Delivers events left over from the switch to English before the panel exists, so they can't
    // retranslate it later.
    testutil::drainEvents();

    TranslatedPanel panel;
    panel.resize(400, 80);
    panel.show();
    EXPECT_EQ(panel._title->text(), kExitText);
    EXPECT_EQ(panel._missing->text(), "A_KEY_NOBODY_TRANSLATED");
    const QImage before = panel.grab().toImage();

    bool done = false;
    m.updateLocale({"de", "CH"}, [&] { done = true; });
    ASSERT_TRUE(testutil::waitUntil([&] { return done; }));
    // The callback can come before the change event has reached the panel; draining lets
    // retranslate() run before the label is read.
    testutil::drainEvents();
    ASSERT_NE(m.translation({"de", "CH"}), nullptr);
    const QString german = m.translation({"de", "CH"})->get("ARE_YOU_SURE_YOU_WANT_TO_EXIT").value_or("");
    EXPECT_EQ(panel._title->text(), german);  // the 404 kept the German asset table
    // Guards the comparison above: if both languages had the same text, an unchanged label would
    // pass.
    EXPECT_NE(german, kExitText);
    EXPECT_EQ(panel._missing->text(), "A_KEY_NOBODY_TRANSLATED");
    const QImage after = panel.grab().toImage();
    EXPECT_NE(before, after);  // the pixels changed, not just the label's text

    done = false;
    m.updateLocale({"fr", "BE"}, [&] { done = true; });
    ASSERT_TRUE(testutil::waitUntil([&] { return done; }));
    testutil::drainEvents();
    EXPECT_EQ(panel._title->text(), "Vraiment quitter ?");  // the downloaded file

    // The manager outlives this test, so it is put back to English for those that follow. Waiting
    // on the label keeps the panel and the server alive until the switch has come through.
    m.updateLocale({"en", "US"});
    ASSERT_TRUE(testutil::waitUntil([&] { return panel._title->text() == kExitText; }));
}

// Qt's own texts: a text field's context menu and a standard button, read back as the user sees
// them, in the stored language from the start and in each language switched to.
TEST_F(LocaleManagerTest, QtsOwnTextsFollowTheStoredLanguageAndEverySwitch) {
    TranslationServer server([](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    pointAt(server);
    // Builds a new field on each call, so the menu is made with the translations in force at that
    // moment. The caller owns the menu that createStandardContextMenu() returns, hence the
    // unique_ptr.
    auto contextMenu = [] {
        QLineEdit field;
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QStringList texts;
        // Qt puts the shortcut after a tab in the action's text; the part before it is kept, with
        // the "&" that marks the access key.
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) texts << a->text().section(u'\t', 0, 0);
        return texts;
    };
    auto cancelText = [] {
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Cancel)->text();
    };

    // Stored before the manager is built: with `true`, the constructor alone must bring Qt's texts
    // into this language, as no initLocale() follows.
    GlobalInstance::instance().preferences()->setString(LanguageUtils::kLanguageKey, QStringLiteral("de"));
    LocaleManager m(true);
    EXPECT_TRUE(contextMenu().contains(QStringLiteral("&Kopieren"))) << contextMenu().join(", ").toStdString();
    EXPECT_TRUE(contextMenu().contains(QStringLiteral("Alles ausw\u00e4hlen")));
    EXPECT_EQ(cancelText(), QStringLiteral("Abbrechen"));

    struct Row {
        Locale locale;
        QString copy;
        QString cancel;
    };
    // English comes last to show that Qt's own source texts return after other translations were
    // in use.
    const Row rows[] = {
        {{"fr", "BE"}, QStringLiteral("Cop&ier"), QStringLiteral("Annuler")},
        {{"ja", "JP"}, QStringLiteral("\u30b3\u30d4\u30fc(&C)"), QStringLiteral("\u30ad\u30e3\u30f3\u30bb\u30eb")},
        {{"en", "US"}, QStringLiteral("&Copy"), QStringLiteral("Cancel")},
    };
    for (const Row& row : rows) {
        // No callback is awaited and no events are drained, so Qt's texts must have changed by the
        // time updateLocale() returns, whatever becomes of the download.
        m.updateLocale(row.locale);
        EXPECT_TRUE(contextMenu().contains(row.copy)) << row.locale.tag().toStdString() << ": "
                                                     << contextMenu().join(", ").toStdString();
        EXPECT_EQ(cancelText(), row.cancel) << row.locale.tag().toStdString();
    }
}
