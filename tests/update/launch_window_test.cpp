// The launch window as a user sees it: its shape, the marquee and the progress display.
#include "update_fixture.h"

namespace update {
namespace {

// Renders the launch page into an image and compares single pixels of its bar with what the
// controller's state calls for. The controller holds the marquee offset, the update state and the
// progress, and the page draws from it. Frames come from a manual ticker, so the offset after a
// given number of frames is exact. A last test checks the size and flags of the real launch window
// through the full launch fixture.
class LaunchPageTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The page works on the controller's pointer, so the controller is made first here and
        // deleted last in TearDown.
        controller = new UpdateCheckController();
        controller->onInit();
        page = new UpdateCheckWidget(controller);
        page->resize(640, 430);
        page->show();
        QCoreApplication::processEvents();  // the marquee starts on the next turn
    }
    void TearDown() override {
        delete page;
        delete controller;
        AppFixture::TearDown();
    }
    // The image starts out black, so a part the page leaves unpainted would not pass for its white
    // background.
    QImage shot() {
        QImage img(page->size(), QImage::Format_ARGB32);
        img.fill(Qt::black);
        page->render(&img);
        return img;
    }
    // The bar is found by its size among the direct children, and the result is in page
    // coordinates. Without a match the rectangle is empty, which the strip test stops on.
    QRect barRect() const {
        // The bar is the 500 x 10 child.
        for (auto* w : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->size() == QSize(500, 10)) return w->geometry();
        return {};
    }
    static bool isBlue(QRgb c) { return qBlue(c) > 200 && qRed(c) < 90; }
    // Accepts values within 12 of the expected red and blue, which leaves room for blending.
    static bool isTrackGrey(QRgb c) { return std::abs(qRed(c) - 0xE5) < 12 && std::abs(qBlue(c) - 0xEB) < 12; }

    // As a member it exists before SetUp builds the controller, so the marquee runs on the manual
    // ticker from the start.
    ManualTickerScope clock;
    UpdateCheckController* controller = nullptr;
    UpdateCheckWidget* page = nullptr;
};

TEST_F(LaunchPageTest, MarqueeMovesThreePixelsPerFrameAndWraps) {
    ASSERT_TRUE(controller->marqueeRunning());
    EXPECT_EQ(controller->scrollOffset(), 500);
    struct Row {
        // Counted from the start of the marquee, not from the previous row. The loop therefore
        // advances by the difference: 1, 9, 156, 1 and 1.
        int frames;
        double offset;
    };
    int done = 0;
    // The offset is 500 - 3 x frames. Frame 166 gives 2, the next step would give -1, so frame 167
    // starts again at 500 and frame 168 gives 497.
    for (Row r : {Row{1, 497}, Row{10, 470}, Row{166, 2}, Row{167, 500}, Row{168, 497}}) {
        clock.ticker->advance(r.frames - done);
        done = r.frames;
        EXPECT_EQ(controller->scrollOffset(), r.offset) << r.frames;
    }
    controller->stopMarquee();
    // Five more frames would move a running marquee by 15. The unchanged 497 shows that it
    // stopped.
    clock.ticker->advance(5);
    EXPECT_EQ(controller->scrollOffset(), 497);
}

TEST_F(LaunchPageTest, TheStripIsDrawnAtTheMarqueeOffset) {
    const QRect b = barRect();
    ASSERT_EQ(b.size(), QSize(500, 10));
    const QImage strip = QImage(QStringLiteral(":/assets/images/launch/progress.png")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(strip.width(), 500);
    // The strip's most opaque column lands at (column - offset) mod 500 on the bar.
    int solid = 0;
    // Finds the column with the highest alpha in row 5. On a tie the first one stays.
    for (int x = 0; x < 500; ++x)
        if (qAlpha(strip.pixel(x, 5)) > qAlpha(strip.pixel(solid, 5))) solid = x;
    // The advances add up, so the pictures are taken after 0, 40 and 160 frames, at offsets 500,
    // 380 and 20.
    for (int frames : {0, 40, 120}) {
        clock.ticker->advance(frames);
        const int offset = int(controller->scrollOffset());
        const QImage img = shot();
        if (const QByteArray out = qgetenv("PENWICK_TEST_OUTPUT"); !out.isEmpty()) img.save(QString::fromLocal8Bit(out) + QStringLiteral("/launch_strip.png"));
        // The remainder of a negative number is negative in C++, so 500 is added and the remainder
        // taken again. Column 100 at offset 380 gives -280 and so lands at 220.
        const int at = ((solid - offset) % 500 + 500) % 500;
        EXPECT_TRUE(isBlue(img.pixel(b.left() + at, b.center().y()))) << frames << " offset " << offset;
        const int away = (at + 250) % 500;  // half a strip further: the bare track
        EXPECT_TRUE(isTrackGrey(img.pixel(b.left() + away, b.center().y()))) << frames;
    }
    EXPECT_EQ(page->statusLabel()->text(), StringExt::localString(QStringLiteral("SOFT_LOADING")));
}

TEST_F(LaunchPageTest, ProgressDisplayFillsTheShareOfTheBar) {
    // State 1 switches the page from the loading text and marquee to the progress display.
    controller->updateState.set(1);
    controller->downloadProgress.set(0.37);
    EXPECT_EQ(page->statusLabel()->text(), StringExt::localString(QStringLiteral("UPDATING")) + QStringLiteral("\uFF1A37%"));
    const QRect b = barRect();
    const QImage img = shot();
    if (const QByteArray out = qgetenv("PENWICK_TEST_OUTPUT"); !out.isEmpty()) img.save(QString::fromLocal8Bit(out) + QStringLiteral("/launch_progress.png"));
    const int y = b.center().y();
    EXPECT_TRUE(isBlue(img.pixel(b.left() + 10, y)));
    // 0.37 x 500 = 185, so pixel 184 is the last filled one and 186 is track. Pixel 185, right at
    // the edge, is left out.
    EXPECT_TRUE(isBlue(img.pixel(b.left() + 184, y)));
    EXPECT_TRUE(isTrackGrey(img.pixel(b.left() + 186, y)));
    EXPECT_TRUE(isTrackGrey(img.pixel(b.left() + 400, y)));
    // Rounded ends: the corner pixel outside the radius is the white page.
    EXPECT_GT(qRed(img.pixel(b.left(), b.top())), 240);
    controller->downloadProgress.set(1.0);
    EXPECT_EQ(page->statusLabel()->text(), StringExt::localString(QStringLiteral("UPDATING")) + QStringLiteral("\uFF1A100%"));
}

TEST_F(UpdateTest, TheLaunchWindowIs640By430WithoutTitleBar) {
    launch();
    EXPECT_EQ(window->size(), QSize(640, 430));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->minimumSize(), window->maximumSize());  // not resizable
}

}  // namespace
}  // namespace update
