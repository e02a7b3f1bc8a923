// The dialog frames: the confirmation dialog's agree rule and close order, and the standard frame.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "kit_window.h"
#include "localization/string_ext.h"
#include "theme/icon_font.h"
#include "widgets/dialog_content/dialog_common_content_widget.h"
#include "widgets/dialog_content/dialog_public_widget.h"
#include "widgets/dialog_content/glyph_button.h"
#include "widgets/easy_loading/easy_loading.h"

namespace {

// Opens dialogs in a kit window, sends them synthetic clicks, and checks state, geometry and
// painted pixels. The confirmation dialog's tests go through the fixture's open(), whose callbacks
// write to a shared record; each callback also notes whether a route was still open when it ran,
// which is how the close-before-callback order is shown. The frame's tests build their own dialog
// and, where they loop, pop its route themselves, as the frame leaves closing to its caller. Every
// opening is followed by settle() before geometry is read or a click is sent.
struct Calls {
    int cancel = 0, confirm = 0;
    // Starts as true so that a callback that never ran fails the later EXPECT_FALSE instead of
    // passing by default.
    bool routeOpenAtCallback = true;
    std::vector<bool> agreements;
};

class PublicDialogTest : public KitWindowTest {
protected:
    // The toast is reached through static calls and does not belong to the fixture, so one left
    // showing could make isShow() true in the next test. It goes before the base class takes its
    // own part down.
    void TearDown() override {
        EasyLoading::dismiss(false);
        KitWindowTest::TearDown();
    }
    // Replaces dialog and route on each call, so a test that opens several in turn must be done
    // with the last one first. The flag the dialog starts with is the owner's; a click on the row
    // only adds to calls.agreements until the test calls setAgreed().
    DialogPublicWidget* open(DialogBottonType type, bool agreed, const QString& text = QStringLiteral("Use the fonts?")) {
        dialog = new DialogPublicWidget(
            QStringLiteral("Fonts"), text, QStringLiteral("Cancel"), QStringLiteral("Confirm"),
            [this] {
                ++calls.cancel;
                // Asks for any open route, not this dialog's own, so the answer means something
                // only while one dialog is open at a time.
                calls.routeOpenAtCallback = !ModalRoute::openRoutes().isEmpty();
            },
            [this] {
                ++calls.confirm;
                calls.routeOpenAtCallback = !ModalRoute::openRoutes().isEmpty();
            },
            type, [this](bool v) { calls.agreements.push_back(v); }, agreed);
        route = showKitDialog(&window, dialog);
        settle();
        return dialog;
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    // The colour of the darkest pixel of a text drawn on white.
    static QColor inkOf(QWidget* w) {
        const QImage img = w->grab().toImage();
        // White is the starting point, so a picture with nothing darker returns white and fails
        // the colour checks.
        QColor best(Qt::white);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.lightness() < best.lightness()) best = c;
            }
        return best;
    }

    // Text edges blend into the white; the glyphs' cores keep the colour within a step.
    static bool near(const QColor& a, QRgb b) {
        // This constructor drops the alpha, so the leading FF of the expected values takes no part
        // in the comparison.
        const QColor c(b);
        // Three steps either way on each channel: for an expected red of 0x8F, which is 143, 140
        // to 146 pass.
        return std::abs(a.red() - c.red()) <= 3 && std::abs(a.green() - c.green()) <= 3 &&
               std::abs(a.blue() - c.blue()) <= 3;
    }

    Calls calls;
    DialogPublicWidget* dialog = nullptr;
    // Turns null when the route is deleted, which lets a test tell a route that is popped from one
    // that is gone.
    QPointer<ModalRoute> route;
};

}  // namespace

TEST_F(PublicDialogTest, ConfirmBeforeAgreeingShowsTheToastAndStaysOpen) {
    open(DialogBottonType::doubleButton, false);
    click(dialog->confirmButton());
    EXPECT_EQ(calls.confirm, 0);
    EXPECT_FALSE(route->isPopped());
    EXPECT_TRUE(EasyLoading::isShow());
    EXPECT_EQ(EasyLoading::currentBody(), EasyLoading::Body::info);
    EXPECT_EQ(EasyLoading::currentText(), StringExt::localString(QStringLiteral("CHECK_AGREE")));
    // The comparison above would also hold if both sides were the bare key, so this line rules
    // that out.
    EXPECT_NE(EasyLoading::currentText(), QStringLiteral("CHECK_AGREE")) << "the key's translation is shown";
}

TEST_F(PublicDialogTest, AgreeThenConfirmClosesFirstAndCallsOnce) {
    open(DialogBottonType::doubleButton, false);
    // The owner keeps the flag and hands it back, as a rebuild would.
    click(dialog->agreeRow());
    ASSERT_EQ(calls.agreements, std::vector<bool>{true});
    dialog->setAgreed(true);
    click(dialog->confirmButton());
    EXPECT_EQ(calls.confirm, 1);
    EXPECT_FALSE(calls.routeOpenAtCallback) << "the dialog is closed before the callback runs";
    // Popping and deleting are separate steps: the route can still be asked right after the click,
    // and is gone once settle() has run.
    EXPECT_TRUE(route->isPopped());
    EXPECT_FALSE(EasyLoading::isShow());
    settle();
    EXPECT_TRUE(route.isNull());
}

