// The real player (libmpv, software renderer) on devcloud's clips, offscreen: the first picture
// arrives and shows the clip, disposing while playing is clean, and devcloud serves byte ranges.
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>

#include "guide_fixture.h"
#include "pages/guide/guide_tips_widget.h"
#include "platform/mpv_video_player.h"
#include "platform/video_view.h"

namespace {
bool clipsMade() { return QFileInfo::exists(QStringLiteral(DEVCLOUD_MEDIA_DIR "/guide/step1.mp4")); }

VideoPlayerFactory silentMpv() { return MpvVideoPlayer::factory(MpvVideoPlayer::Options{QStringLiteral("null")}); }

int distinctColours(const QImage& img) {
    QSet<QRgb> seen;
    for (int y = 0; y < img.height(); y += 4)
        for (int x = 0; x < img.width(); x += 4) seen.insert(img.pixel(x, y));
    return int(seen.size());
}
}  // namespace

TEST_F(GuideCloudTest, TheRealPlayerShowsTheStepClipInPlaceOfTheCover) {
    if (!clipsMade()) GTEST_SKIP() << "ffmpeg did not make the clips (scripts/install-deps.sh installs it)";
    ASSERT_TRUE(loadTexts());
    GuideVideoWidget video(0, silentMpv());
    video.show();
    if (!video.firstFrameShown.value()) {
        const QImage before = video.grab().toImage();
        int white = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x) white += before.pixel(x, y) == 0xFFFFFFFF;
        EXPECT_GT(white, before.width() * before.height() * 8 / 10) << "the white cover with its spinner";
    }
    ASSERT_TRUE(testutil::waitUntil([&] { return video.firstFrameShown.value(); }, 60000));
    EXPECT_TRUE(video.cover()->isHidden());
    const QImage frame = video.controller()->frame();
    ASSERT_EQ(frame.size(), QSize(400, 226));
    EXPECT_GT(distinctColours(frame), 20) << "the test pattern's colours";
    for (int i : {0, 1000, 40000}) EXPECT_EQ(frame.constBits()[i * 4 + 3], 255) << "opaque on a translucent window";
    const QImage shown = video.grab().toImage();
    EXPECT_GT(distinctColours(shown.copy(0, 0, 400, 180)), 20);
    EXPECT_TRUE(video.player()->loopPlaylist());
}

TEST_F(GuideCloudTest, DisposingTheRealPlayerWhilePlayingIsClean) {
    if (!clipsMade()) GTEST_SKIP() << "ffmpeg did not make the clips";
    auto player = silentMpv()();
    VideoController controller(player.get());
    controller.setOutputSize(QSize(320, 180));
    int frames = 0;
    QObject::connect(player.get(), &VideoPlayer::frameAvailable, [&] { ++frames; });
    bool first = false;
    QObject::connect(&controller, &VideoController::firstFrame, [&] { first = true; });
    player->setLoopPlaylist(true);
    ASSERT_TRUE(player->open(QString::fromStdString(server->baseUrl() + devcloud::Server::kIntroFilmPath)));
    ASSERT_TRUE(testutil::waitUntil([&] { return first; }, 60000));
    player->dispose();
    const int atDispose = frames;
    testutil::waitUntil([] { return false; }, 300);  // any late report would land now
    EXPECT_EQ(frames, atDispose);
    EXPECT_TRUE(player->isDisposed());
    EXPECT_EQ(player->renderFrame(const_cast<QImage&>(controller.frame()), true), VideoPlayer::Render::none);
    EXPECT_FALSE(player->open(QString::fromStdString(server->baseUrl() + devcloud::Server::guideClipPath(0))));
}

TEST_F(GuideCloudTest, OnlyHttpAddressesAreOpened) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {{"http://127.0.0.1:1/a.mp4", true}, {"https://cdn.test/v.mp4", true},
                          {"HTTPS://cdn.test/v.mp4", true}, {"file:///etc/passwd", false},
                          {"/etc/passwd", false},           {"ytdl://x", false},
                          {"av://lavfi:testsrc", false},    {"http://", false},
                          {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(VideoPlayer::isAllowedAddress(QString::fromLatin1(c.url)), c.allowed);
    }
}

TEST_F(GuideCloudTest, DevcloudServesClipsWithByteRanges) {
    if (!clipsMade()) GTEST_SKIP() << "ffmpeg did not make the clips";
    QNetworkAccessManager net;
    auto fetch = [&](const QByteArray& range, QNetworkReply** out) {
        QNetworkRequest req(QUrl(QString::fromStdString(server->baseUrl() + devcloud::Server::guideClipPath(1))));
        if (!range.isEmpty()) req.setRawHeader("Range", range);
        QNetworkReply* r = net.get(req);
        testutil::waitUntil([r] { return r->isFinished(); });
        *out = r;
        return r->readAll();
    };
    QNetworkReply* whole = nullptr;
    const QByteArray all = fetch({}, &whole);
    EXPECT_EQ(whole->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(whole->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("video/mp4"));
    ASSERT_GT(all.size(), 1000);
    EXPECT_TRUE(all.mid(4, 4) == "ftyp");
    EXPECT_GT(all.indexOf("mdat"), all.indexOf("moov")) << "faststart: the index comes first";

    QNetworkReply* part = nullptr;
    const QByteArray mid = fetch("bytes=100-199", &part);
    EXPECT_EQ(part->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 206);
    EXPECT_EQ(mid, all.mid(100, 100));
    EXPECT_EQ(part->rawHeader("Content-Range"), QByteArray("bytes 100-199/") + QByteArray::number(all.size()));
    QNetworkReply* tail = nullptr;
    EXPECT_EQ(fetch("bytes=-10", &tail), all.right(10));
    QNetworkReply* beyond = nullptr;
    fetch("bytes=" + QByteArray::number(all.size() + 5) + "-", &beyond);
    EXPECT_EQ(beyond->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 416);
}
