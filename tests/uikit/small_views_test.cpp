// The page dots, the avatar and the main window's tab body.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "devcloud.h"
#include "foundation/log/logger_manager.h"
#include "platform/hardware_keyboard.h"
#include "support/test_util.h"
#include "widgets/avatar/user_avatar.h"
#include "widgets/pagination/pel_swiper_pagination_builder.h"
#include "widgets/tab_bar_view/extract_tab_bar_view.h"

namespace {

// Log lines of one tag written during a test, message part only.
class TagLogCapture {
public:
    // Both settings act on the one shared logger instance, so create the capture before the code
    // whose lines it should see. The dir member is already built when this body runs, although it
    // is declared last.
    TagLogCapture() {
        LoggerManager::instance().setConsoleEnabled(false);
        LoggerManager::instance().setCacheDir(dir.path());
    }
    QStringList messagesOf(const QString& tag) {
        // The lines are read back from the file on disk, not from the logger, so the flush has to
        // come first.
        LoggerManager::instance().flush();
        QStringList out;
        const QString marker = QStringLiteral("TAG:") + tag + QStringLiteral(" ||: ");
        for (const QString& line : testutil::linesOf(LoggerManager::instance().currentFile())) {
            // The marker includes the separator after the tag, so a tag that merely starts with
            // the wanted one does not match. For tag X, a line ending in "TAG:X ||: hello" yields
            // "hello"; lines without the marker are skipped.
            const qsizetype at = line.indexOf(marker);
            if (at >= 0) out << line.mid(at + marker.size());
        }
        return out;
    }
    // QTemporaryDir removes its directory when destroyed, so messages must be read while the
    // capture is alive.
    QTemporaryDir dir;
};

// The picture is encoded in memory: the buffer writes straight into bytes and must be open before
// save() can use it. PNG is lossless, so the tests can compare the decoded colour exactly.
QByteArray solidPng(QColor color) {
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// The colour in the middle of what the avatar draws.
QColor avatarMiddle(UserAvatar& a) { return a.grab().toImage().pixelColor(a.width() / 2, a.height() / 2); }

}  // namespace

TEST(PaginationTest, CurrentPageIsAWidePillAmongRoundDots) {
    TagLogCapture log;
    PelSwiperPaginationBuilder dots;
    dots.resize(300, 40);
    dots.build(5, 2);
    // The current page's pill is three dots wide. With gaps of 8 throughout, the row is 4 * 8 + 24
    // + 4 * 8 = 88 wide, so centred in 300 it runs from 106 to 194.
    EXPECT_EQ(dots.dotRect(2).size(), QSizeF(24, 8));
    for (int i : {0, 1, 3, 4}) EXPECT_EQ(dots.dotRect(i).size(), QSizeF(8, 8));
    EXPECT_DOUBLE_EQ(dots.dotRect(1).left() - dots.dotRect(0).right(), 8);  // 4 on each side
    // Centred on the bottom edge.
    EXPECT_DOUBLE_EQ(dots.dotRect(0).left() - 4 - 15, 300 - 15 - (dots.dotRect(4).right() + 4));
    EXPECT_DOUBLE_EQ(dots.dotRect(0).bottom(), 40);
    // The colours are sampled at the centres of the dots, away from their smoothed edges, which is
    // why they can be compared exactly.
    const QImage img = dots.grab().toImage();
    const QPointF active = dots.dotRect(2).center();
    const QPointF other = dots.dotRect(3).center();
    EXPECT_EQ(img.pixelColor(active.toPoint()).rgb(), QColor::fromRgba(0xFF41D9DC).rgb());
    EXPECT_EQ(img.pixelColor(other.toPoint()).rgb(), QColor::fromRgba(0xFFE5E6EB).rgb());
    // Five pages must log nothing; the next test covers the count that does log.
    EXPECT_TRUE(log.messagesOf(QStringLiteral("Instance of 'PelSwiperPaginationBuilder'")).isEmpty());

    // The second colour is the one for the current page: page 0 is current below and has to come
    // out red.
    PelSwiperPaginationBuilder::Colors mine{Qt::black, Qt::red};
    PelSwiperPaginationBuilder custom(nullptr, mine);
    custom.resize(300, 40);
    custom.build(3, 0);
    EXPECT_EQ(custom.grab().toImage().pixelColor(custom.dotRect(0).center().toPoint()).rgb(), QColor(Qt::red).rgb());
}

// 21 is the first count above twenty. The row needs about 20 * 8 + 24 + 20 * 8 = 344 of the 700
// px, so the last dot, index 20, still fits inside the widget.
TEST(PaginationTest, MoreThanTwentyPagesStillDrawsEveryDotAndLogsOnce) {
    TagLogCapture log;
    PelSwiperPaginationBuilder dots;
    dots.resize(700, 20);
    dots.build(21, 0);
    EXPECT_EQ(dots.count(), 21);
    EXPECT_EQ(dots.dotRect(20).size(), QSizeF(8, 8));
    EXPECT_LE(dots.dotRect(20).right(), 700);
    EXPECT_EQ(log.messagesOf(QStringLiteral("Instance of 'PelSwiperPaginationBuilder'")).size(), 1);
}

// Each test gets its own local server, started in SetUp and stopped in TearDown. The log capture
// is a member, so it is in place before the server starts.
class UserAvatarTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<devcloud::Server>();
        ASSERT_GT(server->start(), 0);
    }
    void TearDown() override { server->stop(); }
    QString url(const std::string& path) const { return QString::fromStdString(server->baseUrl() + path); }
    // Waits for a fetch to end, when one runs.
    static void settle(UserAvatar& a) {
        // Without this check, an avatar that needs no fetch, or has already finished one, would
        // leave the spy waiting the full 8 seconds for a signal that does not come. A failed
        // ASSERT here returns from settle() only; the calling test carries on.
        if (a.isLoading()) {
            QSignalSpy done(&a, &UserAvatar::loaded);
            ASSERT_TRUE(done.wait(8000));
        }
    }
    std::unique_ptr<devcloud::Server> server;
    TagLogCapture log;
};

