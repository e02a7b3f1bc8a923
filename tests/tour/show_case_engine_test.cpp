// The showcase engine: the walk's transitions with their notices, the card placement, the overlay
// over real widgets (hole, tap box, card, following the target) and the quit handling's dismissal.
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "support/frame_fixture.h"
#include "pages/guide/app_guide.h"
#include "pages/guide/show_case_widget.h"
#include "route/app_widget.h"
#include "support/test_util.h"

namespace {

// One row drives a fresh engine state through ops in order and compares what is left of the log
// with notices. A step of std::nullopt means that no walk is running at the end, and the same
// field supplies the expected value of isRunning().
struct WalkCase {
    const char* name;
    QStringList ops;  // "start", "next", "prev", "dismiss", "completed:KEY", "clear" (forget the log)
    QStringList notices;
    std::optional<int> step;
};

// Plays the ops against s and returns the notices as text. The handlers write into the local log,
// so the order of the returned lines is the order in which the engine called them. For example
// start followed by next gives "start 0 a", "complete 0 a", "start 1 b".
QStringList runWalk(ShowCaseWidgetState& s, const QStringList& ops) {
    QStringList log;
    s.onStart = [&](int i, const QString& k) { log << QStringLiteral("start %1 %2").arg(i).arg(k); };
    s.onComplete = [&](int i, const QString& k) { log << QStringLiteral("complete %1 %2").arg(i).arg(k); };
    s.onFinish = [&] { log << QStringLiteral("finish"); };
    // An op that matches no branch is skipped silently, so a misspelt op shows up only through the
    // row's expectations. For "completed:b" the key is what follows the ten characters of the
    // prefix.
    for (const QString& op : ops) {
        // The walk has three keys, so step 2 is the last one and a third next ends the walk.
        if (op == "start") s.startShowCase({"a", "b", "c"});
        else if (op == "next") s.next();
        else if (op == "prev") s.previous();
        else if (op == "dismiss") s.dismiss();
        else if (op.startsWith("completed:")) s.completed(op.mid(10));
        else if (op == "clear") log.clear();
    }
    // The handlers hold references to log, which dies with this call, while the caller goes on
    // using s. Left in place, a later transition would write to a destroyed list.
    s.onStart = nullptr;
    s.onComplete = nullptr;
    s.onFinish = nullptr;
    return log;
}

}  // namespace

TEST(ShowcaseWalk, TransitionsAndTheirNotices) {
    // A "clear" in the ops drops the notices of the set-up steps, so a row lists just the reaction
    // to what comes after it. Rows without "clear" also check the opening notices, or their
    // absence while idle.
    const WalkCase cases[] = {
        {"start reports step 0", {"start"}, {"start 0 a"}, 0},
        {"previous at step 0 does nothing", {"start", "clear", "prev"}, {}, 0},
        {"previous reports the step it leaves", {"start", "next", "clear", "prev"}, {"complete 1 b", "start 0 a"}, 0},
        {"the last next completes, then finishes", {"start", "next", "next", "clear", "next"}, {"complete 2 c", "finish"}, std::nullopt},
        {"dismiss reports nothing", {"start", "next", "clear", "dismiss"}, {}, std::nullopt},
        {"a restart reports step 0 and no completion", {"start", "next", "clear", "start"}, {"start 0 a"}, 0},
        {"completed with another key does nothing", {"start", "clear", "completed:b"}, {}, 0},
        {"completed with the current key moves on", {"start", "clear", "completed:a"}, {"complete 0 a", "start 1 b"}, 1},
        {"next while idle does nothing", {"next", "prev", "completed:a"}, {}, std::nullopt},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is new for each row, so a walk left running by one row cannot decide the
        // outcome of the next.
        ShowCaseWidgetState s;
        EXPECT_EQ(runWalk(s, c.ops), c.notices);
        EXPECT_EQ(s.currentStep(), c.step);
        // Ties the two ways of asking together: isRunning() must be true exactly when
        // currentStep() holds a value.
        EXPECT_EQ(s.isRunning(), c.step.has_value());
    }
}

TEST(ShowcaseWalk, DependentsHearOnlyWhenTheActiveKeyChanges) {
    ShowCaseWidgetState s;
    int heard = 0;
    // The lambda runs directly inside the emitting call, so the counter is up to date as soon as a
    // transition returns and no event loop is needed.
    QObject::connect(&s, &ShowCaseWidgetState::activeKeyChanged, [&] { ++heard; });
    s.startShowCase({"a", "b"});
    s.startShowCase({"a", "b"});  // same active key
    // The walk is still at step 0, so this changes neither the step nor the key. The single notice
    // so far is the change from no key to "a".
    s.previous();
    EXPECT_EQ(heard, 1);
    s.next();
    s.dismiss();
    s.dismiss();
    // The two further notices are "a" to "b" from next() and "b" to no key from the first
    // dismiss(). The second dismiss() finds nothing active and adds none.
    EXPECT_EQ(heard, 3);
}

