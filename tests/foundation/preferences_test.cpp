/*
 * Tests the JSON-backed preference store: values keep their kind across a reopen, reading the
 * wrong kind throws, writes reach the disk by themselves, and a damaged file is set aside. The
 * tests open further Preferences objects on the same path to see what is really in the file.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/preferences.h"
#include "support/test_util.h"

TEST(Preferences, KeepsEveryKindAcrossReopen) {
    QTemporaryDir dir;
    const QString path = dir.filePath("p/prefs.json");
    {
        Preferences p(path);
        p.setString("s", "text é");
        p.setBool("b", true);
        // Larger than 32 bits can hold, so a narrowing conversion on the way to or from JSON would
        // show up.
        p.setInt("i", 1234567890123);
        p.setStringList("l", {"a", "b"});
        p.setString("empty", "");
        EXPECT_TRUE(p.flush());
    }
    Preferences p(path);
    EXPECT_EQ(p.getString("s"), QString("text é"));
    EXPECT_EQ(p.getBool("b"), true);
    EXPECT_EQ(p.getInt("i"), 1234567890123);
    EXPECT_EQ(p.getStringList("l"), QStringList({"a", "b"}));
    EXPECT_EQ(p.getString("empty"), QString(""));
    // An absent key gives no value at all, unlike the stored empty string above.
    EXPECT_FALSE(p.getString("missing").has_value());
    // The file may hold sign-in data, so neither group nor others may read it.
    EXPECT_EQ(QFile(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST(Preferences, ReadingAnotherKindIsAnError) {
    QTemporaryDir dir;
    Preferences p(dir.filePath("prefs.json"));
    p.setBool("flag", true);
    EXPECT_THROW(p.getString("flag"), PreferenceKindError);
    EXPECT_THROW(p.getInt("flag"), PreferenceKindError);
}

TEST(Preferences, WritesReachDiskWithoutExplicitFlush) {
    QTemporaryDir dir;
    const QString path = dir.filePath("prefs.json");
    Preferences p(path);
    p.setString("k", "v");
    // The write is deferred, so the event loop has to run before the file appears.
    ASSERT_TRUE(testutil::waitUntil([&] { return QFile::exists(path); }));
    Preferences again(path);
    EXPECT_EQ(again.getString("k"), QString("v"));
    p.remove("k");
    testutil::drainEvents();
    Preferences third(path);
    EXPECT_FALSE(third.containsKey("k"));
}

TEST(Preferences, CorruptFileStartsEmptyAndIsKeptAside) {
    QTemporaryDir dir;
    const QString path = dir.filePath("prefs.json");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{not json");
    // Closing flushes the broken text to disk before the store reads it.
    f.close();
    Preferences p(path);
    EXPECT_TRUE(p.keys().isEmpty());
    EXPECT_TRUE(QFile::exists(path + ".bad"));
}