TEST_F(UserAvatarTest, ChoosesPlaceholderBytesOrThePictureAtTheAddress) {
    const QByteArray green = solidPng(Qt::green);
    const QColor seeded(0xE0, 0x45, 0x7B);
    // The expected placeholder is loaded through the widget's own constant. It must load, or the
    // size comparison further down would compare against an empty image.
    const QImage placeholder(QString::fromLatin1(UserAvatar::kPlaceholder));
    ASSERT_FALSE(placeholder.isNull());
    struct Row {
        const char* name;
        QString address;
        QByteArray bytes;
        UserAvatar::Source source;
    };
    // The address is judged first: a blank one or "default" gives the placeholder even when good
    // bytes are present. With another address, bytes win over fetching. Bytes that are no picture
    // end in the placeholder too, even though the address in that row leads to a real one.
    const std::vector<Row> rows = {
        {"blankWithBytes", QStringLiteral("   "), green, UserAvatar::Source::placeholder},
        {"defaultWithBytes", QStringLiteral("default"), green, UserAvatar::Source::placeholder},
        {"addressWithBytes", url(devcloud::Server::kSeedAvatarPath), green, UserAvatar::Source::bytes},
        {"addressAlone", url(devcloud::Server::kSeedAvatarPath), {}, UserAvatar::Source::url},
        {"fileAddress", QStringLiteral("file:///etc/hostname"), {}, UserAvatar::Source::placeholder},
        {"missingPicture", url("/static/avatar/none.png"), {}, UserAvatar::Source::placeholder},
        {"notAPicture", url("/software_v2/user/country"), {}, UserAvatar::Source::placeholder},
        {"badBytes", url(devcloud::Server::kSeedAvatarPath), QByteArray("not a picture"), UserAvatar::Source::placeholder},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UserAvatar avatar(row.address, row.bytes);
        // The source is only final once a running fetch has ended, so wait before reading it.
        settle(avatar);
        EXPECT_EQ(avatar.source(), row.source);
        EXPECT_EQ(avatar.size(), QSize(48, 48));
        const QColor middle = avatarMiddle(avatar);
        switch (row.source) {
        case UserAvatar::Source::bytes: EXPECT_EQ(middle.rgb(), QColor(Qt::green).rgb()); break;
        case UserAvatar::Source::url: EXPECT_EQ(middle.rgb(), seeded.rgb()); break;
        case UserAvatar::Source::placeholder:
            // The placeholder is recognised by its size, and a middle that is not green shows that
            // the supplied bytes were not drawn.
            EXPECT_EQ(avatar.image().size(), placeholder.size());
            EXPECT_NE(middle.rgb(), QColor(Qt::green).rgb());
            break;
        }
    }
    // The file address was never read.
    EXPECT_TRUE(server->requestsTo("/etc/hostname").empty());
}

