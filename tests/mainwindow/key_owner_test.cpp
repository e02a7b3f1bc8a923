// Who acts on a key in the running main window: the focused control or the design's shortcuts,
// never both, and the design only while its page is the one in view. Keys go to the real widgets
// as the keyboard sends them.
#include <QApplication>
#include <QListWidget>
#include <QKeySequence>
#include <QPromise>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/application/user_interface_session.h"
#include "core/event/event_dispatcher.h"
#include "core/graphic/layer/feature/feature_layer.h"
#include "core/graphic/operation/layer_common_operation.h"
#include "core/painting_board/painting_board.h"
#include "core/provider/layer_provider.h"
#include "core/provider/select_provider.h"
#include "main_window_fixture.h"
#include "pages/main_window/main_window_widget.h"
#include "pages/material/material_new_all_controller.h"
#include "pages/material/material_new_all_widget.h"
#include "pages/material/material_new_widget.h"
#include "support/test_util.h"
#include "widgets/dropdown/dropdown_menu_button.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/slider/custom_slider.h"

namespace {

// What the keys could change in the design, hidden or not.
struct DesignState {
    std::vector<QString> layers;  // the design's own layers, in paint order
    std::vector<QRectF> bounds;
    std::vector<QString> selected;
    std::size_t undo = 0, redo = 0, clipboard = 0, boards = 0;
    double zoom = 1;
    std::string session;

