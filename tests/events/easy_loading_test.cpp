/*
 * Drives EasyLoading's toasts and spinner through fading, waiting, replacement and dismissal on a
 * hand-turned clock, and checks opacity, callbacks, geometry and painted pixels. EasyLoading is
 * used through static calls, so what it shows outlives a test; the fixture clears it and swaps the
 * clock around each one. Two things move a test on: settle() runs the queued redraw that starts
 * the content, and the ticker's advance() moves time and ticks. They are needed in that order,
 * since a fade counts from the redraw and not from the show call.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "support/test_util.h"
#include "widgets/easy_loading/easy_loading.h"

namespace {

// Time that moves only when the test says so.
class ManualTicker : public EasyLoadingTicker {
public:
    qint64 nowMs() const override { return now; }
    void start(std::function<void()> onTick) override { tick = std::move(onTick); }
    void stop() override { tick = nullptr; }
    // Ticks once however large the step is. The tests therefore step to the edge of a phase and
    // then into the next: 2000 for a toast's time, then 200 for its fade-out.
    void advance(qint64 ms) {
        now += ms;
        if (tick) tick();
    }
    // True from start() until stop(), because stop() empties the callback. This is how a test sees
    // that EasyLoading has given the clock back.
    bool running() const { return bool(tick); }

    qint64 now = 1000;
    std::function<void()> tick;
};

// A window of 800 x 600 for the content to lie over, with a button to press beneath it. The
// members are built in the order they stand: the button and the root both take the screen, so it
// has to come first. Tests hold it as a local, so it is gone before TearDown runs.
struct Host {
    QWidget* screen = new QWidget();
    QPushButton* button = new QPushButton("under", screen);
    EasyLoadingRoot root{screen};
    Host() {
        root.resize(800, 600);
        button->setGeometry(300, 80, 200, 60);  // under the toast's box and around it
        root.show();
        testutil::drainEvents();
    }
    // Toast and spinner boxes are windows with global coordinates; subtracting this point gives
    // their place within the host.
    QPoint origin() const { return root.mapToGlobal(QPoint(0, 0)); }
};

class EasyLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        EasyLoading::dismiss(false);
        auto t = std::make_unique<ManualTicker>();
        // The pointer is taken before the move, because ownership passes to EasyLoading and the
        // test still has to turn the clock.
        ticker = t.get();
        EasyLoading::setTicker(std::move(t));
    }
    void TearDown() override {
        // Dismissed without a fade, as a fade would need ticks that nobody gives once the test is
        // over.
        EasyLoading::dismiss(false);
        EasyLoading::setTicker(nullptr);
        testutil::drainEvents();
    }
    // Lets the queued redraw run, which starts the content.
    void settle() { testutil::drainEvents(); }

    ManualTicker* ticker = nullptr;
};

using Body = EasyLoading::Body;

}  // namespace

// The fades are linear over 200 ms, so 100 ms gives 0.5. A 2000 ms toast lasts 2400 ms in all: 200
// in, 2000 full, 200 out; the 1000 ms one lasts 1400. The cases share one host, so a toast that
// left something behind would spoil the next one's start at opacity 0.
TEST_F(EasyLoadingTest, ToastsFadeInStayTheirTimeFromTheEndOfTheFadeAndFadeOut) {
    struct Case {
        const char* name;
        std::function<void(EasyLoading::Completion)> show;
        Body body;
        int durationMs;
    } cases[] = {
        {"showError", [](auto done) { EasyLoading::showError("bad", done); }, Body::error, 2000},
        {"showInfo", [](auto done) { EasyLoading::showInfo("careful", done); }, Body::alarm, 2000},
        {"showSuccess", [](auto done) { EasyLoading::showSuccess("done", done); }, Body::success, 2000},
        {"showToast", [](auto done) { EasyLoading::showToast("hint", EasyLoading::kDisplayDurationMs, done); },
         Body::info, 2000},
        {"showToast 1 s", [](auto done) { EasyLoading::showToast("quick", 1000, done); }, Body::info, 1000},
    };
    Host h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int shown = 0;
        c.show([&] { ++shown; });
        EXPECT_TRUE(EasyLoading::isShow());
        EXPECT_EQ(EasyLoading::currentBody(), c.body);
        settle();
        EXPECT_DOUBLE_EQ(EasyLoading::currentOpacity(), 0) << "fades in from nothing";
        ticker->advance(100);
        EXPECT_NEAR(EasyLoading::currentOpacity(), 0.5, 1e-9);
        EXPECT_EQ(shown, 0);
        ticker->advance(100);
        EXPECT_DOUBLE_EQ(EasyLoading::currentOpacity(), 1);
        EXPECT_EQ(shown, 1) << "the shown completion runs when the fade-in ends";

        ticker->advance(c.durationMs - 1);
        EXPECT_DOUBLE_EQ(EasyLoading::currentOpacity(), 1) << "still within its time";
        // The last millisecond of the toast's time starts the fade-out; the content still counts
        // as shown until that fade ends.
        ticker->advance(1);
        EXPECT_TRUE(EasyLoading::isShow()) << "fading out";
        ticker->advance(100);
        EXPECT_NEAR(EasyLoading::currentOpacity(), 0.5, 1e-9);
        ticker->advance(100);
        EXPECT_FALSE(EasyLoading::isShow());
        EXPECT_FALSE(ticker->running()) << "nothing ticks while idle";
        testutil::drainEvents();
        EXPECT_EQ(EasyLoading::contentWidget(), nullptr);
        EXPECT_EQ(shown, 1);
    }
}

TEST_F(EasyLoadingTest, ANewToastReplacesTheShownOneAtOnceWithoutFades) {
    Host h;
    int firstGone = 0, secondShown = 0;
    EasyLoading::showToast("first");
    settle();
    ticker->advance(50);  // mid fade-in
    // A QPointer, since the replaced box may be deleted or merely hidden; the check below accepts
    // either.
    QPointer<QWidget> firstBox = EasyLoading::contentWidget();
    ASSERT_TRUE(firstBox);
    EasyLoading::dismiss(true, [&] { ++firstGone; });  // a fade-out begins...
    EasyLoading::showError("second", [&] { ++secondShown; });  // ...and is cut short
    // No tick has come since the dismissal, so its completion was run by the new toast and not by
    // the end of a fade.
    EXPECT_EQ(firstGone, 1) << "the old content is gone at once";
    EXPECT_TRUE(!firstBox || !firstBox->isVisible());
    settle();
    EXPECT_EQ(EasyLoading::currentText(), "second");
    EXPECT_DOUBLE_EQ(EasyLoading::currentOpacity(), 1) << "no fade-in after a replaced content";
    EXPECT_EQ(secondShown, 1);
    ticker->advance(1999);
    EXPECT_DOUBLE_EQ(EasyLoading::currentOpacity(), 1) << "its full duration";
    ticker->advance(1);
    ticker->advance(200);
    EXPECT_FALSE(EasyLoading::isShow());
}

TEST_F(EasyLoadingTest, SpinnerHasNoTimerAndToastsReplaceItForGood) {
    Host h;
    EasyLoading::show();
    settle();
    ticker->advance(200);
    // Ten minutes in one step, far beyond a toast's time.
    ticker->advance(600000);
    EXPECT_EQ(EasyLoading::currentBody(), Body::loading);
    EXPECT_DOUBLE_EQ(EasyLoading::currentOpacity(), 1);
    EXPECT_EQ(EasyLoading::currentText(), "");

    EasyLoading::showToast("over the spinner");
    settle();
    EXPECT_DOUBLE_EQ(EasyLoading::currentOpacity(), 1);
    ticker->advance(2000);
    ticker->advance(200);
    EXPECT_FALSE(EasyLoading::isShow()) << "the spinner does not come back";

    EasyLoading::showToast("toast");
    settle();
    ticker->advance(200);
    EasyLoading::show();  // the spinner replaces the toast, at full opacity, with no timer
    settle();
    EXPECT_EQ(EasyLoading::currentBody(), Body::loading);
    EXPECT_DOUBLE_EQ(EasyLoading::currentOpacity(), 1);
    // Five times the replaced toast's 2000 ms: its timer must not take the spinner down.
    ticker->advance(10000);
    EXPECT_TRUE(EasyLoading::isShow());
}

TEST_F(EasyLoadingTest, DismissWithAndWithoutAnimation) {
    Host h;
    int gone = 0;
    EasyLoading::dismiss(true, [&] { ++gone; });
    EXPECT_EQ(gone, 1) << "nothing shown: completes at once";
    EXPECT_FALSE(EasyLoading::isShow());

    EasyLoading::show();
    settle();
    ticker->advance(200);
    EasyLoading::dismiss(false, [&] { ++gone; });
    EXPECT_FALSE(EasyLoading::isShow()) << "no fade-out";
    EXPECT_EQ(gone, 2);

    EasyLoading::show();
    settle();
    ticker->advance(200);
    EasyLoading::dismiss(true, [&] { ++gone; });
    EXPECT_TRUE(EasyLoading::isShow());
    // 150 of the 200 ms are gone, which leaves 1 - 150/200 = 0.25. The completion waits for the
    // remaining 50.
    ticker->advance(150);
    EXPECT_NEAR(EasyLoading::currentOpacity(), 0.25, 1e-9);
    EXPECT_EQ(gone, 2);
    ticker->advance(50);
    EXPECT_FALSE(EasyLoading::isShow());
    EXPECT_EQ(gone, 3);

    EasyLoading::showToast("not started yet");  // its redraw has not run
    // Asked for a fade, but nothing has been drawn that could fade, so the toast goes at once. The
    // settle() below shows that the redraw still queued does not bring it back.
    EasyLoading::dismiss(true);
    EXPECT_FALSE(EasyLoading::isShow());
    settle();
    EXPECT_EQ(EasyLoading::contentWidget(), nullptr);
}

TEST_F(EasyLoadingTest, ToastLiesAboveAnOpenDialogWhoseWidgetsStayUsable) {
    Host h;
    int clicks = 0;
    QObject::connect(h.button, &QPushButton::clicked, [&] { ++clicks; });
    auto* dialog = new QDialog(&h.root);
    // The dialog deletes itself after close(), so the pointer must not be used past the drained
    // events at the end.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->resize(400, 300);
    dialog->open();
    testutil::drainEvents();

    EasyLoading::showError("raised from inside the dialog");
    settle();
    // Ends the fade-in, without which the body's pixels would not be opaque below.
    ticker->advance(200);
    testutil::drainEvents();
    QWidget* box = EasyLoading::contentWidget();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->isWindow());
    EXPECT_EQ(box->windowType(), Qt::ToolTip) << "kept above ordinary windows and dialogs";
    EXPECT_TRUE(box->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), dialog) << "the toast takes no focus from the dialog";

    // Near the top of the host window, centred; a box of exactly the body's size.
    EXPECT_EQ(box->y() - h.origin().y(), 90);
    // One pixel of slack, because QRect::center() rounds down for an even width: a box 80 wide at
    // x 360 ends at 439 and has its centre at 399.
    EXPECT_NEAR(box->geometry().center().x() - h.origin().x(), 400, 1);
    EXPECT_EQ(box->height(), std::max(16, QFontMetrics(box->font()).height()) + 20);

    // What the user sees: the grey body, the red error icon at the left, white text.
    const QImage img = box->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The samples follow the layout from the left: 16 px of padding, a 16 px icon, a 6 px gap,
    // then the text from x 38 up to 16 px before the right edge. So x 8 hits bare body and x 19
    // the icon.
    ASSERT_FALSE(img.isNull());
    const QColor body = img.pixelColor(8, img.height() / 2);
    EXPECT_EQ(body.alpha(), 255);
    EXPECT_NEAR(body.red(), 0x52, 2);
    EXPECT_NEAR(body.green(), 0x58, 2);
    EXPECT_NEAR(body.blue(), 0x5F, 2);
    const QColor icon = img.pixelColor(16 + 3, img.height() / 2);
    EXPECT_GT(icon.red(), 200);
    EXPECT_LT(icon.green(), 140);
    int white = 0;
    for (int x = 16 + 16 + 6; x < img.width() - 16; ++x) {
        for (int y = 0; y < img.height(); ++y) white += img.pixelColor(x, y).lightness() > 220;
    }
    EXPECT_GT(white, 20) << "the text";
    EXPECT_EQ(img.pixelColor(0, 0).alpha() < 255, true) << "rounded corners";

    // A press on the box stays with the box; elsewhere the screen takes it and the toast stays.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(h.button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(EasyLoading::isShow());

    dialog->close();
    testutil::drainEvents();
    EXPECT_TRUE(box->isVisible());
    // The clock stood still during the presses and the closing, so the toast still has its full
    // time to run.
    ticker->advance(2000);
    ticker->advance(200);
    EXPECT_FALSE(EasyLoading::isShow());
}

TEST_F(EasyLoadingTest, FadesAreDrawn) {
    Host h;
    EasyLoading::showSuccess("fading");
    settle();
    ticker->advance(100);
    QWidget* box = EasyLoading::contentWidget();
    ASSERT_NE(box, nullptr);
    // grab() paints the widget itself and leaves out a window's opacity, so the fade has to be in
    // the painting to show here. At half way the body's alpha should be near 0.5 x 255, about 128;
    // the bounds leave room around it.
    const QImage half = box->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ticker->advance(100);
    const QImage full = box->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QPoint p(8, full.height() / 2);
    EXPECT_EQ(full.pixelColor(p).alpha(), 255);
    EXPECT_GT(half.pixelColor(p).alpha(), 90);
    EXPECT_LT(half.pixelColor(p).alpha(), 200);
}

TEST_F(EasyLoadingTest, SpinnerBoxIsCentredAndFollowsTheWindow) {
    Host h;
    // The clock is not advanced here: place and visibility do not depend on how far the fade has
    // come.
    EasyLoading::show();
    settle();
    QWidget* box = EasyLoading::contentWidget();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->size(), QSize(80, 70));
    EXPECT_NEAR(box->geometry().center().x() - h.origin().x(), 400, 1);
    EXPECT_NEAR(box->geometry().center().y() - h.origin().y(), 300, 1);
    h.root.resize(1000, 700);
    testutil::drainEvents();
    EXPECT_NEAR(box->geometry().center().x() - h.origin().x(), 500, 1);
    EXPECT_NEAR(box->geometry().center().y() - h.origin().y(), 350, 1);
    h.root.hide();
    testutil::drainEvents();
    EXPECT_FALSE(box->isVisible()) << "not left floating over a hidden window";
    h.root.show();
    testutil::drainEvents();
    EXPECT_TRUE(box->isVisible());
}

TEST_F(EasyLoadingTest, ShowBeforeTheHostExistsIsDrawnWhenItComes) {
    EasyLoading::showInfo("early");
    settle();
    EXPECT_TRUE(EasyLoading::isShow());
    EXPECT_EQ(EasyLoading::contentWidget(), nullptr);
    // Longer than the 2400 ms a drawn toast lasts, yet without a host neither the fade nor the
    // display time has begun. Once the host is there the usual 200, 2000 and 200 follow.
    ticker->advance(5000);
    EXPECT_TRUE(EasyLoading::isShow()) << "its time starts once it has faded in";
    Host h;
    settle();
    ASSERT_NE(EasyLoading::contentWidget(), nullptr);
    EXPECT_TRUE(EasyLoading::contentWidget()->isVisible());
    EXPECT_EQ(EasyLoading::currentBody(), Body::alarm);
    ticker->advance(200);
    ticker->advance(2000);
    ticker->advance(200);
    EXPECT_FALSE(EasyLoading::isShow());
}

TEST_F(EasyLoadingTest, ATextWiderThanTheWindowIsElided) {
    Host h;
    // 400 wide letters need far more than the host's 800 px, so the box must stop at the window's
    // width and not start left of it.
    EasyLoading::showToast(QString(400, QChar('W')));
    settle();
    QWidget* box = EasyLoading::contentWidget();
    ASSERT_NE(box, nullptr);
    EXPECT_LE(box->width(), 800);
    EXPECT_GE(box->x(), h.origin().x());

    EasyLoading::showToast("ok");
    settle();
    // Fetched again, as the new toast may have a box of its own.
    box = EasyLoading::contentWidget();
    ASSERT_NE(box, nullptr);
    // Padding, icon, gap, the text's least width and padding: 104 px.
    EXPECT_EQ(box->width(), 16 + 16 + 6 + 50 + 16) << "a short text still gets its 50 px";
}
