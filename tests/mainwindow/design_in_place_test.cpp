// The text bar comes above the canvas while a text is picked and goes when none is; the canvas
// moves down or up by the bar's height, and the design stays where it is on the screen. So the
// second click of a double click lands on the text the first click picked, and the editor opens,
// in any language of the bar and at any zoom and scroll of the view.
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <string>
#include <tuple>
#include <utility>

#include "core/graphic/layer/text_layer.h"
#include "core/painting_board/painting_board.h"
#include "core/provider/select_provider.h"
#include "localization/i18n_event.h"
#include "localization/locale_manager.h"
#include "main_window_fixture.h"
#include "pages/canvas_design/design_shell/design_board_widget.h"
#include "pages/canvas_design/design_shell/design_shell_widget.h"
#include "pages/canvas_design/layer_sub_tool_bar/layer_sub_tool_bar_widget.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_widget.h"
#include "pages/canvas_design/main_canvas/canvas_navigation_bar_widget.h"
#include "pages/canvas_design/main_canvas/main_canvas_widget.h"
#include "pages/canvas_design/text_field/custom_text_field_widget.h"
#include "pages/device/output_config/output_config_view.h"
#include "pages/main_window/main_window_widget.h"
#include "support/test_util.h"

namespace designinplace {

struct InPlaceCase {
    const char* name;
    const char* language;
    int zoomNotches;    // of the wheel with Ctrl, each a little larger
    int scrollNotches;  // of the wheel, each further down
};
void PrintTo(const InPlaceCase& c, std::ostream* os) { *os << c.name; }

class DesignInPlaceFixture : public MainWindowTest {
protected:
    DesignShellWidget* shell() const { return view->designPage()->findChild<DesignShellWidget*>(); }
    DesignBoardWidget* board() const { return shell()->board(); }
    CustomTextFieldWidget* editor() const { return board()->canvas()->textField(); }
    int canvasTop() const { return canvas()->mapToGlobal(QPoint(0, 0)).y(); }
    // A press and release at a point of the screen, given to the window as the window system gives
    // them. Right after a click at the same spot, the window system tells a double click.
    void clickAt(QPoint onScreen, bool rightAfterTheLast = false) {
        QWindow* handle = window->windowHandle();
        const QPoint p = handle->mapFromGlobal(onScreen);
        // The simulated clock is set forward past the double click time after each release.
        if (rightAfterTheLast) QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
        else QTest::mouseMove(handle, p);
        QTest::mousePress(handle, Qt::LeftButton, {}, p);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, p);
        testutil::drainEvents();
    }
    // Notches of the wheel over the canvas: with Ctrl a zoom, else a scroll.
    void wheel(bool zoom, int notches) {
        if (notches == 0) return;
        QWindow* handle = window->windowHandle();
        if (zoom) QTest::keyPress(handle, Qt::Key_Control, Qt::ControlModifier);
        const QPointF at(300, 300);
        for (int i = 0; i < notches; ++i) {
            QWheelEvent e(at, canvas()->mapToGlobal(at), QPoint(), QPoint(0, zoom ? 120 : -120), Qt::NoButton,
                          zoom ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(canvas(), &e);
        }
        if (zoom) QTest::keyRelease(handle, Qt::Key_Control);
        testutil::drainEvents();
    }
    QRectF onScreen(const QRectF& inView) const { return inView.translated(QPointF(canvas()->mapToGlobal(QPoint(0, 0)))); }
    // Where the text and the board lie on the screen.
    std::pair<QRectF, QRectF> spots(const LayerPtr& text) const {
        return {onScreen(*text->boundingBox()), onScreen(*Application::currentBoard()->boardLayerBounds())};
    }
    static void expectSameSpots(const std::pair<QRectF, QRectF>& now, const std::pair<QRectF, QRectF>& before,
                                const char* when) {
        for (const auto& [n, b, what] : {std::tuple{now.first, before.first, "the text"},
                                         std::tuple{now.second, before.second, "the board"}}) {
            // Within a pixel: the design does not move under the pointer.
            EXPECT_NEAR(n.left(), b.left(), 1) << what << ' ' << when;
            EXPECT_NEAR(n.top(), b.top(), 1) << what << ' ' << when;
            EXPECT_NEAR(n.width(), b.width(), 1) << what << ' ' << when;
            EXPECT_NEAR(n.height(), b.height(), 1) << what << ' ' << when;
        }
    }
    // The view built and painted; T puts a text on the board, picked, and the bar shows.
    std::shared_ptr<TextLayer> pickedText() {
        buildView();
        for (int i = 0; i < 2; ++i) {
            canvas()->repaint();
            testutil::drainEvents();
        }
        QTest::keyClick(controller->focusNode, Qt::Key_T);
        std::shared_ptr<TextLayer> text;
        testutil::waitUntil([&] {
            text = Application::currentBoard()->selectProvider->selectedTextLayer();
            return text && board()->subToolBar();
        });
        testutil::drainEvents();
        return text;
    }
};

class DesignInPlaceTest : public DesignInPlaceFixture, public ::testing::WithParamInterface<InPlaceCase> {};

TEST_P(DesignInPlaceTest, TheBarComingOrGoingLeavesTheDesignInPlaceAndADoubleClickOpensTheEditor) {
    const InPlaceCase& c = GetParam();
    testutil::EnglishAfterwards restore;
    const Locale locale = LanguageUtils::getLanguage(QString::fromLatin1(c.language));
    LocaleManager::instance().updateLocale(locale, {}, false);
    eventBus().fireNew<LocaleChangeEvent>(locale);
    const std::shared_ptr<TextLayer> text = pickedText();
    ASSERT_TRUE(text);
    const int withBar = canvasTop();
    wheel(true, c.zoomNotches);
    wheel(false, c.scrollNotches);
    SelectProvider& selector = *Application::currentBoard()->selectProvider;

    // A click on empty canvas lets the text go: the bar goes, the design stays.
    const auto picked = spots(text);
    const QPoint nothing(60, canvas()->height() - 60);
    ASSERT_FALSE(text->boundingBox()->contains(nothing));
    clickAt(canvas()->mapToGlobal(nothing));
    ASSERT_FALSE(selector.isSelected());
    ASSERT_EQ(board()->subToolBar(), nullptr);
    ASSERT_LT(canvasTop(), withBar) << "the canvas moves up by the bar's height";
    expectSameSpots(spots(text), picked, "after the text was let go");

    const auto free = spots(text);
    if (!canvas()->rect().contains(text->boundingBox()->toAlignedRect())) {
        // Out of sight the text is picked with the rest: the bar comes, the design stays.
        press(Qt::Key_A, Qt::ControlModifier);
        ASSERT_TRUE(board()->subToolBar());
        expectSameSpots(spots(text), free, "after all was picked");
        return;
    }
    // A double click on a letter: the first click picks the text and the bar comes, the second
    // lands on the text again.
    const QPoint letter = canvas()->mapToGlobal(text->boundingBox()->center().toPoint());
    clickAt(letter);
    ASSERT_EQ(selector.selectedTextLayer(), text);
    ASSERT_TRUE(board()->subToolBar());
    ASSERT_EQ(canvasTop(), withBar);
    expectSameSpots(spots(text), free, "after the text was picked");
    clickAt(letter, true);
    EXPECT_TRUE(testutil::waitUntil([&] { return editor()->isBoxShown() && editor()->editingLayer() == text; }))
        << "the double click opens the editor";
}

INSTANTIATE_TEST_SUITE_P(Views, DesignInPlaceTest,
                         ::testing::Values(InPlaceCase{"English", "en", 0, 0}, InPlaceCase{"German", "de", 0, 0},
                                           InPlaceCase{"Chinese", "zh", 0, 0},
                                           InPlaceCase{"EnglishZoomedAndScrolled", "en", 20, 5},
                                           InPlaceCase{"GermanScrolledToTheBottom", "de", 0, 2000}),
                         [](const auto& info) { return std::string(info.param.name); });

// The output page takes the current board while it is up, and the design page may lose its bar
// meanwhile: back from it, the design is where it was.
TEST_F(DesignInPlaceFixture, BackFromTheOutputPageTheDesignIsWhereItWas) {
    const std::shared_ptr<TextLayer> text = pickedText();
    ASSERT_TRUE(text);
    LayerToolBarWidget* top = shell()->topToolBar();
    for (int visit = 0; visit < 3; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit + 1));
        const auto before = spots(text);
        ASSERT_TRUE(testutil::waitUntil([&] { return top->makeButton()->isEnabled(); }));
        QTest::mouseClick(top->makeButton(), Qt::LeftButton);
        OutputConfigView* output = nullptr;
        ASSERT_TRUE(testutil::waitUntil([&] { return (output = shell()->outputOverlay()) && output->isVisible(); }));
        testutil::drainEvents();
        QTest::mouseClick(output->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(testutil::waitUntil([&] { return !shell()->outputOverlay() || !shell()->outputOverlay()->isVisible(); }));
        testutil::drainEvents();
        ASSERT_EQ(Application::currentBoard()->selectProvider->selectedTextLayer(), text);
        ASSERT_TRUE(board()->subToolBar());
        expectSameSpots(spots(text), before, "back on the design page");
    }
}