TEST(UserAvatarLookTest, WhiteBorderRoundClipAndCallerSize) {
    // "x" is neither blank nor "default", so the bytes are used and there is no fetch to wait for.
    UserAvatar avatar(QStringLiteral("x"), solidPng(Qt::blue), 40);
    EXPECT_EQ(avatar.size(), QSize(40, 40));
    avatar.setAutoFillBackground(true);
    QPalette pal = avatar.palette();
    // A black background makes the corner outside the circle distinguishable from the white
    // border.
    pal.setColor(QPalette::Window, Qt::black);
    avatar.setPalette(pal);
    const QImage img = avatar.grab().toImage();
    EXPECT_EQ(img.pixelColor(20, 20).rgb(), QColor(Qt::blue).rgb());
    EXPECT_EQ(img.pixelColor(20, 1).rgb(), QColor(Qt::white).rgb());  // the border at the top
    EXPECT_EQ(img.pixelColor(0, 0).rgb(), QColor(Qt::black).rgb());   // outside the circle
}

TEST(ExtractTabBarViewTest, ShowsThePageOfTheTabAndForgetsHeldKeysWhenResumed) {
    TagLogCapture log;
    HardwareKeyboard keys;
    auto* design = new QWidget;
    auto* material = new QWidget;
    auto* space = new QWidget;
    ExtractTabBarView view(design, material, space, nullptr, &keys);
    EXPECT_EQ(view.count(), 3);
    view.setCurrentIndex(1);
    EXPECT_EQ(view.currentWidget(), material);

    keys.press(Qt::Key_Control);
    // Emitting the application's signal by hand plays the state change without the window system.
    // Losing activity must keep the held key; only the return to active clears it.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(keys.isPressed(Qt::Key_Control));
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(keys.isPressed(Qt::Key_Control));
    emit qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationSuspended);
    // The whole list is compared, so order counts too: inactive writes two lines, active three
    // with the key clearing in the middle, and hidden and suspended one each. Suspended is logged
    // as "paused".
    EXPECT_EQ(log.messagesOf(QStringLiteral("Instance of 'ExtractTabBarView'")),
              (QStringList{QStringLiteral("应用进入后台 ======"), QStringLiteral("AppLifecycleState.inactive"),
                           QStringLiteral("应用进入前台 ======"), QStringLiteral("clearKeysPressed"),
                           QStringLiteral("AppLifecycleState.resumed"), QStringLiteral("AppLifecycleState.hidden"),
                           QStringLiteral("AppLifecycleState.paused")}));
}

// The view dies at the end of the inner block while the keyboard lives on. If its connection to
// the application survived, the active signal would clear the key, so a key still pressed proves
// that it ended.
TEST(ExtractTabBarViewTest, StopsFollowingTheStateWhenGone) {
    HardwareKeyboard keys;
    { ExtractTabBarView view(new QWidget, new QWidget, new QWidget, nullptr, &keys); }
    keys.press(Qt::Key_Control);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(keys.isPressed(Qt::Key_Control));
}
