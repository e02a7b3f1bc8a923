// The keyboard route to the canvas shortcuts, with key events sent to the real widgets.
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QKeySequence>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <functional>
#include <ostream>
#include <string>
#include <typeinfo>

#include "core/application/user_interface_session.h"
#include "core/event/layer_tool_event.h"
#include "core/graphic/layer/text_layer.h"
#include "core/painting_board/painting_board.h"
#include "core/provider/select_provider.h"
#include "main_window_fixture.h"
#include "pages/canvas_design/design_shell/design_board_widget.h"
#include "pages/canvas_design/design_shell/design_shell_widget.h"
#include "pages/canvas_design/layer_sub_tool_bar/layer_sub_tool_bar_widget.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_widget.h"
#include "pages/canvas_design/layer_tree/layer_tile.h"
#include "pages/canvas_design/layer_tree/layer_tree_view.h"
#include "pages/canvas_design/main_canvas/main_canvas_widget.h"
#include "pages/canvas_design/text_field/custom_text_field_widget.h"
#include "pages/main_window/main_window_widget.h"
#include "support/test_util.h"
#include "widgets/button/pel_custom_tool_button.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/reorderable_list/custom_reorderable_list_view.h"
#include "widgets/tool_input_button/tool_input_button.h"

namespace {

// Counts what reaches the shortcut table, which answers that a command ran.
struct Translations {
    // One entry per event in order of arrival, so a full key click leaves two: the press, then the
    // release.
    QList<QPair<QEvent::Type, int>> seen;
    // Runs parallel to `seen`: index i holds the reach that was passed along with event i.
    QList<ShortcutReach> reaches;
    // Replaces the controller's translator. The lambda captures `this`, so the object must stay at
    // its address for as long as keys can still reach the translator.
    void install(MainWindowController* c) {
        c->keyTranslator = [this](const QKeyEvent* e, ShortcutReach reach) {
            seen.append({e->type(), e->key()});
            reaches.append(reach);
            return std::make_shared<const UndoEvent>();
        };
    }
    // Both lists are emptied together, otherwise their indexes would no longer match.
    void clear() {
        seen.clear();
        reaches.clear();
    }
};

// Counts the key presses a widget itself receives.
class Receipts : public QObject {
public:
    // An event filter sees an event before the widget's own handlers do, so a press counts as
    // received whether or not the widget acts on it. A key that an application-wide filter stops
    // earlier is not counted.
    explicit Receipts(QWidget* w) : _w(w) { w->installEventFilter(this); }
    // The QPointer turns null if the widget is destroyed first, and then there is no filter left
    // to remove.
    ~Receipts() override {
        if (_w) _w->removeEventFilter(this);
    }
    int presses = 0;

protected:
    // Answering false lets the event go on to the widget, so counting does not change what the
    // control does with the key.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) ++presses;
        return false;
    }

private:
    QPointer<QWidget> _w;
};

// Adding the widget to the layout makes the page its parent and owner. The explicit show() is
// needed because a child added to a page that is already visible stays hidden, and a hidden widget
// cannot hold the focus. The concrete type is handed back so callers can go on configuring the
// control without a cast.
template <class W>
W* addToPage(MainWindowWidget* view, W* widget) {
    view->designPage()->layout()->addWidget(widget);
    widget->show();
    return widget;
}

QLineEdit* addPageInput(MainWindowWidget* view) { return addToPage(view, new QLineEdit()); }

// Focuses `w` and answers it.
QWidget* focused(QWidget* w) {
    // This is only a request; the test that uses the answer checks that the focus really arrived
    // there.
    w->setFocus();
    return w;
}

}  // namespace

