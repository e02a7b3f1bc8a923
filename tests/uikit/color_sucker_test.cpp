// The eyedropper over a window painted with known colours: the sample point, the one capture per
// opening, the popover on top, the buttons that pick, Escape and the failure rule.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/log/logger_manager.h"
#include "kit_window.h"
#include "support/test_util.h"
#include "widgets/color_picker/color_sucker.h"
#include "widgets/color_picker/root_key.h"
#include "widgets/popover/popover.h"

namespace {

// Pixel (x, y) is (x mod 256, y mod 256, 0x40).
class CoordinateCanvas : public QWidget {
public:
    using QWidget::QWidget;
    // A sampled colour tells which pixel was read, and tests use the same function for their
    // expectations. Points 256 apart look alike: (593, 699) has the colour of (81, 187).
    static QRgb at(int x, int y) { return qRgb(x % 256, y % 256, 0x40); }

protected:
    void paintEvent(QPaintEvent*) override {
        QImage img(size(), QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y) {
            // Format_RGB32 keeps one 32-bit value per pixel, so a scan line can be written as
            // QRgb.
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) line[x] = at(x, y);
        }
        QPainter(this).drawImage(0, 0, img);
    }
};

// The canvas has blue 0x40 everywhere, so blue 0xFF cannot be mistaken for it.
constexpr QRgb kPopoverColour = 0xFFFF00FF;

class SuckerTest : public KitWindowTest {
protected:
    void SetUp() override {
        KitWindowTest::SetUp();
        canvas = new CoordinateCanvas(&window);
        canvas->setGeometry(window.rect());
        canvas->show();
        RootKey::set(&window);
        LoggerManager::instance().setConsoleEnabled(false);
    }
    void TearDown() override {
        // The key is global and must not go on naming a window that is about to be destroyed.
        RootKey::set(nullptr);
        KitWindowTest::TearDown();
    }
    // Hovers and picks go to separate lists so that a pick cannot pass for a move. The route is
    // kept because tests ask after closing whether it was popped.
    ColorSucker* openSucker() {
        route = ColorSucker::open(&window, [this](QRgb c) { hovers.push_back(c); },
                                  [this](QRgb c) { picks.push_back(c); });
        return qobject_cast<ColorSucker*>(route->page());
    }
    static void move(QWidget* w, QPointF at) {
        QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    // QTest's own press is replaced so that a press can arrive while another button is held. The
    // point is fixed at (50, 50), away from the hovered points, which shows that a pick takes the
    // last hovered colour and not the one under the press.
    static void press(QWidget* w, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(50, 50), w->mapToGlobal(QPointF(50, 50)), button, buttons,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }

    CoordinateCanvas* canvas = nullptr;
    ModalRoute* route = nullptr;
    std::vector<QRgb> hovers;
    std::vector<QRgb> picks;
};

}  // namespace

TEST_F(SuckerTest, MovesDuringTheCaptureReportWhiteThenThePixelBelowLeft) {
    ColorSucker* s = openSucker();
    move(s, {100, 100});
    EXPECT_TRUE(hovers.empty()) << "the first move waits for the picture";
    // The capture started by the first move is still pending, so this one is answered at once with
    // white.
    move(s, {300, 300});
    ASSERT_EQ(hovers.size(), 1u);
    EXPECT_EQ(hovers[0], 0xFFFFFFFFu);
    testutil::drainEvents();
    ASSERT_EQ(hovers.size(), 2u);
    // Once the picture is there, the first move is reported, not the second: (100, 100) is sampled
    // 7 to the left and 35 down, at (93, 135).
    EXPECT_EQ(hovers[1], CoordinateCanvas::at(93, 135));
    EXPECT_EQ(s->captureCount(), 1);
    ASSERT_TRUE(s->state().capturedImage);
    // One image pixel per window coordinate, so sample points index the picture directly.
    EXPECT_EQ(s->state().capturedImage->size(), window.size());
}

TEST_F(SuckerTest, SamplePointIsTruncatedAndOutsideIsTransparent) {
    ColorSucker* s = openSucker();
    move(s, {500, 500});
    // Lets the capture finish, so that each row below gets its colour within the move itself.
    testutil::drainEvents();
    struct Row {
        QPointF at;
        QRgb expected;
    };
    // The sample is (x − 7, y + 35), truncated toward zero: x = 6.5 gives −0.5 and so column 0,
    // where rounding down would give −1 and transparency. With y = 664.5 the row is 699, the last
    // one of the window.
    const Row rows[] = {
        {{100, 100}, CoordinateCanvas::at(93, 135)},
        {{3, 100}, 0x00000000},                         // column −4
        {{6.5, 10}, CoordinateCanvas::at(0, 45)},       // −0.5 truncates to column 0
        {{7.9, 10.9}, CoordinateCanvas::at(0, 45)},
        {{600, 665}, 0x00000000},                       // row 700 is past the bottom
        {{600, 664.5}, CoordinateCanvas::at(593, 699)},
    };
    for (const Row& r : rows) {
        move(s, r.at);
        EXPECT_EQ(hovers.back(), r.expected) << r.at.x() << "," << r.at.y();
    }
    EXPECT_EQ(s->captureCount(), 1) << "one capture per opening";
}

