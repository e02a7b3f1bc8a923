// The popover and popup-menu buttons: list heights, open flags, enabled rules and callbacks.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "kit_window.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/popover/popover_button.h"

namespace {

// Opens popovers from each kind of button in a 1000 x 700 window and checks the panel's place and
// size, the button's look and its callbacks. A test places a button, taps it, reads the panel
// through the button's lastPopover() handle, and closes it with a tap on the barrier or with
// closePopover() and a value. Open routes are listed application-wide, so loops close one popover
// and let it settle before the next button is made. Expected sizes are sums of entry heights,
// paddings and gaps.
constexpr double kInf = BoxConstraints::kInfinity;

// Returns a function that makes the entries, so each call of it yields fresh labels without a
// parent. With n = 0 the list is empty, which the buttons treat as a case of its own.
PopoverEntries rows(int n, int height = 36) {
    return [n, height] {
        QList<QWidget*> list;
        for (int i = 0; i < n; ++i) {
            auto* row = new QLabel(QStringLiteral("Entry %1").arg(i + 1));
            row->setObjectName(QStringLiteral("entry%1").arg(i));
            row->setFixedHeight(height);
            list << row;
        }
        return list;
    };
}

class ButtonTest : public KitWindowTest {
protected:
    template <class W>
    W* place(W* w, QRect r = {100, 100, 120, 36}) {
        // setParent() hides a widget, so show() has to come after it.
        w->setParent(&window);
        w->setGeometry(r);
        w->show();
        return w;
    }
    static void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    // Gives null when the popover has no route or its page is of another type. panelOf() does not
    // check for that, so it may be used only while a popover is open.
    static PopoverItem* itemOf(const PopoverHandle& h) {
        return h.route() ? qobject_cast<PopoverItem*>(h.route()->page()) : nullptr;
    }
    static QRectF panelOf(const PopoverHandle& h) { return itemOf(h)->position()->panelRect(); }
    void barrierTap() {
        // A failure here ends only this helper, not the test that called it.
        ASSERT_FALSE(ModalRoute::openRoutes().isEmpty());
        QWidget* page = ModalRoute::openRoutes().last()->page();
        // (990, 690) is close to the lower right corner of the window, outside the panels opened
        // in these tests.
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(990, 690));
    }
    // Samples 3 pixels in from the left edge at half height, where the background shows rather
    // than the middle of the content.
    static QColor centreColour(QWidget* w) { return w->grab().toImage().pixelColor(3, w->height() / 2); }
};

}  // namespace

TEST_F(ButtonTest, PopoverButtonListIsThirtySixPerEntryPlusTwentyOrNothing) {
    for (int n : {0, 1, 4}) {
        int calls = 0;
        PopoverButton::Options o;
        o.listPadding = 10;
        o.callback = [&] { ++calls; };
        auto* b = place(new PopoverButton(rows(n), new QLabel(QStringLiteral("FILE")), o));
        tap(b);
        ASSERT_TRUE(b->lastPopover().route());
        // Four entries give 4 * 36 + 2 * 10 = 164. Without entries the height is 0, not the 20 of
        // padding alone.
        EXPECT_EQ(panelOf(b->lastPopover()).height(), n == 0 ? 0 : n * 36 + 20) << n;
        // Below the button with the 8 gap.
        EXPECT_EQ(panelOf(b->lastPopover()).top(), 100 + 36 + 8);
        EXPECT_EQ(calls, 0) << "the flat form calls back only after closing";
        barrierTap();
        // The callback comes with the tap itself; it does not wait for the closing to settle.
        EXPECT_EQ(calls, 1);
        settle();
        delete b;
    }
}

TEST_F(ButtonTest, PopoverButtonTapAreaFormCallsBeforeAndAfterAndOnlyWhileEnabled) {
    for (bool enabled : {true, false}) {
        std::vector<bool> openAtCall;
        PopoverButton::Options o;
        o.flatButton = false;
        o.enabled = enabled;
        o.popoverHeight = 120;
        // Notes at each call whether a route is open. Two entries of false mean one call before
        // the popover opens and one after it has left the open list.
        o.callback = [&] { openAtCall.push_back(!ModalRoute::openRoutes().isEmpty()); };
        auto* b = place(new PopoverButton(rows(2), new QLabel(QStringLiteral("user")), o));
        tap(b);
        if (!enabled) {
            EXPECT_TRUE(openAtCall.empty());
            EXPECT_TRUE(ModalRoute::openRoutes().isEmpty());
            delete b;
            continue;
        }
        EXPECT_EQ(openAtCall, std::vector<bool>{false});
        EXPECT_EQ(panelOf(b->lastPopover()).height(), 120) << "the given popover height wins";
        // Closes from a widget inside the panel, as an entry would, and passes a value along.
        ASSERT_TRUE(closePopover(itemOf(b->lastPopover())->panel()->content(), QVariant(1)));
        EXPECT_EQ(openAtCall, (std::vector<bool>{false, false}));
        settle();
        delete b;
    }
}