// Each row puts the window into one state, then sends three keys to the focused widget. Two
// recorders watch at once, one at the shortcut table and one on the widget, so both a key that
// arrives twice and a key that arrives nowhere fail.
TEST_F(MainWindowTest, AKeyGoesEitherToTheFocusedControlOrToTheShortcutTableNeverToBoth) {
    buildView();
    Translations t;
    t.install(controller);
    // Per key: whether it reaches the table (its press and its release) or stays with the control.
    struct Goes {
        // One flag for each key sent: V, Down and Delete. True means the shortcut table gets it.
        bool v, down, del;
    };
    // `kAllButMoves` fits controls that use the arrow keys to step through their values: Down
    // stays with them, while V and Delete go to the table.
    constexpr Goes kTable{true, true, true}, kControl{false, false, false}, kAllButMoves{true, false, true};
    struct Row {
        const char* name;
        // Run inside the loop after the common reset, not while the array is built, so its changes
        // of tab, session or focus apply to its own row.
        std::function<QWidget*()> arrange;  // answers the widget the key is sent to
        Goes goes;
        // Compared only for keys that go to the table; rows whose keys all stay with the control
        // leave it at the default.
        ShortcutReach reach = ShortcutReach::all;
    };
    QLineEdit* input = addPageInput(view);
    auto* readOnly = addToPage(view, new QLineEdit(QStringLiteral("12.5")));
    // A read-only field keeps the class of a text input but takes no typing, so its row expects
    // the opposite of the plain field's.
    readOnly->setReadOnly(true);
    auto* button = addToPage(view, new QPushButton(QStringLiteral("OK")));
    // Qt takes the default focus policy of buttons and sliders from the platform style; setting it
    // here keeps the row the same under each style.
    button->setFocusPolicy(Qt::StrongFocus);
    auto* spin = addToPage(view, new QDoubleSpinBox());
    auto* typedChoice = addToPage(view, new QComboBox());
    // This gives the combo box an inner line edit whose focus proxy is the combo box, so the combo
    // box itself is still the focused widget.
    typedChoice->setEditable(true);
    auto* pickedChoice = addToPage(view, new QComboBox());
    pickedChoice->addItems({QStringLiteral("A4"), QStringLiteral("Letter")});
    auto* list = addToPage(view, new QListWidget());
    list->addItems({QStringLiteral("Vinyl"), QStringLiteral("Paper")});
    auto* slider = addToPage(view, new QSlider(Qt::Horizontal));
    slider->setFocusPolicy(Qt::StrongFocus);
    // Parented straight to the library page without a layout. The row that uses it selects tab 1
    // before asking for the focus.
    auto* libraryList = new QListWidget(view->materialPage());
    libraryList->addItems({QStringLiteral("Vinyl"), QStringLiteral("Paper")});
    libraryList->show();
    // QTableView adds AnyKeyPressed to the edit triggers, so a plain letter can open an editor.
    // That is why this row keeps all three keys, unlike the plain list.
    auto* table = addToPage(view, new QTableWidget(1, 1));
    auto* cell = new QTableWidgetItem();
    cell->setData(Qt::EditRole, true);  // its editor is a combo box to pick from, not a field
    table->setItem(0, 0, cell);
    // The lambdas capture the locals above by reference, which holds because the rows are used
    // only within this test.
    const Row rows[] = {
        {"focus target, select session", [&] { return controller->focusNode.data(); }, kTable},
        {"text input of the page", [&] { return focused(input); }, kControl},
        {"read-only text input", [&] { return focused(readOnly); }, kTable},
        {"button", [&] { return focused(button); }, kTable},
        {"spin box", [&] { return focused(spin); }, kControl},
        {"editable combo box", [&] { return focused(typedChoice); }, kControl},
        {"combo box to pick from", [&] { return focused(pickedChoice); }, kAllButMoves},
        {"list", [&] { return focused(list); }, kAllButMoves},
        {"slider", [&] { return focused(slider); }, kAllButMoves},
        {"table that edits a cell at any key", [&] { return focused(table); }, kControl},
        {"editor open in a table",
         [&] {
             // Opening the editor moves the focus from the table to the editor, so the focused
             // widget is answered here. It is a combo box to pick from, yet its row expects
             // `kControl`, where the free-standing one gives up V and Delete.
             table->editItem(cell);
             return QApplication::focusWidget();
         },
         kControl},
        {"output page",
         [&] {
             // The focus stays on the same node as in the first row; the session alone turns the
             // expectation from table to control.
             setSession(std::make_shared<CanvasOutputSession>());
             return controller->focusNode.data();
         },
         kControl},
        {"library tab",
         [&] {
             // Off the design tab the table is still asked, but with the reach `window` in place
             // of `all`.
             controller->selectTab(1);
             return controller->focusNode.data();
         },
         kTable, ShortcutReach::window},
        {"list on the library tab",
         [&] {
             // The tab has to be selected first so that the list's page is the current one when
             // the focus is requested.
             controller->selectTab(1);
             return focused(libraryList);
         },
         kAllButMoves, ShortcutReach::window},
        {"space tab",
         [&] {
             controller->selectTab(2);
             return controller->focusNode.data();
         },
         kTable, ShortcutReach::window},
        {"a session that owns the keyboard",
         [&] {
             setSession(std::make_shared<TextFontSelectSession>());
             return controller->focusNode.data();
         },
         kControl},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // All rows share one window, and earlier ones leave another tab, focus or session behind.
        // These three lines bring back the same start before the row arranges its own case.
        controller->selectTab(0);
        controller->focusNode->setFocus();
        setSession(std::make_shared<SelectToolSession>());
        QWidget* target = row.arrange();
        // QTest delivers the key to the widget it is given, focused or not. Without this check a
        // row could pass on a widget that never had the focus.
        ASSERT_EQ(QApplication::focusWidget(), target);
        for (auto [key, toTable] : {std::pair{Qt::Key_V, row.goes.v}, std::pair{Qt::Key_Down, row.goes.down},
                                    std::pair{Qt::Key_Delete, row.goes.del}}) {
            SCOPED_TRACE(QKeySequence(key).toString().toStdString());
            t.clear();
            // A fresh counter for each key starts at 0, and its filter is gone again at the end of
            // the pass.
            Receipts control(target);
            // Sends a press and a release, hence the two table entries expected below.
            QTest::keyClick(target, key);
            if (toTable) {
                // Has to be fatal, since the next lines index entries 0 and 1.
                ASSERT_EQ(t.seen.size(), 2);
                EXPECT_EQ(t.seen[0], qMakePair(QEvent::KeyPress, int(key)));
                EXPECT_EQ(t.seen[1], qMakePair(QEvent::KeyRelease, int(key)));
                // The press and the release must carry the same reach.
                EXPECT_EQ(t.reaches, QList<ShortcutReach>(2, row.reach));
                EXPECT_EQ(control.presses, 0) << "the control took the key as well";
            } else {
                EXPECT_TRUE(t.seen.isEmpty());
                EXPECT_EQ(control.presses, 1) << "the control did not get its key";
            }
        }
    }
}

