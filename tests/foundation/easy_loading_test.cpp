/*
 * Tests the message overlay that shows toasts, errors and a spinner over a host window. A small
 * host is built for each test, a message is shown through the static functions, and the box is
 * then measured after the event loop has run. The overlay's state is static, so the host dismisses
 * it when it goes away. Positions are taken relative to the host because the box is a window of
 * its own.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>

#include "support/test_util.h"
#include "widgets/easy_loading/easy_loading.h"

namespace {
// screen has to be declared before root, which receives it in its initializer. The root takes it
// as a child and so deletes it.
struct Host {
    QWidget* screen = new QWidget();
    EasyLoadingRoot root{screen};
    Host() {
        root.resize(800, 600);
        root.show();
    }
    // Runs before root is destroyed, so the message does not outlive its host or reach the next
    // test.
    ~Host() { EasyLoading::dismiss(false); }
    // The box is found as the visible direct child of the root that is not the screen; null means
    // that nothing is shown.
    QWidget* box() const {
        for (QWidget* w : root.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (w != screen && w->isVisible()) return w;
        }
        return nullptr;
    }
};
}  // namespace

TEST(EasyLoading, ToastShowsNearTheTopAndReplacesTheCurrentContent) {
    Host h;
    EXPECT_FALSE(EasyLoading::isShow());
    EasyLoading::showToast("first");
    EasyLoading::showError("second");
    EXPECT_TRUE(EasyLoading::isShow());
    EXPECT_EQ(EasyLoading::currentText(), "second");
    testutil::drainEvents();
    QWidget* box = h.box();
    ASSERT_NE(box, nullptr);
    // The box is a window of its own over the host (so it also lies above dialogs).
    const QPoint origin = h.root.mapToGlobal(QPoint(0, 0));
    // The top edge lies 90 pixels below the host's, and the centre at half of its 800 pixels. The
    // tolerance of 1 allows for rounding.
    EXPECT_EQ(box->y() - origin.y(), 90);
    EXPECT_NEAR(box->geometry().center().x() - origin.x(), 400, 1);
    // A press outside the box reaches the screen underneath; on the box it does not.
    EXPECT_EQ(h.root.childAt(QPoint(10, 500)), h.screen);
    EXPECT_TRUE(box->isWindow());
}

TEST(EasyLoading, SpinnerStaysUntilDismissedAndToastsTimeOut) {
    Host h;
    EasyLoading::show();
    EXPECT_TRUE(EasyLoading::isShow());
    EXPECT_EQ(EasyLoading::currentText(), "");
    testutil::drainEvents();
    ASSERT_NE(h.box(), nullptr);
    // Unlike a toast, the spinner is centred vertically, at half of 600.
    EXPECT_NEAR(h.box()->geometry().center().y() - h.root.mapToGlobal(QPoint(0, 0)).y(), 300, 1);
    EasyLoading::dismiss();
    EXPECT_TRUE(testutil::waitUntil([] { return !EasyLoading::isShow(); })) << "after its fade-out";
    EasyLoading::dismiss();  // nothing shown: no effect

    EasyLoading::showToast("short", 50);
    EXPECT_TRUE(EasyLoading::isShow());
    EXPECT_TRUE(testutil::waitUntil([] { return !EasyLoading::isShow(); }));
    // A separate wait, since isShow() may turn false before the box is hidden.
    EXPECT_TRUE(testutil::waitUntil([&] { return h.box() == nullptr; }));
}

// Every message of the interface that fits the window reads whole: a toast's box grows with its text.
TEST(EasyLoading, EveryMessageThatFitsTheWindowReadsWhole) {
    Host h;
    // Wide enough that few messages reach the limit of 1400 used below.
    h.root.resize(1600, 600);
    // Fractional advances, as a desktop's unhinted fonts give (this platform's are whole pixels).
    QFont font = h.root.font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    h.root.setFont(font);
    QFile file(QStringLiteral(":/assets/properties/panel_en-US.properties"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    int checked = 0;
    QStringList cut;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        // Skips comments, lines without a key, and values with backslash escapes, which this
        // simple reader does not decode.
        if (line.startsWith('#') || eq <= 0 || line.contains('\\')) continue;
        // Splits at the first equals sign, so a value may contain more of them.
        const QString text = QString::fromUtf8(line.mid(eq + 1)).trimmed();
        if (text.isEmpty()) continue;
        EasyLoading::showError(text);
        testutil::drainEvents();
        ASSERT_NE(EasyLoading::contentWidget(), nullptr);
        // Text this wide may be shortened rightly, so it is not judged.
        if (EasyLoading::contentWidget()->width() > 1400) continue;
        if (EasyLoading::shownText() != text) cut << EasyLoading::shownText();
        ++checked;
    }
    // Guards against passing because hardly any line was read.
    EXPECT_GT(checked, 400);
    EXPECT_TRUE(cut.isEmpty()) << cut.size() << " cut, as " << cut.mid(0, 5).join(QStringLiteral(" | ")).toStdString();
}

TEST(EasyLoading, ATextWiderThanTheWindowIsElidedWithinIt) {
    Host h;
    h.root.resize(300, 600);
    const QString text = QStringLiteral("A message far longer than the three hundred pixels of this narrow window");
    EasyLoading::showError(text);
    testutil::drainEvents();
    ASSERT_NE(EasyLoading::contentWidget(), nullptr);
    // The shortened text must end in the single ellipsis character, not three dots.
    EXPECT_TRUE(EasyLoading::shownText().endsWith(QChar(0x2026))) << EasyLoading::shownText().toStdString();
    EXPECT_LE(EasyLoading::contentWidget()->width(), 300);
}