TEST_F(ButtonTest, SelectedEffectButtonIsGreyOnlyWhileOpenAndEnabled) {
    // The width is limited to 200 and the height is left open, so the panel takes the full 3 * 36
    // + 20 = 128 its entries need.
    auto* b = place(new PopoverSelectedEffectButton(rows(3), new QWidget, BoxConstraints{0, 200, 0, kInf}, true));
    const QColor closed = centreColour(b);
    EXPECT_NE(closed.rgba(), PopoverSelectedEffectButton::openColor().rgba());
    tap(b);
    EXPECT_TRUE(b->isOpen());
    EXPECT_EQ(centreColour(b).rgba(), PopoverSelectedEffectButton::openColor().rgba());
    const QRectF panel = panelOf(b->lastPopover());
    EXPECT_EQ(panel.height(), 3 * 36 + 20);
    // Shifted 20 left and 14 down.
    EXPECT_EQ(panel.topLeft(), QPointF(100 - 20, 100 + 36 + 14));
    barrierTap();
    EXPECT_FALSE(b->isOpen()) << "a tap outside clears the flag too";
    EXPECT_EQ(centreColour(b).rgba(), closed.rgba());

    auto* off = place(new PopoverSelectedEffectButton(rows(3), new QWidget, std::nullopt, false), {300, 100, 40, 40});
    tap(off);
    EXPECT_TRUE(ModalRoute::openRoutes().isEmpty());
    // The tap was ignored, so the popover is asked for directly. Even then a disabled button must
    // not turn grey.
    off->open();  // even if something opened it
    EXPECT_EQ(centreColour(off).rgba(), closed.rgba());
}

TEST_F(ButtonTest, CustomButtonHeightsFollowTheVisibleRowsAndItsListScrolls) {
    struct Row {
        int choices;
        std::optional<int> visible;
        double height;
        bool scrolls;
    };
    // The height follows the number of visible rows, not the choices: 5 * 38 + 20 = 210 for twelve
    // choices and for two alike. Without that number the entries count, 2 * 38 + 20 = 96, and
    // without choices it is 0. Only twelve rows, 456 high, are more than 210 can show.
    for (const Row& r : {Row{12, 5, 210, true}, Row{2, 5, 210, false}, Row{2, {}, 96, false}, Row{0, 5, 0, false}}) {
        auto* b = place(new PopOverCustomButton(rows(r.choices, 38), new QLabel(QStringLiteral("English")),
                                                std::nullopt, r.visible),
                        {100, 100, 300, 38});
        tap(b);
        SCOPED_TRACE(r.choices);
        EXPECT_TRUE(b->isOpen());
        const QRectF panel = panelOf(b->lastPopover());
        EXPECT_EQ(panel.height(), r.height);
        if (r.choices > 0) {
            EXPECT_EQ(panel.width(), 440) << "as wide as the popover allows";
            auto* list = qobject_cast<QScrollArea*>(itemOf(b->lastPopover())->panel()->content());
            ASSERT_NE(list, nullptr);
            // A scroll bar whose maximum is 0 has nowhere to go, so this tells whether the rows
            // overflow the list.
            EXPECT_EQ(list->verticalScrollBar()->maximum() > 0, r.scrolls);
        }
        barrierTap();
        EXPECT_FALSE(b->isOpen());
        settle();
        delete b;
    }
}

TEST_F(ButtonTest, CustomButtonArrowFlipsAndTakesTheLabelColour) {
    auto* plain = place(new PopOverCustomButton(rows(2, 38), new QLabel(QStringLiteral("mm")), std::nullopt),
                        {100, 100, 300, 38});
    EXPECT_EQ(plain->arrowColor(), ThemeDataExtension::primaryTextColor40());
    auto* arrow = plain->findChild<QLabel*>(QStringLiteral("popOverCustomArrow"));
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->text(), IconFont::glyph(58975));
    // The arrow has to change with the opening and return to its first glyph when the barrier
    // closes the popover, not only after a choice.
    tap(plain);
    EXPECT_EQ(arrow->text(), IconFont::glyph(58977));
    barrierTap();
    EXPECT_EQ(arrow->text(), IconFont::glyph(58975));
    // Never placed in the window, since the colour is known from construction. Without a parent it
    // has to be deleted by hand.
    auto* tinted = new PopOverCustomButton(rows(2, 38), new QLabel(QStringLiteral("mm")), QColor(0xFF3183FF));
    EXPECT_EQ(tinted->arrowColor(), QColor(0xFF3183FF));
    delete tinted;
}

