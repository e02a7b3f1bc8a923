// The on-canvas text editor in the main window, driven by keys and clicks as a user gives them:
// Ctrl+Z and Ctrl+Shift+Z take back and give again what was typed, word by word, in any script and
// font, without touching the design, whose own undo is back once the box closes; the items of the
// box's right-click menu act on the box wherever the menu lies; and the box's letters are as large
// as the text drawn on the board it opens on, whichever board was zoomed last.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QFile>
#include <QInputMethodEvent>
#include <QTest>
#include <QTextEdit>
#include <QWheelEvent>
#include <QWindow>
#include <ostream>
#include <string>

#include "core/event/canvas_event.h"
#include "core/event/event_dispatcher.h"
#include "core/event/layer_tool_event.h"
#include "core/graphic/layer/feature/nv_overlayer.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/painting_board/painting_board.h"
#include "core/provider/layer_provider.h"
#include "core/provider/select_provider.h"
#include "foundation/manager/font_family_registry.h"
#include "main_window_fixture.h"
#include "pages/canvas_design/design_shell/design_board_widget.h"
#include "pages/canvas_design/design_shell/design_shell_widget.h"
#include "pages/canvas_design/layer_sub_tool_bar/layer_sub_tool_bar_widget.h"
#include "pages/canvas_design/layer_tree/layer_tile.h"
#include "pages/canvas_design/layer_tree/layer_tree_view.h"
#include "pages/canvas_design/main_canvas/axis_widget.h"
#include "pages/canvas_design/main_canvas/canvas_navigation_bar_widget.h"
#include "pages/canvas_design/main_canvas/main_canvas_widget.h"
#include "pages/canvas_design/text_field/custom_text_field_widget.h"
#include "pages/main_window/main_window_widget.h"
#include "support/test_util.h"
#include "widgets/reorderable_list/custom_reorderable_list_view.h"
#include "widgets/zoom_action_button.h"