    static DesignState now(Application* app) {
        DesignState s;
        PaintingBoard* board = Application::currentBoard();
        for (const LayerPtr& l : board->layerProvider->layers) {
            if (isFeature(l)) continue;
            s.layers.push_back(l->id);
            s.bounds.push_back(l->boundingBox().value_or(QRectF()));
        }
        for (const LayerPtr& l : board->selectProvider->selected) s.selected.push_back(l->id);
        s.undo = board->layerProvider->undoStack.size();
        s.redo = board->layerProvider->redoStack.size();
        s.clipboard = board->clipBoardLayerDatas.size();
        s.boards = app->getBoards().size();
        s.zoom = board->getScale();
        s.session = typeid(app->sessionCategory()).name();
        return s;
    }
    bool operator==(const DesignState&) const = default;
};

void PrintTo(const DesignState& s, std::ostream* os) {
    *os << s.layers.size() << " layers, " << s.selected.size() << " selected, undo " << s.undo << ", redo " << s.redo
        << ", clipboard " << s.clipboard << ", boards " << s.boards << ", zoom " << s.zoom << ", session " << s.session;
    for (const QRectF& r : s.bounds) *os << " [" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << "]";
}

// The file picker behind Ctrl+I: counts the asks and answers none.
struct CountingPicker {
    int asked = 0;
    CountingPicker() {
        LayerCommonOperation::setFilePicker([this](const QStringList&) {
            ++asked;
            QPromise<std::optional<QString>> promise;
            promise.start();
            promise.addResult(std::nullopt);
            promise.finish();
            return promise.future();
        });
    }
    ~CountingPicker() { LayerCommonOperation::setFilePicker(nullptr); }
};

class KeyOwnerTest : public MainWindowTest {
public:
    using MainWindowTest::keyTarget;
    using MainWindowTest::press;
    DesignState design() const { return DesignState::now(app); }
    MainWindowWidget* shownView() const { return view; }
    MaterialNewWidget* library() const { return static_cast<MaterialNewWidget*>(view->materialPage()); }
    // The library's page of all materials, shown as the user opens it: its tab in the library.
    MaterialNewAllWidget* allMaterials() {
        controller->selectTab(1);
        testutil::drainEvents();
        QWidget* tab = library()->tab(1);
        if (!tab) return nullptr;
        QTest::mouseClick(tab, Qt::LeftButton, {}, tab->rect().center());
        testutil::waitUntil([&] { return library()->allPage() && library()->allPage()->isVisible(); });
        return library()->allPage();
    }
    // A click on a spot of `page` that takes no focus gives the keys back to the window.
    void clickEmptySpot(QWidget* page) {
        for (int y = 4; y < page->height(); y += 24) {
            for (int x = 4; x < page->width(); x += 24) {
                QWidget* hit = page->childAt(x, y);
                if (hit && hit->focusPolicy() != Qt::NoFocus) continue;
                QTest::mouseClick(hit ? hit : page, Qt::LeftButton, {}, hit ? hit->mapFrom(page, QPoint(x, y)) : QPoint(x, y));
                if (QApplication::focusWidget() == controller->focusNode) return;
            }
        }
    }

protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(buildView());
        ASSERT_NO_FATAL_FAILURE(drawRectangle());
        ASSERT_NO_FATAL_FAILURE(drawRectangle());
        press(Qt::Key_V);
        press(Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(Application::currentBoard()->selectProvider->selected.size(), 2u);
    }
};

// ---- a control that picks among values keeps its moves; other keys go to the shortcuts ---------

// A control put where the user finds it and focused with a click, and what it shows.
struct Control {
    QWidget* widget = nullptr;
    std::function<int()> value;
};

struct ControlRow {
    const char* name;
    bool library;  // on the library's all-materials page, else on the design page
    std::function<Control(KeyOwnerTest&)> focus;
    bool rightMoves;  // Right changes the control's value (a drop-down has no use for it)
};
void PrintTo(const ControlRow& row, std::ostream* os) { *os << row.name; }

QWidget* pageOf(KeyOwnerTest& t, bool library) {
    return library ? static_cast<QWidget*>(t.allMaterials()) : static_cast<QWidget*>(t.shownView()->designPage());
}

// Over the page, clear of the top bars.
template <class W>
W* place(QWidget* page, W* w) {
    w->setParent(page);
    w->move(300, 240);
    w->resize(w->sizeHint().expandedTo(QSize(200, 100)));
    w->show();
    w->raise();
    return w;
}

// A drop-down opened with a click and closed again: the focus stays on it.
Control openedAndClosed(DropdownMenuButton* dropdown, std::function<int()> value) {
    QTest::mouseClick(dropdown, Qt::LeftButton, {}, dropdown->rect().center());
    testutil::waitUntil([&] { return dropdown->popupWindow() && dropdown->popupWindow()->isVisible(); });
    if (QWidget* popup = dropdown->popupWindow()) QTest::keyClick(KeyOwnerTest::keyTarget(popup), Qt::Key_Escape);
    testutil::waitUntil([&] { return !dropdown->popupWindow() || !dropdown->popupWindow()->isVisible(); });
    // The offscreen platform hands the closed popup the activation late; as a window manager does,
    // the keyboard goes back to the main window, and there to the drop-down.
    testutil::drainEvents();
    QWidget* main = dropdown->window();
    main->activateWindow();
    QApplication::setActiveWindow(main);
    testutil::waitUntil([&] { return QApplication::activeWindow() == main && QApplication::focusWidget() == dropdown; });
    return {dropdown, std::move(value)};
}

Control kitDropdown(KeyOwnerTest& t, bool library) {
    auto* dropdown = place(pageOf(t, library), new DropdownMenuButton(DropdownMenuButton::Style{}));
    dropdown->setEntries({QStringLiteral("A4"), QStringLiteral("Letter"), QStringLiteral("Legal")}, 0);
    auto* picks = new QSignalSpy(dropdown, &DropdownMenuButton::picked);
    picks->setParent(dropdown);
    return openedAndClosed(dropdown, [picks] { return int(picks->count()); });
}

Control slider(KeyOwnerTest& t, bool library) {
    auto* s = place(pageOf(t, library), new CustomSlider());
    s->setRange(0, 100);
    s->setValue(50);
    QTest::mouseClick(s, Qt::LeftButton, {}, s->thumbCenter().toPoint());
    return {s, [s] { return s->value(); }};
}

Control list(KeyOwnerTest& t, bool library) {
    auto* l = place(pageOf(t, library), new QListWidget());
    l->addItems({QStringLiteral("Vinyl"), QStringLiteral("Paper"), QStringLiteral("Felt")});
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(0)).center());
    return {l, [l] { return l->currentRow(); }};
}

class FocusedControlTest : public KeyOwnerTest, public ::testing::WithParamInterface<ControlRow> {};