// Each board keeps its view: a board shown again, with or without the bar, is where it was, and
// so is a new board's design when the bar comes on it.
TEST_F(DesignInPlaceFixture, EachBoardShownAgainIsWhereItWas) {
    const std::shared_ptr<TextLayer> first = pickedText();
    ASSERT_TRUE(first);
    CanvasNavigationBarWidget* tabs = board()->canvas()->navigationBar();
    const auto firstBefore = spots(first);
    QTest::mouseClick(tabs->addButton(), Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil([&] { return tabs->tabs().size() == 2 && !board()->subToolBar(); }));
    for (int i = 0; i < 2; ++i) {
        canvas()->repaint();
        testutil::drainEvents();
    }
    // The new board: a text added there, the bar comes.
    const QRectF secondBoard = onScreen(*Application::currentBoard()->boardLayerBounds());
    QTest::keyClick(controller->focusNode, Qt::Key_T);
    std::shared_ptr<TextLayer> second;
    ASSERT_TRUE(testutil::waitUntil([&] {
        second = Application::currentBoard()->selectProvider->selectedTextLayer();
        return second && second != first && board()->subToolBar();
    }));
    testutil::drainEvents();
    const auto secondPicked = spots(second);
    expectSameSpots(secondPicked, {secondPicked.first, secondBoard}, "once the bar came on the new board");
    QTest::mouseClick(tabs->tabs().at(0).labelButton, Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil([&] { return Application::currentBoard()->selectProvider->selectedTextLayer() == first; }));
    testutil::drainEvents();
    expectSameSpots(spots(first), firstBefore, "back on the first board");
    QTest::mouseClick(tabs->tabs().at(1).labelButton, Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil([&] { return Application::currentBoard()->selectProvider->selectedTextLayer() == second; }));
    testutil::drainEvents();
    expectSameSpots(spots(second), secondPicked, "back on the second board");
}

}  // namespace designinplace