TEST_F(PublicDialogTest, CancelClosesFirstForEveryButtonType) {
    struct Row {
        DialogBottonType type;
        bool hasCancel, hasConfirm;
    };
    for (const Row& r : {Row{DialogBottonType::doubleButton, true, true},
                         Row{DialogBottonType::singleCancelButton, true, false},
                         Row{DialogBottonType::singleConfirmButton, false, true}}) {
        // Clears the counts, so each row can expect exactly one call, and sets routeOpenAtCallback
        // back to true.
        calls = {};
        // Opened as agreed, otherwise the row with only a confirm button would get the toast
        // instead of closing.
        open(r.type, true);
        SCOPED_TRACE(int(r.type));
        EXPECT_EQ(dialog->cancelButton() != nullptr, r.hasCancel);
        EXPECT_EQ(dialog->confirmButton() != nullptr, r.hasConfirm);
        // With both buttons present this is the cancel button; confirming such a dialog is covered
        // by the test above.
        QWidget* only = r.hasCancel ? dialog->cancelButton() : dialog->confirmButton();
        if (!(r.hasCancel && r.hasConfirm)) {
            EXPECT_EQ(only->width(), dialog->box()->width()) << "a single button spans the box";
        } else {
            // One pixel of slack lets an odd width be split, such as 381 into 190 and 191.
            EXPECT_NEAR(dialog->cancelButton()->width(), dialog->confirmButton()->width(), 1);
        }
        click(only);
        EXPECT_EQ(calls.cancel, r.hasCancel ? 1 : 0);
        EXPECT_EQ(calls.confirm, r.hasCancel ? 0 : 1);
        EXPECT_FALSE(calls.routeOpenAtCallback);
        EXPECT_TRUE(route->isPopped());
        settle();
    }
}

TEST_F(PublicDialogTest, TheRowKeepsItsTickAndTheConfirmColourFollowsTheOwner) {
    open(DialogBottonType::doubleButton, false);
    bool agreed = false;
    const QColor unagreed = inkOf(dialog->confirmButton());
    EXPECT_TRUE(near(unagreed, 0xFF8FEDE9)) << unagreed.name().toStdString();
    // The first click reports true and ticks the row, and setAgreed(true) then gives the stronger
    // colour; the second click reports false and the paler colour returns. The colour is read only
    // after setAgreed(), since it follows the owner's flag and not the click.
    for (bool expected : {true, false}) {
        click(dialog->agreeRow());
        agreed = calls.agreements.back();
        EXPECT_EQ(agreed, expected);
        EXPECT_EQ(dialog->agreeRow()->checked(), expected);
        dialog->setAgreed(agreed);
        const QColor ink = inkOf(dialog->confirmButton());
        EXPECT_TRUE(near(ink, expected ? 0xFF1ECAD3 : 0xFF8FEDE9)) << ink.name().toStdString();
    }
    EXPECT_EQ(calls.agreements, (std::vector<bool>{true, false}));
    // A new flag from the owner leaves the row's own tick alone.
    dialog->setAgreed(true);
    EXPECT_FALSE(dialog->agreeRow()->checked());
}

TEST_F(PublicDialogTest, ALongTextScrollsWhileTheRestStaysPut) {
    QString text;
    for (int i = 0; i < 60; ++i) text += QStringLiteral("This sentence explains what the system fonts are used for. ");
    open(DialogBottonType::doubleButton, false, text);
    const QSize box = dialog->box()->size();
    EXPECT_EQ(box, QSize(380, 340));
    QScrollBar* bar = dialog->textArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the text overflows its area";
    // Positions are relative to the parent, so they can be compared before and after scrolling
    // without regard to where the box stands.
    const QPoint title = dialog->titleLabel()->pos(), row = dialog->agreeRow()->pos(),
                 confirm = dialog->confirmButton()->pos();
    EXPECT_EQ(title.y(), 0);
    EXPECT_EQ(confirm.y() + dialog->confirmButton()->height(), 340);
    bar->setValue(bar->maximum());
    EXPECT_EQ(dialog->titleLabel()->pos(), title);
    EXPECT_EQ(dialog->agreeRow()->pos(), row);
    EXPECT_EQ(dialog->confirmButton()->pos(), confirm);
}