namespace {

// One word as the user enters it: Latin letters with their keys, other scripts as an input
// method gives them (shown while composed, then committed), or as a keyboard of that script types.
struct EditorWord {
    QString text;
    QStringList composed;  // what an input method shows before it commits `text`; none: typed
};

struct EditorUndoCase {
    const char* name;
    const char* font;  // the text's font; the default one when none
    std::vector<EditorWord> words;
};
void PrintTo(const EditorUndoCase& c, std::ostream* os) { *os << c.name; }

// Rows of dark, mostly opaque pixels: letters. The caret and the selection frame are in the
// theme's cyan, the grid and the mat light: none of them counts.
std::pair<int, int> letterRows(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = row[x];
            if (qAlpha(p) > 160 && std::max({qRed(p), qGreen(p), qBlue(p)}) < 100) {
                if (first < 0) first = y;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

int letterHeight(const QImage& picture) {
    const auto [first, last] = letterRows(picture);
    return first < 0 ? 0 : last - first + 1;
}

class CanvasTextEditorKeysTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(buildView());
        paintCanvas();
    }
    // The canvas as the user has it in front of him: painted (its first paint lays the grid under
    // the design and asks for the board's zoom).
    void paintCanvas() {
        for (int i = 0; i < 2; ++i) {
            canvas()->repaint();
            testutil::drainEvents();
        }
    }

    DesignShellWidget* shell() const { return view->designPage()->findChild<DesignShellWidget*>(); }
    CustomTextFieldWidget* editor() const { return shell()->board()->canvas()->textField(); }
    QTextEdit* field() const { return editor()->field(); }
    CanvasNavigationBarWidget* tabs() const { return shell()->board()->canvas()->navigationBar(); }
    static LayerProvider& layers() { return *Application::currentBoard()->layerProvider; }

    void click(QWidget* w, QPoint at) {
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
        testutil::drainEvents();
    }
    void click(QWidget* w) { click(w, w->rect().center()); }

    // T puts a text on the board, selected.
    std::shared_ptr<TextLayer> addText() {
        const std::size_t before = designLayerCount();
        QTest::keyClick(controller->focusNode, Qt::Key_T);
        std::shared_ptr<TextLayer> text;
        testutil::waitUntil([&] {
            text = Application::currentBoard()->selectProvider->selectedTextLayer();
            return designLayerCount() == before + 1 && text;
        });
        testutil::drainEvents();
        return text;
    }
    // A double click on the text; answers once the caret is in the box.
    bool openEditor(const std::shared_ptr<TextLayer>& text) {
        testutil::doubleClick(canvas(), text->boundingBox()->center().toPoint());
        return testutil::waitUntil(
            [&] { return editor()->isBoxShown() && QApplication::focusWidget() == field(); });
    }
    // A click on the canvas away from every text: the box closes and writes its text back.
    void clickAway() {
        click(canvas(), QPoint(canvas()->width() - 60, canvas()->height() - 60));
        EXPECT_FALSE(editor()->isEditing());
    }
    void enter(const EditorWord& word) {
        if (word.composed.isEmpty()) {
            for (char32_t cp : word.text.toUcs4()) {
                if (cp < 0x80) QTest::keyClick(keyTarget(window.get()), char(cp));
                else testutil::typeText(field(), QString::fromUcs4(&cp, 1));
            }
        } else {
            for (const QString& shown : word.composed) {
                QInputMethodEvent composing(shown, {});
                QApplication::sendEvent(field(), &composing);
            }
            QInputMethodEvent commit;
            commit.setCommitString(word.text);
            QApplication::sendEvent(field(), &commit);
        }
        testutil::drainEvents();
    }
    // A notch of the wheel over the canvas with Ctrl held: a zoom. Ctrl goes down through the
    // window system, which then tells the keyboard's state as it does for a user.
    void wheelZoom() {
        QWindow* handle = window->windowHandle();
        QTest::keyPress(handle, Qt::Key_Control, Qt::ControlModifier);
        const QPointF at(300, 300);
        QWheelEvent e(at, canvas()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas(), &e);
        QTest::keyRelease(handle, Qt::Key_Control);
        testutil::drainEvents();
    }
};

class EditorUndoTest : public CanvasTextEditorKeysTest, public ::testing::WithParamInterface<EditorUndoCase> {};

TEST_P(EditorUndoTest, CtrlZAndCtrlShiftZStepThroughTheTypingAndLeaveTheDesignAlone) {
    const EditorUndoCase& c = GetParam();
    const std::shared_ptr<TextLayer> text = addText();
    ASSERT_TRUE(text);
    if (c.font) {
        // As the font panel applies a font to the selected text: registered, then chosen.
        QFile file(QStringLiteral(":/assets/fonts/%1-Regular.ttf").arg(QLatin1String(c.font)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ASSERT_FALSE(FontFamilyRegistry::registerFamily(QLatin1String(c.font), bytes).isEmpty());
        EventDispatcher::dispatch(SystemFontRefreshCanvasTextEvent(SystemFontMap{bytes, QLatin1String(c.font), QLatin1String(c.font)}));
        ASSERT_TRUE(testutil::waitUntil([&] { return text->fontName == QLatin1String(c.font); }));
    }
    const QString original = text->text;
    const std::size_t drawn = designLayerCount();
    const std::size_t records = layers().undoStack.size();
    ASSERT_GT(records, 0u);
    ASSERT_TRUE(openEditor(text));
    EXPECT_EQ(field()->font().family(), text->fontName.value_or(QString()));

    // The states the typing passes through: emptied, then each word with the blank after it.
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_Delete);
    QStringList states{original, QString()};
    QString typed;
    for (std::size_t i = 0; i < c.words.size(); ++i) {
        enter(c.words[i]);
        typed += c.words[i].text;
        if (i + 1 < c.words.size()) {
            press(Qt::Key_Space);
            typed += QLatin1Char(' ');
        }
        ASSERT_EQ(field()->toPlainText(), typed);
        states << typed;
    }
    // A zoom reformats the box at the new size: no step of its own.
    const double zoom = Application::currentBoard()->getScale();
    wheelZoom();
    ASSERT_NE(Application::currentBoard()->getScale(), zoom);
    ASSERT_TRUE(editor()->isBoxShown());

    const auto expectTheDesignUntouched = [&] {
        EXPECT_EQ(QApplication::focusWidget(), field());
        EXPECT_EQ(designLayerCount(), drawn);
        EXPECT_EQ(layers().undoStack.size(), records) << "the design's undo did not run";
        EXPECT_TRUE(layers().redoStack.empty());
        EXPECT_EQ(text->text, original) << "nothing is written while the box is open";
    };
    for (int i = int(states.size()) - 2; i >= -1; --i) {
        SCOPED_TRACE("undo to state " + std::to_string(std::max(i, 0)));
        press(Qt::Key_Z, Qt::ControlModifier);
        // Once more at the start: no change.
        EXPECT_EQ(field()->toPlainText().toStdString(), states.at(std::max(i, 0)).toStdString());
        expectTheDesignUntouched();
    }
    for (qsizetype i = 1; i <= states.size(); ++i) {
        SCOPED_TRACE("redo to state " + std::to_string(std::min(i, states.size() - 1)));
        press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(field()->toPlainText().toStdString(), states.at(std::min(i, states.size() - 1)).toStdString());
        expectTheDesignUntouched();
    }

    // Closed, the box writes the text back without a record; Ctrl+Z is the design's again.
    clickAway();
    EXPECT_EQ(text->text, typed);
    ASSERT_EQ(layers().undoStack.size(), records);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(testutil::waitUntil([&] { return layers().undoStack.size() == records - 1; }));
    EXPECT_EQ(layers().redoStack.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, EditorUndoTest,
    ::testing::Values(
        EditorUndoCase{"LatinWithToolLetters", nullptr, {{QStringLiteral("Cut"), {}}, {QStringLiteral("vinyl"), {}}}},
        EditorUndoCase{"Russian", nullptr, {{QStringLiteral("Привет"), {}}, {QStringLiteral("мир"), {}}}},
        EditorUndoCase{"ChineseInAnotherFont",
                       "Abel",
                       {{QStringLiteral("你好"), {QStringLiteral("n"), QStringLiteral("ni"), QStringLiteral("nihao")}},
                        {QStringLiteral("世界"), {QStringLiteral("shi"), QStringLiteral("shijie")}}}},
        EditorUndoCase{"Korean",
                       nullptr,
                       {{QStringLiteral("안녕"), {QStringLiteral("ㅇ"), QStringLiteral("아"), QStringLiteral("안"),
                                                 QStringLiteral("안ㄴ"), QStringLiteral("안녀"), QStringLiteral("안녕")}},
                        {QStringLiteral("하세요"), {}}}},
        EditorUndoCase{"ArabicInAnotherFont", "Abel", {{QStringLiteral("مرحبا"), {}}, {QStringLiteral("بالعالم"), {}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A new line with its word, a run of deletions, a paste and the typing after it: each its own
// step. Undo puts the caret where the step began, typing after an undo leaves nothing to redo, and
// the field's context menu undoes as Ctrl+Z does.
TEST_F(CanvasTextEditorKeysTest, NewLinesDeletionsAndPastesAreStepsOfTheirOwn) {
    const std::shared_ptr<TextLayer> text = addText();
    ASSERT_TRUE(text);
    ASSERT_TRUE(openEditor(text));
    const QString start = field()->toPlainText();
    press(Qt::Key_Return);
    for (char c : std::string("two")) QTest::keyClick(keyTarget(window.get()), c);
    press(Qt::Key_Backspace);
    press(Qt::Key_Backspace);
    QGuiApplication::clipboard()->setText(QStringLiteral("PASTE"));
    press(Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(keyTarget(window.get()), 'x');
    testutil::drainEvents();
    const QString typed = start + QStringLiteral("\ntPASTEx");
    ASSERT_EQ(field()->toPlainText(), typed);

    for (const QString& state : {start + QStringLiteral("\ntPASTE"), start + QStringLiteral("\nt"),
                                 start + QStringLiteral("\ntwo"), start}) {
        press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(field()->toPlainText().toStdString(), state.toStdString());
    }
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(field()->toPlainText(), start + QStringLiteral("\ntwo"));
    QTest::keyClick(keyTarget(window.get()), '!');
    testutil::drainEvents();
    EXPECT_EQ(field()->toPlainText(), start + QStringLiteral("\ntwo!")) << "typed where the redone step ended";
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(field()->toPlainText(), start + QStringLiteral("\ntwo!")) << "nothing left to redo";

    // The context menu, as the menu key asks for it.
    QContextMenuEvent ask(QContextMenuEvent::Keyboard, QPoint(5, 5), field()->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(field()->viewport(), &ask);
    QMenu* menu = nullptr;
    ASSERT_TRUE(testutil::waitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
    QAction* undo = menu->findChild<QAction*>(QStringLiteral("edit-undo"));
    QAction* redo = menu->findChild<QAction*>(QStringLiteral("edit-redo"));
    ASSERT_TRUE(undo && redo);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    undo->trigger();
    menu->close();
    testutil::drainEvents();
    EXPECT_EQ(field()->toPlainText(), start + QStringLiteral("\ntwo"));
    EXPECT_TRUE(editor()->isEditing());

    clickAway();
    EXPECT_EQ(text->text, start + QStringLiteral("\ntwo")) << "both lines are written back";
}

// The field's own menu, asked for by a right click at the bottom of the box: it opens below the
// box, its items over the canvas, and an item clicked there acts on the open box.
struct MenuItemCase {
    const char* name;
    const char* action;  // the item's object name
    bool selectWord;     // the last word selected first
    bool undoFirst;      // Ctrl+Z first
    const char* after;   // the box's text once the item has acted
    const char* clipboard;
};
void PrintTo(const MenuItemCase& c, std::ostream* os) { *os << c.name; }

// A text with a word typed into its open box, and the box's right-click menu.
class EditorMenuFixture : public CanvasTextEditorKeysTest {
protected:
    // "Text word" in the open box of a new text.
    std::shared_ptr<TextLayer> openWithWord() {
        std::shared_ptr<TextLayer> text = addText();
        EXPECT_TRUE(text);
        if (!text) return nullptr;
        EXPECT_TRUE(openEditor(text));
        EXPECT_EQ(field()->toPlainText(), QStringLiteral("Text"));
        press(Qt::Key_End);
        press(Qt::Key_Space);
        for (char c : std::string("word")) QTest::keyClick(keyTarget(window.get()), c);
        testutil::drainEvents();
        EXPECT_EQ(field()->toPlainText(), QStringLiteral("Text word"));
        return text;
    }
    // A right click near the bottom of the box, as a user gives it.
    QMenu* rightClickInTheBox() {
        QWidget* viewport = field()->viewport();
        const QPoint at(viewport->width() / 2, viewport->height() - 2);
        QTest::mousePress(viewport, Qt::RightButton, {}, at);
        QContextMenuEvent ask(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &ask);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
        QMenu* menu = nullptr;
        testutil::waitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); });
        return menu;
    }
    QRect boxOnScreen() const { return QRect(editor()->box()->mapToGlobal(QPoint(0, 0)), editor()->box()->size()); }
    LayerTile* rowOf(const LayerPtr& layer) const {
        LayerTreeView* tree = shell()->board()->layerTree();
        for (int i = 0; i < tree->list()->rowCount(); ++i) {
            if (LayerTile* t = tree->tile(i); t && t->entry().layerId == layer->id) return t;
        }
        return nullptr;
    }
    QRect canvasOnScreen() const { return QRect(canvas()->mapToGlobal(QPoint(0, 0)), canvas()->size()); }
    // A click on an item of an open menu through the window system, where the item lies.
    void clickItem(QMenu* menu, QAction* item) {
        const QPoint at = menu->actionGeometry(item).center();
        const QPoint onScreen = menu->mapToGlobal(at);
        EXPECT_FALSE(boxOnScreen().contains(onScreen)) << "the item lies beside the box";
        EXPECT_TRUE(canvasOnScreen().contains(onScreen)) << "the item lies over the canvas";
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, at);
        testutil::drainEvents();
    }
};

class EditorMenuTest : public EditorMenuFixture, public ::testing::WithParamInterface<MenuItemCase> {};

TEST_P(EditorMenuTest, AnItemClickedOverTheCanvasActsOnTheOpenBox) {
    const MenuItemCase& c = GetParam();
    const std::shared_ptr<TextLayer> text = openWithWord();
    ASSERT_TRUE(text);
    if (c.selectWord) press(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    if (c.undoFirst) press(Qt::Key_Z, Qt::ControlModifier);
    QGuiApplication::clipboard()->setText(QStringLiteral("PASTE"));
    QMenu* menu = rightClickInTheBox();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(editor()->isEditing()) << "the right click was in the box";
    QAction* item = menu->findChild<QAction*>(QLatin1String(c.action));
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->isEnabled());
    const QPointer<QMenu> open(menu);
    clickItem(menu, item);

    EXPECT_TRUE(!open || !open->isVisible()) << "the menu closed";
    ASSERT_TRUE(editor()->isEditing()) << "a press on the box's own menu is no press outside";
    EXPECT_EQ(field()->toPlainText(), QString::fromUtf8(c.after));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(c.clipboard));
    if (QLatin1String(c.action) == QLatin1String("select-all")) {
        EXPECT_EQ(field()->textCursor().selectedText(), QString::fromUtf8(c.after));
    }
    EXPECT_EQ(text->text, QStringLiteral("Text")) << "nothing is written while the box is open";
    // The box goes on as before: typing, then a click away writes it all back.
    QTest::keyClick(field(), '!');
    testutil::drainEvents();
    const QString typed = field()->toPlainText();
    EXPECT_TRUE(typed.endsWith(QLatin1Char('!'))) << typed.toStdString();
    clickAway();
    EXPECT_EQ(text->text, typed);
}

INSTANTIATE_TEST_SUITE_P(
    Items, EditorMenuTest,
    ::testing::Values(MenuItemCase{"Undo", "edit-undo", false, false, "Text", "PASTE"},
                      MenuItemCase{"Redo", "edit-redo", false, true, "Text word", "PASTE"},
                      MenuItemCase{"Cut", "edit-cut", true, false, "Text ", "word"},
                      MenuItemCase{"Copy", "edit-copy", true, false, "Text word", "word"},
                      MenuItemCase{"Paste", "edit-paste", false, false, "Text wordPASTE", "PASTE"},
                      MenuItemCase{"Delete", "edit-delete", true, false, "Text ", "PASTE"},
                      MenuItemCase{"SelectAll", "select-all", false, false, "Text word", "PASTE"}),
    [](const auto& info) { return std::string(info.param.name); });

// With the menu open, a press beside both the box and the menu is a press outside: the menu and
// the box close, the text is written back, and the press reaches what lies under it as with no
// menu open. The window system hands the press to the main window, or, while the menu holds the
// pointer, to the menu's own window. Nothing on the screen is left as it was before the close.
enum class Beside { emptyCanvas, layerPanel };
struct BesideCase {
    const char* name;
    Beside where;
    bool toMenuWindow;
};
void PrintTo(const BesideCase& c, std::ostream* os) { *os << c.name; }

class EditorMenuBesideTest : public EditorMenuFixture, public ::testing::WithParamInterface<BesideCase> {
protected:
    // What the screen shows of `w` (within `area`, in its own coordinates) is what it paints now.
    static void expectNothingStale(QWidget* w, QRect area, const char* what) {
        area &= w->rect();
        ASSERT_FALSE(area.isEmpty()) << what;
        const QPoint at = w->mapTo(w->window(), area.topLeft());
        const QImage shown = w->screen()
                                 ->grabWindow(w->window()->winId(), at.x(), at.y(), area.width(), area.height())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        const QImage painted = w->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), painted.size()) << what;
        EXPECT_TRUE(shown == painted) << what << " shows what it showed before the close";
    }
};

TEST_P(EditorMenuBesideTest, APressBesideTheBoxAndItsMenuClosesTheBoxAsAnyPressOutside) {
    const BesideCase& c = GetParam();
    const std::shared_ptr<TextLayer> text = openWithWord();
    ASSERT_TRUE(text);
    const QRectF before = *text->boundingBox();
    QMenu* menu = rightClickInTheBox();
    ASSERT_TRUE(menu);
    LayerTreeView* tree = shell()->board()->layerTree();
    const QPoint awayOnScreen = c.where == Beside::emptyCanvas
                                    ? canvas()->mapToGlobal(QPoint(60, canvas()->height() - 60))
                                    : tree->mapToGlobal(QPoint(tree->width() / 2, tree->height() - 20));
    ASSERT_FALSE(QRect(menu->mapToGlobal(QPoint(0, 0)), menu->size()).contains(awayOnScreen));
    ASSERT_FALSE(boxOnScreen().contains(awayOnScreen));
    QWidget* under = window->childAt(window->mapFromGlobal(awayOnScreen));
    ASSERT_TRUE(under);
    ASSERT_EQ(under == canvas(), c.where == Beside::emptyCanvas) << under->objectName().toStdString();
    QWindow* takes = c.toMenuWindow ? menu->windowHandle() : window->windowHandle();
    const QPointer<QMenu> open(menu);
    QTest::mousePress(takes, Qt::LeftButton, {}, takes->mapFromGlobal(awayOnScreen));
    testutil::drainEvents();
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, window->mapFromGlobal(awayOnScreen));
    testutil::drainEvents();

    EXPECT_TRUE(!open || !open->isVisible()) << "the menu closed";
    EXPECT_FALSE(editor()->isEditing());
    EXPECT_EQ(text->text, QStringLiteral("Text word"));
    EXPECT_TRUE(text->isVisible());
    SelectProvider& selector = *Application::currentBoard()->selectProvider;
    if (c.where == Beside::emptyCanvas) {
        // As a press on nothing: the text is let go and the text tool ends.
        EXPECT_FALSE(selector.isSelected());
        EXPECT_TRUE(app->isSelectSession());
        EXPECT_EQ(shell()->board()->subToolBar(), nullptr);
    } else {
        ASSERT_EQ(selector.selectedTextLayer(), text);
        auto frame = std::dynamic_pointer_cast<NVOverlayer>(selector.overlay);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->targetBounds, *text->boundingBox()) << "the frame fits the text written back";
    }
    const QRect drawn = before.united(*text->boundingBox()).toAlignedRect().adjusted(-40, -40, 40, 40);
    expectNothingStale(canvas(), drawn, "the canvas around the text");
    LayerTile* row = rowOf(text);
    ASSERT_TRUE(row);
    expectNothingStale(row, row->rect(), "the text's row in the layer panel");
    if (LayerSubToolBarWidget* bar = shell()->board()->subToolBar()) {
        // Left of the layer panel, which lies over the bar's right end.
        expectNothingStale(bar, QRect(0, 0, bar->mapFromGlobal(tree->mapToGlobal(QPoint(0, 0))).x(), bar->height()),
                           "the text bar");
    }
}

INSTANTIATE_TEST_SUITE_P(Where, EditorMenuBesideTest,
                         ::testing::Values(BesideCase{"OnEmptyCanvas", Beside::emptyCanvas, false},
                                           BesideCase{"OnEmptyCanvasThroughTheMenusWindow", Beside::emptyCanvas, true},
                                           BesideCase{"OnTheLayerPanel", Beside::layerPanel, false},
                                           BesideCase{"OnTheLayerPanelThroughTheMenusWindow", Beside::layerPanel, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// However the box closes, the text tool ends as after a press on the canvas beside it: the select
// tool is back (the text bar is not greyed, the frame of what is picked is drawn) and a drag on the
// text moves it as far as the pointer went.
enum class CloseBy { layerRow, ruler, emptyCanvas };
struct CloseCase {
    const char* name;
    CloseBy by;
};
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class EditorCloseTest : public EditorMenuFixture, public ::testing::WithParamInterface<CloseCase> {
protected:
    void clickOnScreen(QPoint at) {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, window->mapFromGlobal(at));
        testutil::drainEvents();
    }
};

TEST_P(EditorCloseTest, TheTextToolEndsAndADragMovesTheText) {
    const CloseCase& c = GetParam();
    const std::shared_ptr<TextLayer> text = openWithWord();
    ASSERT_TRUE(text);
    ASSERT_TRUE(app->currentSessionType<TextEditSession>());
    SelectProvider& selector = *Application::currentBoard()->selectProvider;
    const auto frameDrawn = [] {
        const LayerList& layers = Application::currentBoard()->layerProvider->layers;
        return std::any_of(layers.begin(), layers.end(), [](const LayerPtr& l) { return isExactly<NVToolsOverlayer>(l); });
    };
    EXPECT_FALSE(frameDrawn()) << "no frame over the open box";
    QPoint at;
    switch (c.by) {
    case CloseBy::layerRow: {
        LayerTile* row = rowOf(text);
        ASSERT_TRUE(row);
        at = row->mapToGlobal(row->rect().center());
        break;
    }
    case CloseBy::ruler: {
        QWidget* ruler = shell()->board()->canvas()->axisX();
        at = ruler->mapToGlobal(QPoint(ruler->width() / 3, ruler->height() / 2));
        break;
    }
    case CloseBy::emptyCanvas: at = canvas()->mapToGlobal(QPoint(60, canvas()->height() - 60)); break;
    }
    ASSERT_FALSE(boxOnScreen().contains(at));
    clickOnScreen(at);
    ASSERT_FALSE(editor()->isEditing());
    EXPECT_EQ(text->text, QStringLiteral("Text word"));
    // Drawn again, as it stands.
    EXPECT_TRUE(text->isVisible());
    paintCanvas();
    const QRect bounds = text->boundingBox()->toAlignedRect().adjusted(-2, -2, 2, 2) & canvas()->rect();
    EXPECT_GT(letterHeight(canvas()->grab(bounds).toImage()), 0);
    EXPECT_TRUE(app->isSelectSession());
    EXPECT_EQ(frameDrawn(), selector.isSelected()) << "a frame with what is picked, none without";
    if (c.by == CloseBy::layerRow) {
        // A click on a row picks its layer: the text's frame, its bar and its row highlighted.
        EXPECT_EQ(selector.selectedTextLayer(), text);
        EXPECT_TRUE(frameDrawn());
        EXPECT_TRUE(shell()->board()->subToolBar());
        EXPECT_TRUE(text->layerHelper.selected);
    }

    // On the screen: the canvas moves when the text bar comes or goes.
    const auto onScreen = [&] { return text->boundingBox()->translated(QPointF(canvas()->mapToGlobal(QPoint()))); };
    const QRectF start = onScreen();
    const QPointF from = start.center(), to = from + QPointF(80, 50);
    QWindow* handle = window->windowHandle();
    QTest::mouseMove(handle, handle->mapFromGlobal(from.toPoint()));
    QTest::mousePress(handle, Qt::LeftButton, {}, handle->mapFromGlobal(from.toPoint()));
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(handle, handle->mapFromGlobal((from + (to - from) * i / 4).toPoint()));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(to.toPoint()));
    testutil::drainEvents();
    // Within a pixel, what the pointer tells.
    const QRectF now = onScreen(), expected = start.translated(80, 50);
    EXPECT_NEAR(now.left(), expected.left(), 1);
    EXPECT_NEAR(now.top(), expected.top(), 1);
    EXPECT_NEAR(now.width(), expected.width(), 1);
    EXPECT_EQ(selector.selectedTextLayer(), text);
    EXPECT_TRUE(frameDrawn());
}

INSTANTIATE_TEST_SUITE_P(By, EditorCloseTest,
                         ::testing::Values(CloseCase{"TheTextsRowInTheLayerPanel", CloseBy::layerRow},
                                           CloseCase{"TheRuler", CloseBy::ruler},
                                           CloseCase{"TheEmptyCanvas", CloseBy::emptyCanvas}),
                         [](const auto& info) { return std::string(info.param.name); });

// While the box is open, the text's row shows the eye as the user left it, open: the box stands in
// the text's place without hiding the layer. A click on that eye is a press outside, which writes
// the text back, and then hides the text as the eye does: struck through, not drawn, and an undo
// shows it again.
TEST_F(EditorMenuFixture, TheRowsEyeShowsAndSetsWhatTheUserChoseWhileTheBoxIsOpen) {
    const std::shared_ptr<TextLayer> text = openWithWord();
    ASSERT_TRUE(text);
    // The eye's glyph: where the eye's square differs from the row's ground (which shows the row
    // picked or not).
    const auto eye = [&] {
        LayerTile* row = rowOf(text);
        if (!row) return QImage();
        const QImage shown = row->grab(row->eyeRect()).toImage().convertToFormat(QImage::Format_RGB32);
        QImage glyph(shown.size(), QImage::Format_Mono);
        const QRgb ground = shown.pixel(0, 0);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                glyph.setPixel(x, y, std::abs(qGray(shown.pixel(x, y)) - qGray(ground)) > 40);
        return glyph;
    };
    const auto drawn = [&] {
        const QRect at = text->boundingBox(false)->toAlignedRect().adjusted(-2, -2, 2, 2) & canvas()->rect();
        return letterHeight(canvas()->grab(at).toImage()) > 0;
    };
    EXPECT_TRUE(text->isVisible());
    const QImage openEye = eye();
    ASSERT_FALSE(openEye.isNull());

    LayerTile* row = rowOf(text);
    const QPoint onEye = row->mapToGlobal(row->eyeRect().center());
    ASSERT_FALSE(boxOnScreen().contains(onEye));
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, window->mapFromGlobal(onEye));
    testutil::drainEvents();
    EXPECT_FALSE(editor()->isEditing());
    EXPECT_EQ(text->text, QStringLiteral("Text word"));
    EXPECT_FALSE(text->isVisible());
    paintCanvas();
    EXPECT_FALSE(drawn());
    EXPECT_NE(eye(), openEye) << "struck through";

    EventDispatcher::dispatch(UndoEvent());
    testutil::drainEvents();
    ASSERT_TRUE(text->isVisible());
    paintCanvas();
    EXPECT_TRUE(drawn());
    EXPECT_EQ(eye(), openEye);
}

// A box whose top runs beyond the canvas, under the ruler above it, shows only on the canvas: a
// press on the ruler over its hidden part is a press outside.
TEST_F(EditorMenuFixture, APressOnTheRulerOverTheBoxsHiddenPartClosesTheBox) {
    const std::shared_ptr<TextLayer> text = addText();
    ASSERT_TRUE(text);
    // The wheel scrolls the text up until its top is above the canvas's.
    for (int i = 0; i < 100 && text->boundingBox()->top() > -text->boundingBox()->height() / 3; ++i) {
        QWheelEvent e(QPointF(300, 300), canvas()->mapToGlobal(QPointF(300, 300)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas(), &e);
        testutil::drainEvents();
    }
    const QRectF bounds = *text->boundingBox();
    ASSERT_LT(bounds.top(), 0);
    ASSERT_GT(bounds.bottom(), 0);
    const QPoint visible = QPointF(bounds.center().x(), bounds.bottom() / 2).toPoint();
    testutil::doubleClick(canvas(), visible);
    ASSERT_TRUE(testutil::waitUntil([&] { return editor()->isBoxShown(); }));
    QWidget* ruler = shell()->board()->canvas()->axisX();
    const QPoint onRuler = ruler->mapFromGlobal(canvas()->mapToGlobal(QPoint(visible.x(), -2)));
    ASSERT_TRUE(ruler->rect().contains(onRuler));
    ASSERT_TRUE(boxOnScreen().contains(ruler->mapToGlobal(onRuler))) << "the box runs under the ruler";
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, window->mapFromGlobal(ruler->mapToGlobal(onRuler)));
    testutil::drainEvents();
    EXPECT_FALSE(editor()->isEditing());
    EXPECT_TRUE(text->isVisible());
}

// A submenu of the field's menu (Qt adds one for control characters where right-to-left input is
// on) is the field's too.
TEST_F(EditorMenuTest, AnItemOfASubmenuOverTheCanvasActsOnTheOpenBox) {
    const std::shared_ptr<TextLayer> text = openWithWord();
    ASSERT_TRUE(text);
    QMenu* menu = rightClickInTheBox();
    ASSERT_TRUE(menu);
    auto* marks = new QMenu(QStringLiteral("Marks"), menu);
    QAction* mark = marks->addAction(QStringLiteral("LRM"));
    QObject::connect(mark, &QAction::triggered, field(), [this] { field()->insertPlainText(QString(QChar(0x200E))); });
    menu->addMenu(marks);
    menu->adjustSize();
    marks->popup(menu->mapToGlobal(menu->rect().bottomLeft()));
    ASSERT_TRUE(testutil::waitUntil([&] { return marks->isVisible(); }));
    clickItem(marks, mark);
    ASSERT_TRUE(editor()->isEditing());
    EXPECT_EQ(field()->toPlainText(), QStringLiteral("Text word") + QChar(0x200E));
    clickAway();
    EXPECT_EQ(text->text, QStringLiteral("Text word") + QChar(0x200E));
}

// The letters of the box, and of the text drawn on the canvas before it opened: as large as each
// other, within what the eye tells apart (a pixel or two of antialiasing, a few % of the size).
void expectLettersAsDrawn(int drawn, int shown, double pixelSize) {
    ASSERT_GT(drawn, 0) << "the text is drawn";
    EXPECT_NEAR(shown, drawn, std::max(2.0, 0.04 * pixelSize)) << "letters drawn " << drawn << " px high, shown "
                                                                << shown << " px high in the box";
}

TEST_F(CanvasTextEditorKeysTest, TheBoxTakesTheZoomOfTheBoardItOpensOn) {
    // Board 1 at the zoom it opens with, a text on it; board 2 with a text, zoomed in far.
    ZoomActionButton* zoom = shell()->zoomButton();
    const auto zoomBy = [&](QRect (ZoomActionButton::*button)() const, int clicks) {
        for (int i = 0; i < clicks; ++i) click(zoom, (zoom->*button)().center());
    };
    const std::shared_ptr<TextLayer> first = addText();
    ASSERT_TRUE(first);
    clickAway();
    const double firstZoom = Application::currentBoard()->getScale();
    click(tabs()->addButton());
    ASSERT_EQ(tabs()->tabs().size(), 2);
    paintCanvas();
    const std::shared_ptr<TextLayer> second = addText();
    ASSERT_TRUE(second);
    clickAway();
    zoomBy(&ZoomActionButton::plusRect, 4);
    const double secondZoom = Application::currentBoard()->getScale();
    ASSERT_GE(secondZoom, 2 * firstZoom);

    struct Visit {
        const char* name;
        int tab;
        std::shared_ptr<TextLayer> text;
        double zoom;
    };
    for (const Visit& v : {Visit{"board 1 after a zoom on board 2", 0, first, firstZoom},
                           Visit{"board 2 after a zoom on board 1", 1, second, secondZoom}}) {
        SCOPED_TRACE(v.name);
        click(tabs()->tabs().at(v.tab).labelButton);
        ASSERT_NEAR(Application::currentBoard()->getScale(), v.zoom, 1e-9);
        ASSERT_TRUE(v.text->boundingBox());
        const QRect bounds = v.text->boundingBox()->toAlignedRect();
        ASSERT_TRUE(canvas()->rect().contains(bounds)) << "the text is in sight";
        const int drawn = letterHeight(canvas()->grab(bounds.adjusted(-4, -4, 4, 4) & canvas()->rect()).toImage());

        ASSERT_TRUE(openEditor(v.text));
        const double pixelSize = v.text->fontSize(v.zoom) * v.zoom;
        EXPECT_NEAR(editor()->textPixelSize(), pixelSize, 1e-9);
        const int shown = letterHeight(field()->grab().toImage());
        expectLettersAsDrawn(drawn, shown, pixelSize);
        clickAway();
        // The user zooms here too before going to the other board.
        zoomBy(&ZoomActionButton::minusRect, 1);
    }
}

}  // namespace
