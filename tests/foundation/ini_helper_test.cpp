/*
 * Tests how config.ini is parsed and copied into the preference store. IniHelperTest swaps the
 * global paths and store for ones under a temporary folder and freezes the logger's clock, so a
 * test writes the file, calls syncIniToSp() and then reads both the store and the log of
 * 2024-05-01. The rules covered are which lines count, that keys already in the store win, that
 * secrets are masked in the log only, and what happens when the file is absent or unreadable.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "foundation/config/global_instance.h"
#include "foundation/config/ini_helper.h"
#include "foundation/log/logger_manager.h"
#include "support/test_util.h"

namespace {
using testutil::linesOf;

// A fresh store and log under a temporary root; config.ini goes into the "executable folder".
class IniHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& g = GlobalInstance::instance();
        // The paths are global, so the old ones are put back in TearDown. They must be replaced
        // before the store is created, because its file name is taken from them.
        saved = g.paths;
        g.paths = AppPaths::under(dir.path());
        g.setPreferences(std::make_unique<Preferences>(g.paths.preferencesFile()));
        auto& log = LoggerManager::instance();
        log.setConsoleEnabled(false);
        log.setClock([] { return QDateTime(QDate(2024, 5, 1), QTime(10, 0)); });
        log.setCacheDir(g.paths.cacheDir);
    }
    void TearDown() override {
        auto& g = GlobalInstance::instance();
        g.setPreferences(nullptr);
        g.paths = saved;
        auto& log = LoggerManager::instance();
        log.setClock(systemClock());
        log.setCacheDir(QString());
    }
    void writeIni(const QByteArray& bytes) {
        QDir().mkpath(GlobalInstance::instance().paths.executableDir);
        QFile f(GlobalInstance::instance().paths.executableDir + "/config.ini");
        // On failure ASSERT_TRUE leaves this helper only, and the calling test carries on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The bytes are flushed when f is closed at the end of the function, so the sync that
        // follows sees the whole file.
        f.write(bytes);
    }
    Preferences& prefs() { return *GlobalInstance::instance().preferences(); }
    QStringList log() { return linesOf(GlobalInstance::instance().paths.cacheDir + "/log/2024_5_1.log"); }

    QTemporaryDir dir;
    AppPaths saved;
};
}  // namespace

TEST_F(IniHelperTest, FiveLineExampleStoresOnlyWellFormedLines) {
    writeIni("a = 1\nb=2=3\n[section]\nc=\na=9\n");
    IniHelper::syncIniToSp();
    // The line "a = 1" is trimmed and accepted, "b=2=3" has two equals signs and "[section]" has
    // none, so both are skipped, and "c=" stores an empty value. Repeats are merged before
    // anything is stored; otherwise the first a would count as an existing key and 9 would be
    // refused.
    EXPECT_EQ(prefs().getString("a"), QString("9"));
    EXPECT_EQ(prefs().getString("c"), QString(""));
    EXPECT_EQ(prefs().keys(), QStringList({"a", "c"}));
}

TEST(IniHelperParse, LineRules) {
    struct Case {
        const char* name;
        QString text;
        IniHelper::Entries want;
    };
    // These cases call the parser directly, without store or files. A repeated key keeps its first
    // place but takes its last value: a=1, b=2, a=3 gives a=3, b=2. There is no comment syntax, so
    // "#k=v" yields the key "#k", and an empty key is allowed.
    const std::vector<Case> cases = {
        {"empty text", "", {}},
        {"last line without terminator", "k=v", {{"k", "v"}}},
        {"CRLF same as LF", "x=1\r\ny=2\r\n", {{"x", "1"}, {"y", "2"}}},
        {"lone CR ends a line", "x=1\ry=2", {{"x", "1"}, {"y", "2"}}},
        {"BOM is trimmed from the first key", QString(QChar(0xFEFF)) + "lang=de-CH\n", {{"lang", "de-CH"}}},
        {"duplicate keeps first position, last value", "a=1\nb=2\na=3", {{"a", "3"}, {"b", "2"}}},
        {"comment characters are part of the key", "#k=v\n;j=w", {{"#k", "v"}, {";j", "w"}}},
        {"empty key", "=v", {{"", "v"}}},
        {"two equals ignored, no equals ignored", "a=b=c\nplain\n[s]", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IniHelper::_parseIniContent(c.text), c.want) << c.name;
    }
}

TEST_F(IniHelperTest, BomAndCrlfFileGivesCleanKeys) {
    // A hex escape swallows every hex digit that follows it. It ends after BF only because "l" is
    // not one; a key starting with a to f would need a split literal here.
    writeIni("\xEF\xBB\xBFlocal_selected_language_key = de-CH\r\nrecent_colors=ff0000\r\n");
    IniHelper::syncIniToSp();
    EXPECT_EQ(prefs().getString("local_selected_language_key"), QString("de-CH"));
    EXPECT_EQ(prefs().getString("recent_colors"), QString("ff0000"));
}

TEST_F(IniHelperTest, ExistingKeysAreKeptEvenWhenEmpty) {
    // An empty value still counts as present, so the file must not replace it.
    prefs().setString("local_selected_language_key", "");
    prefs().setString("other", "mine");
    writeIni("local_selected_language_key=fr-BE\nother=theirs\nnew=1\n");
    IniHelper::syncIniToSp();
    EXPECT_EQ(prefs().getString("local_selected_language_key"), QString(""));
    EXPECT_EQ(prefs().getString("other"), QString("mine"));
    EXPECT_EQ(prefs().getString("new"), QString("1"));
}

TEST_F(IniHelperTest, NonTextExistingKeyStopsTheSync) {
    // A bool under a key that the file also sets: reading it as text is an error, and that ends
    // the sync. Entries before it stay stored, later ones are not reached, and the error is the
    // last thing logged, without the success message.
    prefs().setBool("local_beginner_guide_key2", true);
    writeIni("first=1\nlocal_beginner_guide_key2=false\nafter=2\n");
    IniHelper::syncIniToSp();
    EXPECT_EQ(prefs().getString("first"), QString("1"));
    EXPECT_EQ(prefs().getBool("local_beginner_guide_key2"), true);
    EXPECT_FALSE(prefs().containsKey("after"));
    const QStringList lines = log();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().contains("TAG:IniHelper ||: Error syncing INI content to Shared Preferences: "))
        << lines.last().toStdString();
    EXPECT_FALSE(lines.join('\n').contains("INI content synced to Shared Preferences"));
}

TEST_F(IniHelperTest, LogLinesAndSecretMasking) {
    writeIni("user_token=abc123\nlogin-password=hunter2\napi_secret=s3\nlang=en-US\n");
    IniHelper::syncIniToSp();
    const QStringList lines = log();
    const QString all = lines.join('\n');
    EXPECT_FALSE(all.contains("abc123"));
    EXPECT_FALSE(all.contains("hunter2"));
    // The value is too short to search for anywhere in the text, so only line ends are checked:
    // before a line feed, or at the very end for the last line.
    EXPECT_FALSE(all.contains("s3\n") || all.endsWith("s3"));
    EXPECT_TRUE(all.contains("TAG:IniHelper ||: INI content sync to Shared Preferences, key is user_token,value is ******"));
    EXPECT_TRUE(all.contains("TAG:IniHelper ||: INI content sync to Shared Preferences, key is login-password,value is ******"));
    // A key that does not look secret is logged with its value, so masking depends on the key.
    EXPECT_TRUE(all.contains("TAG:IniHelper ||: INI content sync to Shared Preferences, key is lang,value is en-US"));
    EXPECT_TRUE(lines.last().endsWith("TAG:IniHelper ||: INI content synced to Shared Preferences"));
    // The values themselves are stored unchanged.
    EXPECT_EQ(prefs().getString("user_token"), QString("abc123"));
    EXPECT_EQ(prefs().getString("login-password"), QString("hunter2"));
}

TEST_F(IniHelperTest, MissingAndInvalidFiles) {
    // No file has been written yet. That is logged but is not a failure: the sync still ends with
    // its success message and stores nothing.
    IniHelper::syncIniToSp();
    EXPECT_TRUE(prefs().keys().isEmpty());
    EXPECT_TRUE(log().join('\n').contains("TAG:IniHelper ||: Config file not found"));
    EXPECT_TRUE(log().last().endsWith("INI content synced to Shared Preferences"));

    // The bytes ff and fe cannot occur in valid UTF-8, so the file is refused and k is not stored.
    // The space after fe matters, since "b" would otherwise be read as part of the escape.
    writeIni("k=\xff\xfe bad\n");
    IniHelper::syncIniToSp();
    EXPECT_FALSE(prefs().containsKey("k"));
    EXPECT_TRUE(log().join('\n').contains("TAG:IniHelper ||: Error reading config file: "));
}
