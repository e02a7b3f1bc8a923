/*
 * Checks that Qt warnings and exceptions escaping a callback end up in the day's log file. The
 * fixture points the shared logger at a temporary folder and freezes its clock at 2024-05-01
 * 08:00, so the tests can read the file back through lines() and compare whole entries, timestamp
 * included.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "foundation/log/logger_manager.h"
#include "route/error_hooks.h"

namespace {
class ErrorHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& log = LoggerManager::instance();
        log.setConsoleEnabled(false);
        log.setClock([] { return QDateTime(QDate(2024, 5, 1), QTime(8, 0)); });
        log.setCacheDir(dir.path());
    }
    void TearDown() override {
        // Null restores Qt's default handler; otherwise the one installed by a test would stay
        // active in later tests.
        qInstallMessageHandler(nullptr);
        auto& log = LoggerManager::instance();
        log.setClock(systemClock());
        log.setCacheDir(QString());
    }
    QStringList lines() {
        QFile f(dir.path() + "/log/2024_5_1.log");
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList out = QString::fromUtf8(f.readAll()).split('\n');
        // A line feed at the end of the file gives split an empty last item, which would spoil the
        // entry counts.
        out.removeAll(QString());
        return out;
    }
    QTemporaryDir dir;
};
}  // namespace

TEST_F(ErrorHooksTest, FrameworkWarningsAreLoggedAtErrorLevel) {
    ErrorHooks::install();
    qWarning("layout went wrong");
    qDebug("chatter");
    const QStringList l = lines();
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0], "2024-05-01 08:00:00.000: layout went wrong");
}

TEST_F(ErrorHooksTest, UncaughtExceptionBecomesTwoErrorEntriesAndIsHandled) {
    bool ranAfter = false;
    const bool result = ErrorHooks::guarded([]() -> bool { throw std::runtime_error("bad callback"); },
                                            [] { return QStringLiteral("SomeController (timer)"); });
    ranAfter = true;
    EXPECT_FALSE(result);
    EXPECT_TRUE(ranAfter);
    const QStringList l = lines();
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0], "2024-05-01 08:00:00.000: bad callback");
    EXPECT_EQ(l[1], "2024-05-01 08:00:00.000: at SomeController (timer)");
    // A null description is accepted when nothing throws, and success writes nothing, so the count
    // stays at 2.
    EXPECT_TRUE(ErrorHooks::guarded([] { return true; }, nullptr));
    EXPECT_EQ(lines().size(), 2);
}