namespace {
// The four edges are optional, and an empty one is an expectation too: placeCard must leave that
// edge unset. A row therefore fails if the placement fixes both left and right where one is
// expected.
struct PlaceCase {
    const char* name;
    CardPlacementInput in;
    std::optional<double> top, bottom, left, right;
    bool below;
};

// Builds a target 40 wide and 40 high around centreX, at the same height in the middle of the
// screen, so rows built from it differ in the horizontal result alone. The card height keeps its
// default.
CardPlacementInput centred(double centreX) {
    CardPlacementInput in;
    in.left = centreX - 20;
    in.right = centreX + 20;
    in.top = 500;
    in.bottom = 540;
    in.screen = QSizeF(1920, 1080);
    return in;
}
}  // namespace

TEST(ShowcasePlacement, Table) {
    // The base input: a target 200 wide with its centre at x = 900, touching the top of the
    // screen. The other inputs are copies with a few fields changed, so a field set here reaches
    // them as well.
    CardPlacementInput top;
    top.left = 800;
    top.right = 1000;
    top.top = 0;
    top.bottom = 50;
    top.screen = QSizeF(1920, 1080);
    top.cardHeight = 400;

    CardPlacementInput low = top;  // room below 480 >= 400
    low.top = 500;
    low.bottom = 600;
    CardPlacementInput inset = low;  // the inset leaves 280 below, 500 above
    inset.bottomInset = 200;

    // Sets two opposite edges at once to pin which of them wins. The expected row keeps bottom 300
    // and leaves top empty, and bothH does the same with right and left.
    CardPlacementInput bothV = top;
    bothV.cardTop = 45;
    bothV.cardBottom = 300;
    CardPlacementInput bothH = top;
    bothH.cardLeft = 80;
    bothH.cardRight = 310;
    // There is room below for this target, yet the row expects below to be false, because the
    // position is asked for explicitly. The given cardTop of 120 is then used as it is.
    CardPlacementInput forced = low;
    forced.cardPosition = TooltipPosition::right;
    forced.cardTop = 120;

    // How the numbers arise: a card below starts 7 above the target's bottom edge, so 540 gives
    // 533 and 50 gives 43. A card above is given as a distance from the screen's bottom, 1080 -
    // 507 = 573, so it ends 7 below the target's top of 500. Centring on 900 gives left 700, which
    // is 200 less. Centre 300 is expected at 16 rather than 100, and centre 1800 at 1920 - 408 =
    // 1512.
    const PlaceCase cases[] = {
        {"centre 300 keeps 16 from the left", centred(300), 533, {}, 16, {}, true},
        {"centre 1800 keeps 408 from the right", centred(1800), 533, {}, 1512, {}, true},
        {"centre 900 is centred", centred(900), 533, {}, 700, {}, true},
        {"a target at the top gets the card below", top, 43, {}, 700, {}, true},
        {"room below", low, 593, {}, 700, {}, true},
        {"a bottom inset shrinks the room below", inset, {}, 1080 - (497 + 10), 700, {}, false},
        {"cardBottom wins over cardTop", bothV, {}, 300, 700, {}, true},
        {"cardRight wins over cardLeft", bothH, 43, {}, {}, 310, true},
        {"right counts as not below", forced, 120, {}, 700, {}, false},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CardPlacement p = placeCard(c.in);
        // Both sides are compared as optionals, so an unset edge equals an unset edge and never a
        // zero.
        EXPECT_EQ(p.top, c.top);
        EXPECT_EQ(p.bottom, c.bottom);
        EXPECT_EQ(p.left, c.left);
        EXPECT_EQ(p.right, c.right);
        EXPECT_EQ(p.below, c.below);
    }
    // The layer rectangle from the placement: right and bottom distances from the overlay's edges.
    CardPlacement p;
    p.right = 310;
    p.bottom = 300;
    // With right and bottom set, the origin is worked back from the far edges: x = 1920 - 310 -
    // 400 = 1210 and y = 1080 - 300 - 420 = 360.
    EXPECT_EQ(cardLayerRect(p, QSizeF(400, 420), QSizeF(1920, 1080)), QRectF(1210, 360, 400, 420));
}

