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
#include "support/build_paths.h"

namespace {
VideoPlayerFactory silentMpv() { return MpvVideoPlayer::factory(MpvVideoPlayer::Options{QStringLiteral("null")}); }

int distinctColours(const QImage& img) {
    QSet<QRgb> seen;
    for (int y = 0; y < img.height(); y += 4)
        for (int x = 0; x < img.width(); x += 4) seen.insert(img.pixel(x, y));
    return int(seen.size());
}
}  // namespace

TEST_F(GuideCloudTest, TheRealPlayerShowsTheStepClipInPlaceOfTheCover) {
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
    EXPECT_GT(distinctColours(frame), 20) << "a picture of the app, not one colour";
    for (int i : {0, 1000, 40000}) EXPECT_EQ(frame.constBits()[i * 4 + 3], 255) << "opaque on a translucent window";
    const QImage shown = video.grab().toImage();
    EXPECT_GT(distinctColours(shown.copy(0, 0, 400, 180)), 20);
    EXPECT_TRUE(video.player()->loopPlaylist());
}

TEST_F(GuideCloudTest, DisposingTheRealPlayerWhilePlayingIsClean) {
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

// Every clip the app plays, played once without looping to its last picture: the tour's steps and
// the intro film as devcloud serves them, and the calibration's clip that ships beside the program.
// Each starts from its beginning and is then sought to shortly before its end, so the run takes
// seconds rather than the clips' length, and plays the rest in real time.
struct Clip {
    const char* name;
    int guideStep;      // >= 0: the tour clip of that step
    bool film;          // the intro film
    const char* file;   // else a file of the source tree
};

class ClipPlays : public GuideCloudTest, public ::testing::WithParamInterface<Clip> {};

TEST_P(ClipPlays, ToItsEnd) {
    constexpr double kTail = 2.0;  // seconds played before the end
    const Clip& clip = GetParam();
    auto player = silentMpv()();
    VideoController controller(player.get());
    controller.setOutputSize(QSize(160, 90));
    double from = -1;       // where the tail starts, once sought
    QSet<qint64> pictures;  // distinct pictures of the tail by a cheap key: motion means more than one
    QObject::connect(&controller, &VideoController::frameUpdated, [&] {
        if (from < 0 || player->position() < from) return;
        const QImage& f = controller.frame();
        pictures.insert(qint64(qHashBits(f.constBits(), size_t(f.sizeInBytes()))));
    });
    QString failure;
    QObject::connect(player.get(), &VideoPlayer::failed, [&](const QString& m) { failure = m; });
    if (clip.file) {
        ASSERT_TRUE(player->openFile(build_paths::sourceDir() + QStringLiteral("/") + QLatin1String(clip.file)));
    } else {
        const std::string path = clip.film ? std::string(devcloud::Server::kIntroFilmPath) : devcloud::Server::guideClipPath(clip.guideStep);
        ASSERT_TRUE(player->open(QString::fromStdString(server->baseUrl() + path)));
    }
    ASSERT_TRUE(testutil::waitUntil([&] { return !failure.isEmpty() || (player->duration() > 0 && controller.hasFirstFrame()); }, 60000));
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_GE(player->duration(), 3.0) << "a clip, not a still";
    from = player->duration() - kTail;
    player->seek(from);
    // The engine keeps the last picture and pauses at the end of a clip that does not loop.
    ASSERT_TRUE(testutil::waitUntil(
        [&] { return !failure.isEmpty() || (player->paused() && player->position() >= player->duration() - 0.25); }, 60000))
        << "stopped at " << player->position() << " of " << player->duration();
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_GT(pictures.size(), 5) << "the pictures change while it plays to the end";
    EXPECT_GT(distinctColours(controller.frame()), 20);
}

INSTANTIATE_TEST_SUITE_P(Served, ClipPlays,
                         ::testing::Values(Clip{"TourStep1", 0, false, nullptr}, Clip{"TourStep2", 1, false, nullptr},
                                           Clip{"TourStep3", 2, false, nullptr}, Clip{"TourStep4", 3, false, nullptr},
                                           Clip{"TourStep5", 4, false, nullptr}, Clip{"TourStep6", 5, false, nullptr},
                                           Clip{"TourStep7", 6, false, nullptr}, Clip{"IntroFilm", -1, true, nullptr},
                                           Clip{"Calibration", -1, false, "assets/images/device/calibration.mp4"}),
                         [](const ::testing::TestParamInfo<Clip>& info) { return std::string(info.param.name); });