// The first half shows that letters end up as text, the second that a tool letter works at all.
// Without the second, the test would also pass if no letter switched tools.
TEST_F(MainWindowTest, ATextInputOfThePageTakesToolLettersAndNoToolChanges) {
    buildView();
    QLineEdit* input = addPageInput(view);
    input->setFocus();
    // The focus change may need a turn of the event loop, so it is waited for before typing.
    ASSERT_TRUE(testutil::waitUntil([&] { return QApplication::focusWidget() == input; }));
    // Contains the R that switches the tool further down, so the unchanged session is a real
    // result.
    QTest::keyClicks(input, QStringLiteral("varcltp"));
    EXPECT_EQ(input->text(), QStringLiteral("varcltp"));
    EXPECT_TRUE(app->isSelectSession());

    // The same key with the focus back on the window does switch the tool.
    controller->focusNode->setFocus();
    QTest::keyClick(controller->focusNode, Qt::Key_R);
    EXPECT_TRUE(app->currentSessionType<DrawShapeSession>());
}

// Checks only the table's side: neither the field's keys nor those sent to the route itself may be
// recorded there.
TEST_F(MainWindowTest, ADialogsFieldKeepsItsKeys) {
    buildView();
    Translations t;
    t.install(controller);
    auto* body = new QWidget();
    auto* field = new QLineEdit(body);
    ModalRouteOptions o;
    o.barrierDismissible = false;
    ModalRoute* route = showKitDialog(view, body, o);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClick(field, Qt::Key_V);
    // With nothing focused in the dialog, its window gets the keys, and keeps them too.
    field->clearFocus();
    QTest::keyClick(route, Qt::Key_V);
    EXPECT_TRUE(t.seen.isEmpty());
}