namespace {
// A window with the engine around a white page holding three targets.
class OverlayTest : public ::testing::Test {
protected:
    // Builds the page, registers its targets by key, wraps the page in the engine and shows the
    // window. The walk is left to the tests, so a test can still change a target, for instance
    // hide it, before the first step.
    void SetUp() override {
        page = new QWidget;
        // The page paints itself white so that the dimming has a known result in the grabbed
        // image.
        page->setAutoFillBackground(true);
        QPalette pal = page->palette();
        pal.setColor(QPalette::Window, Qt::white);
        page->setPalette(pal);
        for (int i = 0; i < 3; ++i) {
            targets[i] = new QWidget(page);
            targets[i]->setObjectName(QStringLiteral("target%1").arg(i));
        }
        // These rectangles are the basis of the coordinates in the tests below. The engine fills
        // the window without margins, so page, overlay and window share one origin.
        targets[0]->setGeometry(100, 100, 200, 50);
        targets[1]->setGeometry(500, 300, 0, 0);  // a zero-size box
        targets[2]->setGeometry(600, 400, 100, 100);
        for (int i = 0; i < 3; ++i) {
            GuideCard card;
            card.index = i;
            Showcase::put(keys[i], targets[i], card);
        }
        engine = new ShowCaseWidget(page, &window);
        // Replaces the engine's card with a plain one of known size, 400 x 120, holding one
        // button. The tests can then compute where the card lies and find the button by its object
        // name.
        engine->state().cardBuilder = [this](const QString& key, const GuideCard&, ShowCaseWidgetState& s, QWidget* parent) {
            auto* card = new QWidget(parent);
            card->setFixedSize(400, 120);
            card->setObjectName(QStringLiteral("card_") + key);
            auto* next = new QPushButton(QStringLiteral("next"), card);
            next->setObjectName(QStringLiteral("cardNext"));
            next->setGeometry(300, 80, 80, 30);
            // The click handler keeps a guarded pointer, which turns null when the state is
            // destroyed. A click that arrives after that does nothing instead of reaching a dead
            // object.
            QPointer<ShowCaseWidgetState> walk(&s);
            QObject::connect(next, &QPushButton::clicked, [walk] { if (walk) walk->next(); });
            ++cardsBuilt;
            return card;
        };
        auto* l = new QVBoxLayout(&window);
        l->setContentsMargins(0, 0, 0, 0);
        // The layout makes the engine a child of the window, so the window deletes it and the
        // fixture needs no delete of its own.
        l->addWidget(engine);
        window.resize(1000, 700);
        window.show();
        // Lets the show and layout events run first. Before that the geometry is not settled, and
        // a walk started at once could measure the wrong rectangles.
        testutil::drainEvents();
    }
    // Registrations are made by key through static calls and are not tied to this fixture. They
    // are set to null while the targets still exist, before the window takes them down, since the
    // next test uses the same keys again.
    void TearDown() override {
        for (const QString& k : keys) Showcase::put(k, nullptr, {});
    }
    ShowcaseOverlay* overlay() { return engine->overlay(); }
    // QTest sends the event straight to the widget it is given, with no search for what lies under
    // the point. So the deepest child at the point is looked up here and the position mapped into
    // it. With no child there the overlay gets the click itself.
    void click(QPoint at) {
        QTest::mouseClick(overlay()->childAt(at) ? overlay()->childAt(at) : overlay(), Qt::LeftButton, {},
                          overlay()->childAt(at) ? overlay()->childAt(at)->mapFrom(overlay(), at) : at);
    }

    // The order matters: keys[i] belongs to targets[i], and the list is also the order of the
    // walk.
    const QStringList keys = {"tourKeyA", "tourKeyB", "tourKeyC"};
    QWidget window;
    QWidget* page = nullptr;
    QWidget* targets[3] = {};
    ShowCaseWidget* engine = nullptr;
    int cardsBuilt = 0;
};
}  // namespace

TEST_F(OverlayTest, ATapInTheGrownTargetAdvancesAfterTheDelay) {
    engine->state().startShowCase(keys);
    ASSERT_TRUE(overlay()->isDrawn());
    EXPECT_EQ(overlay()->targetRect(), QRectF(100, 100, 200, 50));
    // The tap box keeps the target's top left corner and grows 16 to the right and 16 downwards:
    // it spans x 100 to 316 and y 100 to 166, while the target ends at 300 and 150.
    EXPECT_EQ(overlay()->tapRect(), QRectF(100, 100, 216, 66));
    click(QPoint(310, 120));  // right of the target, inside the 16 extra pixels
    EXPECT_EQ(engine->state().currentStep(), 0) << "not at once";
    // A tap first puts the overlay into a dismissing state. The step moves when the delay has
    // passed, and the flag is cleared by then.
    EXPECT_TRUE(overlay()->isDismissing());
    ASSERT_TRUE(testutil::waitUntil([&] { return engine->state().currentStep() == 1; }));
    EXPECT_FALSE(overlay()->isDismissing());
}