TEST_F(SuckerTest, ReadsAnOpenPopoverAboveTheWindow) {
    auto* anchor = new QWidget(&window);
    anchor->setGeometry(400, 100, 60, 30);
    anchor->show();
    PopoverRequest req;
    req.context = anchor;
    req.width = 200;
    req.height = 120;
    // The popover takes over the body, so a guarded pointer tells whether it is still alive.
    QPointer<QWidget> body;
    req.bodyBuilder = [&body] {
        auto* w = new QWidget;
        w->setAutoFillBackground(true);
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, QColor::fromRgba(kPopoverColour));
        w->setPalette(pal);
        body = w;
        return w;
    };
    showPopover(req);
    settle();
    ASSERT_TRUE(body);
    // The popover may live in a top-level window of its own. Its centre is mapped within that
    // window, then shifted by the distance between the two windows on screen.
    const QPoint centre = body->mapTo(body->window(), body->rect().center()) +
                          (body->window()->mapToGlobal(QPoint()) - window.mapToGlobal(QPoint()));
    ColorSucker* s = openSucker();
    // Undoes the sampling offset, so that the centre itself is the pixel read.
    const QPointF pointer(centre.x() + 7, centre.y() - 35);
    move(s, pointer);
    testutil::drainEvents();
    ASSERT_FALSE(hovers.empty());
    EXPECT_EQ(hovers.back(), kPopoverColour);
    // Beside the popover the window shows through.
    move(s, {900, 600});
    EXPECT_EQ(hovers.back(), CoordinateCanvas::at(893, 635));
}

TEST_F(SuckerTest, OnlyExactlyThePrimaryButtonPicksAndCloses) {
    ColorSucker* s = openSucker();
    move(s, {100, 100});
    testutil::drainEvents();
    press(s, Qt::RightButton, Qt::RightButton);
    // The left button goes down while the right one is held, which must not count as a pick.
    press(s, Qt::LeftButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_TRUE(picks.empty());
    EXPECT_FALSE(route->isPopped());
    press(s, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(picks, std::vector<QRgb>{CoordinateCanvas::at(93, 135)});
    EXPECT_TRUE(route->isPopped());
}

TEST_F(SuckerTest, APickBeforeAnyMoveIsWhite) {
    ColorSucker* s = openSucker();
    press(s, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(picks, std::vector<QRgb>{0xFFFFFFFF});
    // A press alone starts no capture; white is the colour before anything has been sampled.
    EXPECT_EQ(s->captureCount(), 0);
}

TEST_F(SuckerTest, EscapeClosesWithoutAPick) {
    ColorSucker* s = openSucker();
    move(s, {100, 100});
    testutil::drainEvents();
    QTest::keyClick(s, Qt::Key_Escape);
    EXPECT_TRUE(route->isPopped());
    EXPECT_TRUE(picks.empty());
    // The one report comes from the move; Escape adds none.
    EXPECT_EQ(hovers.size(), 1u);
}

TEST_F(SuckerTest, WithoutARootEveryMoveReportsWhiteAndNoSecondCaptureIsTried) {
    QTemporaryDir dir;
    LoggerManager::instance().setCacheDir(dir.path());
    RootKey::set(nullptr);
    ColorSucker* s = openSucker();
    move(s, {100, 100});
    testutil::drainEvents();
    move(s, {200, 200});
    testutil::drainEvents();
    EXPECT_EQ(hovers, (std::vector<QRgb>{0xFFFFFFFF, 0xFFFFFFFF}));
    EXPECT_EQ(s->captureCount(), 1);
    // The failed capture leaves this flag set, which keeps later moves from trying again. They
    // report white, and the failure is logged only once for both moves.
    EXPECT_TRUE(s->state().capturing);
    LoggerManager::instance().flush();
    QStringList lines;
    for (const QString& f : QDir(dir.filePath("log")).entryList({"*.log"})) lines << testutil::linesOf(dir.filePath("log/" + f));
    EXPECT_EQ(lines.filter("ColorSucker").size(), 1);
    // The directory is local to this test, so the logger must let go of it before it is removed.
    LoggerManager::instance().setCacheDir(QString());
}

TEST_F(SuckerTest, CursorIsTheGlyphBelowItsHotSpot) {
    const QCursor c = ColorSucker::makeCursor();
    EXPECT_EQ(c.hotSpot(), QPoint(14, 0));
    const QImage img = c.pixmap().toImage();
    int topInk = 0, glyphInk = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (qAlpha(img.pixel(x, y)) == 0) continue;
            (y < 14 ? topInk : glyphInk)++;
            // Alpha is dropped from the comparison, so the half-transparent pixels of smoothed
            // edges also have to be black.
            EXPECT_EQ(qRgb(qRed(img.pixel(x, y)), qGreen(img.pixel(x, y)), qBlue(img.pixel(x, y))), qRgb(0, 0, 0));
        }
    }
    EXPECT_EQ(topInk, 0);
    // A blank cursor would pass the checks above, so some ink is required below row 14.
    EXPECT_GT(glyphInk, 20);
}