// The V in the field must leave the recorder empty; after the click the same key must arrive there
// as a press and a release.
TEST_F(MainWindowTest, AClickOnEmptyAppBarSpaceGivesTheKeysBackToTheCanvas) {
    buildView();
    Translations t;
    t.install(controller);
    QLineEdit* input = addPageInput(view);
    input->setFocus();
    ASSERT_TRUE(testutil::waitUntil([&] { return QApplication::focusWidget() == input; }));
    QTest::keyClick(input, Qt::Key_V);
    EXPECT_TRUE(t.seen.isEmpty());

    // The stretch between the Help menu and the task button takes nothing.
    QWidget* bar = view->appBar();
    // The midpoint of the gap: with a right edge at 400 and a left edge at 700, x is 550.
    // geometry() is relative to a widget's parent, so this is a position in the bar only while
    // both widgets are its direct children.
    const int x = (view->guideAnchor(6)->geometry().right() + view->taskButton()->geometry().left()) / 2;
    // Guards the computed point: a child under it would take the click and the test would no
    // longer be about empty space.
    ASSERT_EQ(bar->childAt(x, 25), nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(x, 25));
    EXPECT_EQ(QApplication::focusWidget(), controller->focusNode.data());
    QTest::keyClick(controller->focusNode, Qt::Key_V);
    EXPECT_EQ(t.seen.size(), 2);
}

// The counter has to rise by exactly one for each way of quitting: 1, 2, then 3.
TEST_F(MainWindowTest, CtrlQTheExitItemAndTheCloseButtonReachTheQuitHandlingOnceTheSameWay) {
    buildView();
    ASSERT_EQ(quitRequests, 0);
    QTest::keyClick(controller->focusNode, Qt::Key_Q, Qt::ControlModifier);
    // The shortcut's request is waited for, while the two ways below must have raised the count by
    // the time their call returns.
    ASSERT_TRUE(testutil::waitUntil([&] { return quitRequests == 1; }));

    controller->onItemSelected(CommonToolAction::fileQuit, view);
    EXPECT_EQ(quitRequests, 2);

    window->close();
    EXPECT_EQ(quitRequests, 3);
    // Runs whatever is still queued, so a second request that arrives late would show up as 4.
    testutil::drainEvents();
    EXPECT_EQ(quitRequests, 3);
    // Asking to close must not hide the window by itself here.
    EXPECT_TRUE(window->isVisible());
}

// ---- keys after a click on a control that takes no typing, and fields that keep theirs -----------