// The tap on the target and the button on the card both lead to the next step. Pressed within the
// delay they must move the walk by one step together, not by two.
TEST_F(OverlayTest, ACardButtonWithinTheDelayWins) {
    engine->state().startShowCase(keys);
    click(QPoint(150, 120));
    ASSERT_TRUE(overlay()->isDismissing());
    auto* next = overlay()->findChild<QPushButton*>(QStringLiteral("cardNext"));
    ASSERT_TRUE(next);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(engine->state().currentStep(), 1);
    // The check of the step is repeated after the delay has run out, since that is the moment at
    // which a second advance to step 2 would happen.
    ASSERT_TRUE(testutil::waitUntil([&] { return !overlay()->isDismissing(); }));
    EXPECT_EQ(engine->state().currentStep(), 1) << "the late tap finds another key current";
}

TEST_F(OverlayTest, TapsOnTheDimmingOrTheCardsEmptyPartDoNothing) {
    engine->state().startShowCase(keys);
    QWidget* layer = overlay()->cardLayer();
    ASSERT_TRUE(layer);
    // The first point is far from everything. The second, x = 320, is just 4 beyond the tap box's
    // right edge at 316. The third is on the card layer, away from the button, which starts 300
    // into the card, and also outside the tap box.
    for (QPoint at : {QPoint(900, 650), QPoint(320, 100), layer->geometry().topLeft() + QPoint(20, 30)}) {
        SCOPED_TRACE(at.x());
        click(at);
        testutil::drainEvents();
        // Checking the flag matters more than the step here, because an accepted tap would leave
        // the step at 0 until its delay is over.
        EXPECT_FALSE(overlay()->isDismissing());
        EXPECT_EQ(engine->state().currentStep(), 0);
    }
}

TEST_F(OverlayTest, DimsAroundTheHoleAndAZeroSizeTargetDimsEverything) {
    engine->state().startShowCase(keys);
    QImage shot = window.grab().toImage();
    // A point near the bottom left corner, clear of the target and the card. White under 20 %
    // black gives 255 x 0.8 = 204, and the tolerance of 2 leaves room for rounding.
    const QColor dimmed = shot.pixelColor(20, 680);
    EXPECT_NEAR(dimmed.red(), 204, 2) << "white under black at 20 %";
    EXPECT_EQ(shot.pixelColor(200, 125), QColor(Qt::white)) << "the hole shows the target";

    // The second target has no size. Its tap box still gets the 16 extra pixels in each direction,
    // but no hole is cut.
    engine->state().next();
    testutil::drainEvents();
    ASSERT_TRUE(overlay()->isDrawn());
    EXPECT_EQ(overlay()->tapRect(), QRectF(500, 300, 16, 16));
    shot = window.grab().toImage();
    // The target's own position, the place where the first step had its hole, and a corner. The
    // middle one would stay white if the old hole survived the change of step.
    for (QPoint at : {QPoint(500, 300), QPoint(200, 125), QPoint(5, 5)}) {
        SCOPED_TRACE(at.x());
        EXPECT_NEAR(shot.pixelColor(at).red(), 204, 2);
    }
}

TEST_F(OverlayTest, AHiddenTargetShowsNothingAndTheWalkStays) {
    // The target is hidden before the walk starts, so the engine has an active key from the
    // beginning but nothing to point at. It must neither draw nor build a card, nor skip to the
    // next key.
    targets[0]->hide();
    engine->state().startShowCase(keys);
    testutil::drainEvents();
    EXPECT_FALSE(overlay()->isDrawn());
    EXPECT_FALSE(overlay()->isVisible());
    EXPECT_FALSE(overlay()->card());
    EXPECT_EQ(engine->state().activeKey(), keys[0]);

    // Showing the target is enough to bring the overlay up. The walk is not started again.
    targets[0]->show();
    ASSERT_TRUE(testutil::waitUntil([&] { return overlay()->isDrawn(); }));
    EXPECT_TRUE(overlay()->card());
    // The overlay follows the target.
    targets[0]->move(150, 220);
    ASSERT_TRUE(testutil::waitUntil([&] { return overlay()->targetRect() == QRectF(150, 220, 200, 50); }));
    // And the window.
    window.resize(900, 650);
    ASSERT_TRUE(testutil::waitUntil([&] { return overlay()->size() == QSize(900, 650); }));
    // The card is released with its step.
    QPointer<QWidget> card = overlay()->card();
    engine->state().next();
    EXPECT_FALSE(card->isVisible()) << "put away at once";
    EXPECT_TRUE(testutil::waitUntil([&] { return !card; }));
}