TEST_P(FocusedControlTest, MovesStayWithTheControlOtherKeysReachTheDesignOnlyOnItsPage) {
    const ControlRow& row = GetParam();
    Control control;
    ASSERT_NO_FATAL_FAILURE(control = row.focus(*this));
    ASSERT_NE(control.widget, nullptr);
    ASSERT_TRUE(testutil::waitUntil([&] { return QApplication::focusWidget() == control.widget; }))
        << "the click focused the control";
    const DesignState before = design();

    int value = control.value();
    press(Qt::Key_Down);
    EXPECT_TRUE(testutil::waitUntil([&] { return control.value() != value; })) << "Down moved the control";
    EXPECT_EQ(design(), before) << "Down moved no shape";

    value = control.value();
    press(Qt::Key_Right);
    if (row.rightMoves) {
        EXPECT_TRUE(testutil::waitUntil([&] { return control.value() != value; })) << "Right moved it";
    }
    EXPECT_EQ(design(), before) << "Right moved no shape";

    value = control.value();
    press(Qt::Key_Delete);
    if (row.library) {
        EXPECT_EQ(design(), before) << "the hidden design lost nothing";
    } else {
        EXPECT_TRUE(testutil::waitUntil([&] { return designLayerCount() == 0; })) << "Delete deleted the selection";
    }
    press(Qt::Key_Z, Qt::ControlModifier);
    if (row.library) {
        EXPECT_EQ(design(), before) << "Ctrl+Z undid nothing of the hidden design";
    } else {
        const DesignState undone = design();
        EXPECT_EQ(undone.layers, before.layers) << "Ctrl+Z undid the delete";
        EXPECT_EQ(undone.bounds, before.bounds);
    }
    testutil::drainEvents();
    EXPECT_EQ(control.value(), value) << "the control ignored Delete and Ctrl+Z";
    EXPECT_EQ(QApplication::focusWidget(), control.widget);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, FocusedControlTest,
    ::testing::Values(
        ControlRow{"DesignDropdown", false, [](KeyOwnerTest& t) { return kitDropdown(t, false); }, false},
        ControlRow{"DesignSlider", false, [](KeyOwnerTest& t) { return slider(t, false); }, true},
        ControlRow{"DesignList", false, [](KeyOwnerTest& t) { return list(t, false); }, false},
        ControlRow{"LibrarySort", true,
                   [](KeyOwnerTest& t) {
                       MaterialNewAllWidget* page = t.allMaterials();
                       if (!page) return Control{};
                       MaterialNewAllController* all = page->controller();
                       return openedAndClosed(page->sortDropdown(), [all] { return all->sortIndex.value(); });
                   },
                   false},
        ControlRow{"LibrarySlider", true, [](KeyOwnerTest& t) { return slider(t, true); }, true},
        ControlRow{"LibraryList", true, [](KeyOwnerTest& t) { return list(t, true); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyOwnerTest, SpaceOnAFocusedButtonClicksItAsItComesUp) {
    auto* button = place(view->designPage(), new QPushButton(QStringLiteral("OK")));
    QSignalSpy clicks(button, &QPushButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    ASSERT_EQ(QApplication::focusWidget(), button);
    ASSERT_EQ(clicks.count(), 1);
    press(Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 2);
}

// ---- the library and the cloud space: the design's shortcuts do nothing, quitting still works ----

struct Chord {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
};

// Every key shortcut of the design, as a US keyboard types it.
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier, kShift = Qt::ShiftModifier;
const Chord kDesignShortcuts[] = {
    {"Backspace", Qt::Key_Backspace, {}},
    {"Delete", Qt::Key_Delete, {}},
    {"Ctrl+N", Qt::Key_N, kCtrl},
    {"Ctrl+I", Qt::Key_I, kCtrl},
    {"Ctrl+A", Qt::Key_A, kCtrl},
    {"Ctrl+Z", Qt::Key_Z, kCtrl},
    {"Ctrl+Shift+Z", Qt::Key_Z, kCtrl | kShift},
    {"Ctrl+S", Qt::Key_S, kCtrl},
    {"Ctrl+C", Qt::Key_C, kCtrl},
    {"Ctrl+V", Qt::Key_V, kCtrl},
    {"Ctrl+X", Qt::Key_X, kCtrl},
    {"Ctrl+D", Qt::Key_D, kCtrl},
    {"Ctrl+Minus", Qt::Key_Minus, kCtrl},
    {"Ctrl+Equal", Qt::Key_Equal, kCtrl},
    {"Ctrl+Numpad Subtract", Qt::Key_Minus, kCtrl | Qt::KeypadModifier},
    {"Ctrl+Numpad Add", Qt::Key_Plus, kCtrl | Qt::KeypadModifier},
    {"Down", Qt::Key_Down, {}},
    {"Shift+Down", Qt::Key_Down, kShift},
    {"Up", Qt::Key_Up, {}},
    {"Shift+Up", Qt::Key_Up, kShift},
    {"Left", Qt::Key_Left, {}},
    {"Shift+Left", Qt::Key_Left, kShift},
    {"Right", Qt::Key_Right, {}},
    {"Shift+Right", Qt::Key_Right, kShift},
    {"A", Qt::Key_A, {}},
    {"V", Qt::Key_V, {}},
    {"R", Qt::Key_R, {}},
    {"Shift+R", Qt::Key_R, kShift},
    {"C", Qt::Key_C, {}},
    {"Shift+C", Qt::Key_C, kShift},
    {"L", Qt::Key_L, {}},
    {"P", Qt::Key_P, {}},
    {"T", Qt::Key_T, {}},
    {"Ctrl+Shift+}", Qt::Key_BraceRight, kCtrl | kShift},
    {"Ctrl+Shift+]", Qt::Key_BracketRight, kCtrl | kShift},
    {"Ctrl+]", Qt::Key_BracketRight, kCtrl},
    {"Ctrl+[", Qt::Key_BracketLeft, kCtrl},
    {"Ctrl+Shift+{", Qt::Key_BraceLeft, kCtrl | kShift},
    {"Ctrl+Shift+[", Qt::Key_BracketLeft, kCtrl | kShift},
    {"Ctrl+Shift+G", Qt::Key_G, kCtrl | kShift},
    {"Ctrl+G", Qt::Key_G, kCtrl},
};

TEST_F(KeyOwnerTest, OnTheLibraryAndSpaceTabsTheDesignsShortcutsChangeNothingAndCtrlQStillQuits) {
    CountingPicker picker;
    for (int tab : {1, 2}) {
        SCOPED_TRACE(tab == 1 ? "library" : "cloud space");
        controller->selectTab(tab);
        testutil::drainEvents();
        QWidget* page = tab == 1 ? view->materialPage() : view->spacePage();
        ASSERT_TRUE(page && page->isVisible());
        controller->focusNode->clearFocus();
        clickEmptySpot(page);
        ASSERT_EQ(QApplication::focusWidget(), controller->focusNode.data()) << "a click on the page";
        const DesignState before = design();
        for (const Chord& c : kDesignShortcuts) {
            SCOPED_TRACE(c.name);
            press(c.key, c.mods);
            EXPECT_EQ(design(), before);
            EXPECT_TRUE(ModalRoute::openRoutes().isEmpty()) << "a dialog opened";
        }
        // An upload asked for would come after its delay: a timer started now fires after it.
        bool waited = false;
        QTimer::singleShot(EventDispatcher::kUploadDelayMs, window.get(), [&] { waited = true; });
        ASSERT_TRUE(testutil::waitUntil([&] { return waited; }));
        EXPECT_EQ(picker.asked, 0) << "Ctrl+I asked for a file";
        EXPECT_EQ(design(), before);

        const int quits = quitRequests;
        press(Qt::Key_Q, Qt::ControlModifier);
        EXPECT_TRUE(testutil::waitUntil([&] { return quitRequests == quits + 1; })) << "Ctrl+Q quits";
    }

    // Back on the design page the same keys act again.
    controller->selectTab(0);
    testutil::drainEvents();
    controller->focusNode->setFocus();
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_Delete);
    EXPECT_EQ(designLayerCount(), 0u);
    press(Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(testutil::waitUntil([&] { return picker.asked == 1; }));
}

// ---- a chord with Ctrl fires once, however its keys come up; keys without Ctrl look up again ----

// Keys going down and coming up one at a time, to the focused widget of the window, each event
// carrying the modifiers held after it.
class Keyboard {
public:
    explicit Keyboard(QWidget* window) : _window(window) {}
    void down(Qt::Key key) { send(true, key); }
    void up(Qt::Key key) { send(false, key); }

private:
    static Qt::KeyboardModifiers flagOf(Qt::Key key) {
        switch (key) {
        case Qt::Key_Control: return Qt::ControlModifier;
        case Qt::Key_Shift: return Qt::ShiftModifier;
        case Qt::Key_Alt: return Qt::AltModifier;
        default: return {};
        }
    }
    void send(bool press, Qt::Key key) {
        if (press) _held |= flagOf(key);
        else _held &= ~flagOf(key);
        QTest::simulateEvent(KeyOwnerTest::keyTarget(_window), press, key, _held, QString(), false);
        testutil::drainEvents();
    }
    QWidget* _window;
    Qt::KeyboardModifiers _held;
};

struct ChordRow {
    const char* name;
    std::vector<Qt::Key> keys;  // in the order they go down
    std::function<void(KeyOwnerTest&)> arrange;
    bool acts;  // the chord changes the design
};

TEST_F(KeyOwnerTest, AChordWithCtrlFiresOnceWhicheverOrderItsKeysComeUpIn) {
    QWidget* surface = canvas();
    const QPoint empty = surface->rect().topLeft() + QPoint(30, 30);
    const ChordRow rows[] = {
        {"Ctrl+Shift+Z redoes", {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Z},
         [](KeyOwnerTest& t) { t.press(Qt::Key_Z, Qt::ControlModifier); }, true},
        {"Ctrl+Shift+Z with nothing to redo", {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Z}, [](KeyOwnerTest&) {}, false},
        {"Ctrl+C copies", {Qt::Key_Control, Qt::Key_C},
         [](KeyOwnerTest& t) {
             t.press(Qt::Key_A, Qt::ControlModifier);
             Application::currentBoard()->setClipBoardLayerDatas({});
         },
         true},
        {"Ctrl+A selects all", {Qt::Key_Control, Qt::Key_A},
         [surface, empty](KeyOwnerTest&) { QTest::mouseClick(surface, Qt::LeftButton, {}, empty); }, true},
    };
    Keyboard keyboard(window.get());
    for (const ChordRow& row : rows) {
        std::vector<Qt::Key> order = row.keys;
        std::sort(order.begin(), order.end());
        do {
            std::string names;
            for (Qt::Key k : order) names += QKeySequence(k).toString().toStdString() + " ";
            SCOPED_TRACE(std::string(row.name) + ", let go: " + names);
            controller->focusNode->setFocus();
            row.arrange(*this);
            testutil::drainEvents();
            ASSERT_TRUE(app->isSelectSession());
            const DesignState before = design();
            for (Qt::Key k : row.keys) keyboard.down(k);
            const DesignState fired = design();
            EXPECT_EQ(fired != before, row.acts);
            for (Qt::Key k : order) keyboard.up(k);
            EXPECT_EQ(design(), fired) << "letting go fired more";
            EXPECT_TRUE(app->isSelectSession());
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

TEST_F(KeyOwnerTest, KeysWithoutCtrlAreLookedUpAgainWhenOneComesUp) {
    Keyboard keyboard(window.get());
    // Shift let go from Shift+R leaves R: the rectangle tool again.
    keyboard.down(Qt::Key_Shift);
    keyboard.down(Qt::Key_R);
    ASSERT_TRUE(app->currentSessionType<DrawShapeSession>());
    setSession(std::make_shared<SelectToolSession>());
    keyboard.up(Qt::Key_Shift);
    EXPECT_TRUE(app->currentSessionType<DrawShapeSession>()) << "R held looked up again";
    keyboard.up(Qt::Key_R);
    keyboard.down(Qt::Key_V);
    keyboard.up(Qt::Key_V);
    ASSERT_TRUE(app->isSelectSession());

    // Space with the mouse is the hand tool, until the last key comes up.
    QWidget* surface = canvas();
    const QPoint at = surface->rect().topLeft() + QPoint(30, 30);
    keyboard.down(Qt::Key_Space);
    QTest::mousePress(surface, Qt::LeftButton, {}, at);
    EXPECT_TRUE(app->currentSessionType<CanvasDragSession>());
    QTest::mouseRelease(surface, Qt::LeftButton, {}, at);
    EXPECT_TRUE(app->isSelectSession()) << "the hand tool lasts one drag";
    keyboard.up(Qt::Key_Space);
    EXPECT_TRUE(app->isSelectSession());
}

}  // namespace