namespace {

// findChild searches the whole subtree and answers null if there is no such widget, so the helpers
// built on this need buildView() to have run.
DesignShellWidget* shellOf(MainWindowWidget* view) { return view->designPage()->findChild<DesignShellWidget*>(); }
LayerTreeView* layersOf(MainWindowWidget* view) { return shellOf(view)->board()->layerTree(); }
// Looks up the current board on each call, so the result follows a change of board; fetch it again
// rather than keep the reference.
SelectProvider& selection() { return *Application::currentBoard()->selectProvider; }

// The first row of the LAYERS panel that `holds` accepts.
LayerTile* layerRow(MainWindowWidget* view, const std::function<bool(LayerTile*)>& holds) {
    // Goes by row index from the top and skips rows without a tile as well as hidden tiles.
    // Answers null if no row fits, so callers check before use.
    LayerTreeView* tree = layersOf(view);
    for (int i = 0; i < tree->list()->rowCount(); ++i) {
        if (LayerTile* t = tree->tile(i); t && t->isVisible() && holds(t)) return t;
    }
    return nullptr;
}

// A window narrow enough that both tool rows run past their ends, two rectangles drawn and the
// select tool back. The helpers are public: the rows of the tables below use them.
class DesignKeysTest : public MainWindowTest {
public:
    using MainWindowTest::canvas;
    using MainWindowTest::press;
    LayerToolBarWidget* topRow() const { return shellOf(view)->topToolBar(); }
    // May be null while no text is selected, which is why `addText` tests it before asking whether
    // it is visible.
    LayerSubToolBarWidget* textRow() const { return shellOf(view)->board()->subToolBar(); }
    MainWindowWidget* shown() const { return view; }
    QWidget* windowFocus() const { return controller->focusNode; }
    // T puts a text on the board, selected: the text row shows.
    void addText() {
        // The count is taken before the key, so the wait works for any number of layers already
        // drawn: from 2 it waits for 3. An ASSERT in here only leaves this helper, so callers have
        // to check for a fatal failure themselves.
        const std::size_t before = designLayerCount();
        QTest::keyClick(controller->focusNode, Qt::Key_T);
        ASSERT_TRUE(testutil::waitUntil([&] { return designLayerCount() == before + 1 && textRow() && textRow()->isVisible(); }));
        testutil::drainEvents();
    }
    // Clicks `arrow` of a tool row, after as many clicks on its right arrow as it takes to show.
    static void clickArrow(QWidget* right, QWidget* arrow) {
        // A hidden right arrow means the row is not overflowing, in which case there is nothing to
        // test.
        ASSERT_TRUE(testutil::waitUntil([&] { return right->isVisible(); })) << "the row fits: no arrow to click";
        // When `arrow` is the right arrow itself the loop does not run and it gets a single click.
        // A left arrow shows only after some scrolling; ten tries keep a row that never shows it
        // from looping for ever.
        for (int i = 0; i < 10 && !arrow->isVisible(); ++i) {
            QTest::mouseClick(right, Qt::LeftButton, {}, right->rect().center());
            testutil::drainEvents();
        }
        ASSERT_TRUE(arrow->isVisible());
        QTest::mouseClick(arrow, Qt::LeftButton, {}, arrow->rect().center());
        testutil::drainEvents();
    }

protected:
    // The base fixture comes first because the rest needs its controller. Each helper is checked
    // for fatal failures, so a half-built window ends the test here.
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(buildView(QSize(900, 760)));
        ASSERT_NO_FATAL_FAILURE(drawRectangle());
        ASSERT_NO_FATAL_FAILURE(drawRectangle());
        // Drawing leaves a drawing tool active; V goes back to selecting, which the tests take as
        // their start.
        QTest::keyClick(controller->focusNode, Qt::Key_V);
        ASSERT_TRUE(app->isSelectSession());
    }
};

struct ClickRow {
    const char* name;
    // Clicks the control, after arranging what it needs.
    std::function<void(DesignKeysTest&)> click;
};
// GoogleTest finds this by argument lookup and prints the row's name; without it the parameter
// would appear as raw bytes.
void PrintTo(const ClickRow& row, std::ostream* os) { *os << row.name; }

class ShortcutsAfterAClickTest : public DesignKeysTest, public ::testing::WithParamInterface<ClickRow> {};

