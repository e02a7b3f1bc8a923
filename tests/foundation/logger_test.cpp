/*
 * Tests the logger's line format, its one file per day, and what happens to entries written before
 * the folder is known. The fixture's clock reads the member now, so a test moves time just by
 * assigning to it, and then checks the files under log/ in the temporary folder.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "foundation/log/log.h"
#include "foundation/log/logger_manager.h"
#include "support/test_util.h"

namespace {
using testutil::linesOf;

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& m = LoggerManager::instance();
        m.setConsoleEnabled(false);
        m.setClock([this] { return now; });
        m.setCacheDir(dir.path());
    }
    void TearDown() override {
        auto& m = LoggerManager::instance();
        // The clock set in SetUp captures this fixture, so it must be replaced before the fixture
        // is destroyed.
        m.setClock(systemClock());
        m.setCacheDir(QString());
    }
    QTemporaryDir dir;
    QDateTime now{QDate(2024, 5, 1), QTime(23, 59, 59, 123)};
};
}  // namespace

TEST_F(LoggerTest, FacadeFormatsAndDailyFileNames) {
    // With one argument the text becomes the tag and a fixed message stands in for the body.
    Log::d("X");
    Log::d("tag", "hello");
    // Just past midnight, so the next entry must open a new file.
    now = QDateTime(QDate(2024, 5, 2), QTime(0, 0, 1, 5));
    Log::e("T", "bad");
    const auto may1 = linesOf(dir.path() + "/log/2024_5_1.log");
    ASSERT_EQ(may1.size(), 2);
    EXPECT_EQ(may1[0], "2024-05-01 23:59:59.123: TAG:X ||: log is empty");
    EXPECT_EQ(may1[1], "2024-05-01 23:59:59.123: TAG:tag ||: hello");
    const auto may2 = linesOf(dir.path() + "/log/2024_5_2.log");
    ASSERT_EQ(may2.size(), 1);
    // The time appears twice: the logger puts it before every entry, and Log::e adds its own
    // before the tag.
    EXPECT_EQ(may2[0], "2024-05-02 00:00:01.005: 2024-05-02 00:00:01.005 TAG:T ||: bad");
}

TEST_F(LoggerTest, EntriesBeforeTheFolderIsKnownAreKeptInOrder) {
    auto& m = LoggerManager::instance();
    // An empty folder means "not known yet". The two entries below are held back and written, in
    // order, once a folder is set, even one whose parents do not exist.
    m.setCacheDir(QString());
    m.info("first");
    m.error("second");
    QTemporaryDir other;
    m.setCacheDir(other.path() + "/deep/er");
    m.info("third");
    const auto lines = linesOf(other.path() + "/deep/er/log/2024_5_1.log");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(": first"));
    EXPECT_TRUE(lines[1].endsWith(": second"));
    EXPECT_TRUE(lines[2].endsWith(": third"));
}

TEST_F(LoggerTest, ReinitAppendsToTheSameDayFile) {
    auto& m = LoggerManager::instance();
    m.info("a");
    // Starting the logger again must append; truncating would leave only "b" in the file.
    m.initLogger();
    m.info("b");
    EXPECT_EQ(linesOf(dir.path() + "/log/2024_5_1.log").size(), 2);
}

TEST(LoggerTimeFormat, DayTextHasNoLeadingZeros) {
    EXPECT_EQ(LoggerManager::dayText(QDate(2024, 5, 1)), "2024_5_1");
    EXPECT_EQ(LoggerManager::dayText(QDate(2025, 12, 31)), "2025_12_31");
}