TEST_F(PublicDialogTest, TheDialogAreaIsTintedThroughAndTheBoxIsWhite) {
    open(DialogBottonType::doubleButton, false);
    // Starts transparent, and the render flags leave out the window background, so the alpha read
    // below comes from the dialog's own painting.
    QImage img(dialog->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    dialog->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor tint = img.pixelColor(5, 5);
    EXPECT_EQ(tint.alpha(), 0x33);
    // Premultiplied storage at alpha 0x33, a fifth, rounds the colour: green 0x1A is 26, stored as
    // 5 and read back as 25; blue 0x20 is 32, stored as 6 and read back as 30. Both stay within
    // the three steps that near() allows.
    EXPECT_TRUE(near(QColor(tint.rgb()), 0xFF131A20)) << tint.name().toStdString();
    EXPECT_EQ(img.pixelColor(dialog->box()->geometry().center() + QPoint(0, -60)), QColor(Qt::white));
}

TEST_F(PublicDialogTest, AShortTextGivesABoxOfTheColumnsHeight) {
    open(DialogBottonType::doubleButton, false,
         QStringLiteral("The design workspace can list the fonts installed on this computer. Allow it to read the "
                        "system fonts?"));
    EXPECT_EQ(dialog->box()->width(), 380);
    // Strictly below the 340 that the long text reaches, so the height follows the text up to that
    // limit.
    EXPECT_LT(dialog->box()->height(), 340);
    EXPECT_EQ(dialog->textArea()->verticalScrollBar()->maximum(), 0) << "a text that fits does not scroll";
    EXPECT_EQ(dialog->box()->geometry().center(), dialog->rect().center());
}

TEST_F(KitWindowTest, FrameShowsTheGlyphOfItsIconKindAndThePressRunsTheCallback) {
    struct Row {
        const char* kind;
        char16_t glyph;
    };
    for (const Row& r : {Row{"close", IconFont::close}, Row{"jian", IconFont::minimise}}) {
        int closes = 0;
        auto* content = new QLabel(QStringLiteral("content"));
        auto* frame = new DialogCommonContentWidget(QStringLiteral("Tasks"), 640, 380, QString::fromLatin1(r.kind),
                                                    [&] { ++closes; }, content);
        QPointer<ModalRoute> route = showKitDialog(&window, frame);
        settle();
        auto* button = qobject_cast<GlyphButton*>(frame->closeButton());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->codePoint(), r.glyph) << r.kind;
        EXPECT_EQ(button->size(), QSize(24, 24));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(closes, 1);
        EXPECT_FALSE(route->isPopped()) << "the frame never closes itself";
        // Box 640 x 380 centred; title bar 42 high; the content fills the rest.
        EXPECT_EQ(frame->box()->size(), QSize(640, 380));
        EXPECT_EQ(frame->box()->geometry().center(), frame->rect().center());
        EXPECT_EQ(frame->titleBar()->height(), 42);
        EXPECT_EQ(content->geometry(), QRect(0, 42, 640, 338));
        // The frame's callback holds a reference to closes, which ends with this pass, so the
        // route is popped and settled before the next one.
        route->pop();
        settle();
    }
}

TEST_F(KitWindowTest, FrameTakesTheCallersAlignmentAndScrollsItsContentOnRequest) {
    auto* content = new QWidget;
    // Far taller than the 380 box, so a scroll range must appear.
    content->setMinimumHeight(2000);
    auto* frame = new DialogCommonContentWidget(QStringLiteral("Terms"), 640, 380, QStringLiteral("close"), [] {},
                                                content, true, Qt::AlignTop | Qt::AlignHCenter);
    showKitDialog(&window, frame);
    settle();
    // Centred across, which puts the left edge at 180, and flush with the top as Qt::AlignTop
    // asks.
    EXPECT_EQ(frame->box()->geometry(), QRect((1000 - 640) / 2, 0, 640, 380));
    ASSERT_NE(frame->scrollArea(), nullptr);
    EXPECT_GT(frame->scrollArea()->verticalScrollBar()->maximum(), 0);
}

TEST_F(KitWindowTest, FrameIsNeverLargerThanTheWindowAndItsCloseButtonShowsWhole) {
    // The kit window is 1000 x 700.
    struct Row {
        QSize asked, shown;
    };
    // Each side is limited on its own: 1050 x 686 loses only width, 900 x 780 only height, 1200 x
    // 830 both, and 640 x 380 nothing.
    for (const Row& r : {Row{{1050, 686}, {1000, 686}}, Row{{900, 780}, {900, 700}}, Row{{1200, 830}, {1000, 700}},
                         Row{{640, 380}, {640, 380}}}) {
        SCOPED_TRACE(testing::Message() << r.asked.width() << " x " << r.asked.height());
        auto* frame = new DialogCommonContentWidget(QStringLiteral("Save"), r.asked.width(), r.asked.height(),
                                                    QStringLiteral("close"), [] {}, new QLabel(QStringLiteral("c")));
        QPointer<ModalRoute> route = showKitDialog(&window, frame);
        settle();
        EXPECT_EQ(frame->size(), window.size());
        EXPECT_EQ(frame->box()->size(), r.shown);
        EXPECT_TRUE(frame->rect().contains(frame->box()->geometry()));
        // The visible region leaves out whatever an ancestor clips, so a button partly past an
        // edge would give a smaller rectangle than its own.
        EXPECT_EQ(frame->closeButton()->visibleRegion().boundingRect(), frame->closeButton()->rect());
        route->pop();
        settle();
    }
}