// The click comes first, then three shortcuts that build on each other: Delete removes only what
// Ctrl+A selected, and Ctrl+Z can bring back only what Delete removed.
TEST_P(ShortcutsAfterAClickTest, SelectAllDeleteAndUndoReachTheDesign) {
    // An ASSERT inside the row's lambda returns from the lambda alone; this wrapper ends the test
    // as well.
    ASSERT_NO_FATAL_FAILURE(GetParam().click(*this));
    // Read only to name the focused widget's class in a failure message.
    QWidget* focus = QApplication::focusWidget();
    SCOPED_TRACE(focus ? focus->metaObject()->className() : "nothing focused");
    // Counted after the click, since the text-row cases add a layer of their own on the way.
    const std::size_t drawn = designLayerCount();
    ASSERT_GT(drawn, 0u);

    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(testutil::waitUntil([&] { return selection().selected.size() == drawn; })) << "Ctrl+A selects all";
    press(Qt::Key_Delete);
    EXPECT_TRUE(testutil::waitUntil([&] { return designLayerCount() == 0; })) << "Delete deletes";
    press(Qt::Key_Z, Qt::ControlModifier);
    // One undo has to restore the whole deletion, not just one layer.
    EXPECT_TRUE(testutil::waitUntil([&] { return designLayerCount() == drawn; })) << "Ctrl+Z undoes";
}