TEST_F(OverlayTest, TheCardIsPlacedBesideTheTargetAndFollowsItsOwnSize) {
    // The target's centre is x = 200, so a centred card 400 wide would start at 0. The layer is
    // expected at 16, the distance kept from the left edge.
    engine->state().startShowCase(keys);
    QWidget* layer = overlay()->cardLayer();
    ASSERT_TRUE(layer);
    // Below the target: the layer's top band starts 7 above the target's bottom edge (150 + 3 - 10).
    EXPECT_EQ(layer->geometry(), QRect(16, 143, 400, 140));
    // The layer is 20 higher than its card: 120 gives 140 and 200 gives 220. A card that changes
    // its height while shown must take the layer with it.
    overlay()->card()->setFixedHeight(200);
    ASSERT_TRUE(testutil::waitUntil([&] { return layer->height() == 220; }));
}

TEST(ShowcaseOf, ThrowsWithoutAnEngineAndFindsItFromBelowAndFromDialogs) {
    QWidget lone;
    try {
        ShowCaseWidget::of(&lone);
        // Reached only when of() returns normally. FAIL() records the failure and leaves the test
        // function.
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Please provide ShowCaseView context");
    }
    QWidget window;
    auto* page = new QWidget;
    auto* inner = new QWidget(page);
    auto* engine = new ShowCaseWidget(page, &window);
    EXPECT_EQ(&ShowCaseWidget::of(inner), &engine->state());
    // The dialog is a window of its own, but its parent is the window that holds the engine. The
    // engine is not among the dialog's ancestors, so the lookup has to find it through the shared
    // window. The dialog must also be declared after the window: it is then destroyed first and
    // the window does not try to delete an object on the stack.
    QWidget dialog(&window, Qt::Dialog);
    auto* field = new QWidget(&dialog);
    EXPECT_EQ(&ShowCaseWidget::of(field), &engine->state());
    engine->state().startShowCase({"x"});
    // The active key can be asked for from the dialog as well, through the same lookup.
    EXPECT_EQ(ShowCaseWidget::activeTargetWidget(field), QStringLiteral("x"));
}

namespace {
// Adds nothing to FrameTest. It gives the test a suite name of its own.
class TourQuitTest : public FrameTest {};
}  // namespace

TEST_F(TourQuitTest, TheQuitDialogEndsARunningWalkAndTheRootLogsTheWalk) {
    QuitSeams seams;
    int dialogs = 0;
    // Both seams are replaced: exit does nothing, so the test process lives on, and opening the
    // dialog just counts. The dialog's callback is never called, so nothing here answers the
    // question.
    seams.exit = [](int) {};
    seams.openQuitDialog = [&](QWidget*, std::function<void(bool)>) { ++dialogs; };
    QWidget window;
    auto* frame = new AppWidget(seams);
    // The frame's own dismissGuide seam is handed to the guide, which connects the quit handling
    // to this engine.
    ShowCaseWidget* engine = AppGuide::wrapRoot(frame, frame->seams().dismissGuide, {}, &window);
    EXPECT_EQ(AppGuide::rootEngine(), engine);
    engine->state().startShowCase({"k0", "k1"});
    engine->state().next();
    engine->state().next();
    // The first walk has run to its end and supplied the completion and finish lines. This second
    // one is there so that a walk is running when the quit dialog opens.
    engine->state().startShowCase({"k0", "k1"});
    prefs().setString("user_token", "t");
    frame->showQuitDialog();
    EXPECT_EQ(dialogs, 1);
    // The walk has ended although the dialog was not answered, so opening it is what dismisses the
    // guide.
    EXPECT_FALSE(engine->state().isRunning());
    // Lines may still be waiting to be written, so they are flushed before the log is read back.
    LoggerManager::instance().flush();
    const QString log = logText();
    // The texts are compared exactly, including the uneven spaces around the commas. The check
    // asks for presence, not for order or number: both walks log the start of k0.
    for (const char* line : {"main ||: onStart: 0 , k0", "main ||: guide onComplete: 0, k0", "main ||: onStart: 1 , k1",
                             "main ||: guide onComplete: 1, k1", "main ||: guide onFinish()"}) {
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line;
    }
}