TEST_F(ButtonTest, AResultAfterTheButtonIsGoneDoesNothing) {
    auto* b = place(new PopOverCustomButton(rows(2, 38), new QLabel(QStringLiteral("mm")), std::nullopt),
                    {100, 100, 300, 38});
    tap(b);
    // The handle is copied before the button goes, as it cannot be asked for afterwards. The
    // popover stays open without its button, and closing it must still complete the handle without
    // touching the deleted button.
    PopoverHandle h = b->lastPopover();
    delete b;
    barrierTap();
    EXPECT_TRUE(h.isDone());
}

TEST_F(ButtonTest, PopupMenuButtonOpensBelowTheGrownRectangleAndCancelsOnlyWithoutValue) {
    int opened = 0, cancelled = 0;
    CustomPopupMenuButton::Options o;
    o.offset = QPointF(0, 6);
    // Caps the panel at 296 x 440. The two entries of 48 need only 96, so the cap must not stretch
    // it.
    o.constraints = BoxConstraints{0, 296, 0, 440};
    o.onOpened = [&] { ++opened; };
    o.onCancelled = [&] { ++cancelled; };
    auto* pel = place(new PelCustomPopupMenuButton(rows(2, 48), new QLabel(QStringLiteral("Colour")), o),
                      {400, 100, 60, 44});
    CustomPopupMenuButton* b = pel->button();
    EXPECT_GE(b->width(), 44);
    EXPECT_GE(b->height(), 44);
    tap(b);
    EXPECT_EQ(opened, 1);
    const QRectF panel = panelOf(b->lastPopover());
    // 10 free below the control grown by 6, centred on it.
    EXPECT_EQ(panel.top(), 100 + 44 + 6 + 10);
    EXPECT_NEAR(panel.center().x(), 430, 0.5);
    EXPECT_EQ(panel.height(), 96) << "as small as its entries";
    barrierTap();
    EXPECT_EQ(cancelled, 1);

    tap(b);
    EXPECT_EQ(opened, 2);
    // A tap on the barrier brings no value and counts as a cancel. This close carries one, so the
    // count stays at 1.
    closePopover(itemOf(b->lastPopover())->panel()->content(), QVariant(true));
    EXPECT_EQ(cancelled, 1) << "a close with a value is no cancel";
}

TEST_F(ButtonTest, PopupMenuButtonNearAnEdgeKeepsTenFromIt) {
    CustomPopupMenuButton::Options o;
    o.onOpened = [] {};
    auto* left = place(new CustomPopupMenuButton(rows(1, 40), new QLabel(QStringLiteral("L")), o), {5, 100, 44, 44});
    // The entry is 300 wide, far wider than the 44 of the button, so that centring it would push
    // the panel over the window's edge.
    auto wide = [] {
        auto* w = new QLabel(QStringLiteral("wide entry"));
        w->setFixedSize(300, 40);
        return QList<QWidget*>{w};
    };
    auto* l = place(new CustomPopupMenuButton(wide, new QLabel(QStringLiteral("L")), o), {5, 100, 44, 44});
    tap(l);
    // Centred on the button the panel would start at 27 - 150 = -123, so it is moved right until
    // 10 are free.
    EXPECT_EQ(panelOf(l->lastPopover()).left(), 10);
    barrierTap();
    auto* r = place(new CustomPopupMenuButton(wide, new QLabel(QStringLiteral("R")), o), {950, 100, 44, 44});
    tap(r);
    // Centred it would end at 972 + 150 = 1122, so it is moved left to end at 990.
    EXPECT_EQ(panelOf(r->lastPopover()).right(), 1000 - 10);
    barrierTap();
    // Too close to the bottom: it opens above, 10 free.
    auto* low = place(new CustomPopupMenuButton(wide, new QLabel(QStringLiteral("B")), o), {500, 650, 44, 44});
    tap(low);
    // Below the button it would start at 650 + 44 + 10 = 704, already outside the window of 700.
    EXPECT_EQ(panelOf(low->lastPopover()).bottom(), 650 - 10);
    barrierTap();
    delete left;
}

TEST_F(ButtonTest, EmptyOrDisabledPopupMenuButtonDoesNothing) {
    int opened = 0;
    CustomPopupMenuButton::Options o;
    o.onOpened = [&] { ++opened; };
    auto* empty = place(new CustomPopupMenuButton(rows(0), new QLabel(QStringLiteral("shape")), o));
    tap(empty);
    EXPECT_EQ(opened, 0);
    // Without entries the tap must open no route at all, rather than an empty panel with a barrier
    // in front of the window.
    EXPECT_TRUE(ModalRoute::openRoutes().isEmpty());

    o.enabled = false;
    auto* label = new QLabel(QStringLiteral("shape"));
    auto* off = place(new CustomPopupMenuButton(rows(3), label, o), {300, 100, 44, 44});
    tap(off);
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(ModalRoute::openRoutes().isEmpty());
    EXPECT_TRUE(label->isVisible());
    // Qt disables the children of a disabled widget, so the button has to keep its off state to
    // itself instead of disabling its own widget.
    EXPECT_TRUE(label->isEnabled()) << "the content still shows as it is";
}