// The lambda at the end turns each row's name into the test's suffix, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Controls, ShortcutsAfterAClickTest,
    ::testing::Values(
        ClickRow{"TopRowRightArrow",
                 [](DesignKeysTest& t) { t.clickArrow(t.topRow()->rightArrow(), t.topRow()->rightArrow()); }},
        ClickRow{"TopRowLeftArrow",
                 [](DesignKeysTest& t) { t.clickArrow(t.topRow()->rightArrow(), t.topRow()->leftArrow()); }},
        ClickRow{"TextRowRightArrow",
                 [](DesignKeysTest& t) {
                     // The text must exist before `textRow()` is used, as that row comes with a
                     // selected text.
                     ASSERT_NO_FATAL_FAILURE(t.addText());
                     t.clickArrow(t.textRow()->rightArrow(), t.textRow()->rightArrow());
                 }},
        ClickRow{"TextRowLeftArrow",
                 [](DesignKeysTest& t) {
                     ASSERT_NO_FATAL_FAILURE(t.addText());
                     t.clickArrow(t.textRow()->rightArrow(), t.textRow()->leftArrow());
                 }},
        ClickRow{"SelectToolButton",
                 [](DesignKeysTest& t) {
                     QWidget* select = t.topRow()->toolButton(LayerToolBarAction::selectMove);
                     QTest::mouseClick(select, Qt::LeftButton, {}, select->rect().center());
                 }},
        ClickRow{"LayersRow",
                 [](DesignKeysTest& t) {
                     // The predicate accepts any tile, so this is the topmost visible row.
                     LayerTile* row = layerRow(t.shown(), [](LayerTile*) { return true; });
                     ASSERT_NE(row, nullptr);
                     // Aims at the name, away from the fold arrow that a group's row also has.
                     QTest::mouseClick(row, Qt::LeftButton, {}, row->nameRect().center());
                     ASSERT_TRUE(testutil::waitUntil([] { return selection().selected.size() == 1; }));
                 }},
        ClickRow{"LayersFolderArrow",
                 [](DesignKeysTest& t) {
                     // Selects both rectangles so that Ctrl+G has something to group.
                     t.press(Qt::Key_A, Qt::ControlModifier);
                     t.press(Qt::Key_G, Qt::ControlModifier);
                     LayerTile* folder = nullptr;
                     ASSERT_TRUE(testutil::waitUntil([&] {
                         // Assigned through the captured reference while waiting, so `folder` is
                         // ready to use once the wait succeeds.
                         folder = layerRow(t.shown(), [](LayerTile* r) { return r->showsArrow(); });
                         return folder != nullptr;
                     })) << "Ctrl+G made no group";
                     CustomReorderAbleListView* list = layersOf(t.shown())->list();
                     // Taken before the click. The wait looks for any difference, because the
                     // group may start out folded or unfolded.
                     const int rows = list->rowCount();
                     QTest::mouseClick(folder, Qt::LeftButton, {}, folder->arrowRect().center());
                     ASSERT_TRUE(testutil::waitUntil([&] { return list->rowCount() != rows; }))
                         << "the arrow folds or unfolds the group";
                 }},
        ClickRow{"Tab",
                 [](DesignKeysTest& t) {
                     // The one row without a mouse click: Tab takes the focus off the window's own
                     // node, and the shortcuts must still work from wherever it lands.
                     t.press(Qt::Key_Tab);
                     ASSERT_NE(QApplication::focusWidget(), t.windowFocus()) << "Tab moved the focus";
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// A scroll area would use the Left key to scroll. The test records both the row's scroll position
// and the layer's left edge to tell which of the two took the key.
TEST_F(DesignKeysTest, AnArrowKeyAfterAClickOnAToolRowsArrowMovesTheSelectionNotTheRow) {
    press(Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(testutil::waitUntil([&] { return selection().selected.size() == designLayerCount(); }));
    ASSERT_NO_FATAL_FAILURE(clickArrow(topRow()->rightArrow(), topRow()->rightArrow()));
    const int scrolled = topRow()->rowArea()->horizontalScrollBar()->value();
    // The row has to be away from its left end, otherwise a Left key that wrongly scrolled it
    // could not move it and would go unnoticed.
    ASSERT_GT(scrolled, 0);
    const LayerPtr layer = selection().selected.front();
    const double left = layer->boundingBox()->left();

    press(Qt::Key_Left);
    // Only the direction is checked, so the test does not depend on the size of a nudge.
    EXPECT_TRUE(testutil::waitUntil([&] { return layer->boundingBox()->left() < left; })) << "the selection moved left";
    EXPECT_EQ(topRow()->rowArea()->horizontalScrollBar()->value(), scrolled) << "the row stayed where the arrow took it";
}

struct FieldRow {
    const char* name;
    // Puts the caret into the field, after arranging what it needs; answers the field.
    std::function<QWidget*(DesignKeysTest&)> focus;
    // Reads the content back through the row, since the fields differ in class: two are line
    // edits, one is a text edit.
    std::function<QString(QWidget*)> text;
    // What the user types there.
    const char* typed;
};
void PrintTo(const FieldRow& row, std::ostream* os) { *os << row.name; }

// The cast is unchecked, so it suits only rows whose `focus` answers a QLineEdit.
QString lineText(QWidget* w) { return static_cast<QLineEdit*>(w)->text(); }

// Types as a keyboard does: Latin letters, digits and marks with their own keys (a tool letter
// among them), any other script as its input method commits it.
void typeLikeAKeyboard(QWidget* w, const QString& text) {
    // Going by code points rather than UTF-16 units keeps a character made of a surrogate pair in
    // one piece.
    for (char32_t cp : text.toUcs4()) {
        // The limit is the end of ASCII: v (0x76) is sent as a key click, while П (0x41F) goes
        // through `typeText`.
        if (cp < 0x80) QTest::keyClick(w, char(cp));
        else testutil::typeText(w, QString::fromUcs4(&cp, 1));
    }
}

// The text of name() depends on the compiler, so it serves only to compare two calls within one
// run.
std::string sessionName(Application* app) { return typeid(app->sessionCategory()).name(); }

class FieldKeepsItsKeysTest : public DesignKeysTest, public ::testing::WithParamInterface<FieldRow> {};

// The reverse of the click test: the same Ctrl+A, Delete and Ctrl+Z must now act on the field,
// while layer count, selection and session stay as they were.
TEST_P(FieldKeepsItsKeysTest, TypingSelectAllDeleteAndUndoEditTheTextNotTheDesign) {
    const FieldRow& row = GetParam();
    QWidget* field = nullptr;
    ASSERT_NO_FATAL_FAILURE(field = row.focus(*this));
    // Rows answer null when their field could not be reached, and that becomes a failure here.
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(testutil::waitUntil([&] { return QApplication::focusWidget() == field; })) << "the caret is in the field";
    // These three are taken after the field was opened, because opening it may itself add a text
    // or change the selection.
    const std::size_t drawn = designLayerCount();
    const LayerList selected = selection().selected;
    const std::string session = sessionName(app);

    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_Delete);
    // The field may start with content of its own; emptying it first lets the typed text be
    // compared exactly.
    EXPECT_EQ(row.text(field), QString()) << "Ctrl+A and Delete emptied the field";
    const QString typed = QString::fromUtf8(row.typed);
    typeLikeAKeyboard(field, typed);
    EXPECT_EQ(row.text(field), typed);
    // Clears the typed text so that there is a fresh edit for Ctrl+Z to act on. What the undo
    // brings back is not compared; the checks below look at the focus and the design.
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_Delete);
    EXPECT_EQ(row.text(field), QString());
    press(Qt::Key_Z, Qt::ControlModifier);  // the field's own undo, never the design's

    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(designLayerCount(), drawn) << "the design lost nothing";
    EXPECT_EQ(selection().selected, selected) << "the selection is as it was";
    EXPECT_EQ(sessionName(app), session) << "no tool letter switched the tool";
}

INSTANTIATE_TEST_SUITE_P(
    Fields, FieldKeepsItsKeysTest,
    ::testing::Values(
        FieldRow{"WidthField",
                 [](DesignKeysTest& t) -> QWidget* {
                     // With the layers selected, the width input can become enabled; the wait
                     // below looks for that.
                     t.press(Qt::Key_A, Qt::ControlModifier);
                     ToolInputButton* size = nullptr;
                     testutil::waitUntil([&] {
                         // Looked up again on each try, so an input that appears only after the
                         // selection changes is still found.
                         size = t.topRow()->input(NVLayerProperty::width);
                         return size && size->params().enabled && size->isVisible();
                     });
                     // The wait's own result is not used, so a missing input or one without fields
                     // is caught here.
                     if (!size || size->fields().isEmpty()) return nullptr;
                     QLineEdit* w = size->fields().at(0);
                     QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
                     return w;
                 },
                 lineText, "125.5"},
        FieldRow{"LayerNameBeingRenamed",
                 [](DesignKeysTest& t) -> QWidget* {
                     LayerTile* row = layerRow(t.shown(), [](LayerTile*) { return true; });
                     if (!row) return nullptr;
                     // A double click on the name starts the renaming, and the field is then
                     // waited for until it has the focus.
                     testutil::doubleClick(row, row->nameRect().center());
                     testutil::waitUntil([&] { return row->renameField() && row->renameField()->hasFocus(); });
                     // Null if renaming never began, which the test reports through its own null
                     // check.
                     return row->renameField();
                 },
                 lineText, "vart Привет 你好 안녕 مرحبا"},
        FieldRow{"TextEditorOnTheCanvas",
                 [](DesignKeysTest& t) -> QWidget* {
                     t.addText();
                     // `addText` leaves the new text selected, so it can be picked up from the
                     // selection.
                     const std::shared_ptr<TextLayer> text = selection().selectedTextLayer();
                     if (!text) return nullptr;
                     // The centre of the layer's box is used directly as a position in the canvas
                     // widget, rounded to whole pixels.
                     testutil::doubleClick(t.canvas(), text->boundingBox()->center().toPoint());
                     CustomTextFieldWidget* editor = shellOf(t.shown())->board()->canvas()->textField();
                     testutil::waitUntil([&] { return editor->isEditing() && editor->field()->hasFocus(); });
                     // Answers the inner text edit, not the widget around it, because the inner
                     // one holds the focus and the text.
                     return editor->field();
                 },
                 [](QWidget* w) { return static_cast<QTextEdit*>(w)->toPlainText(); }, "vart Привет 你好 안녕 مرحبا"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
