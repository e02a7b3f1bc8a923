// Who acts on a key in the running main window: the focused control or the design's shortcuts,
// never both, and the design only while its page is the one in view. Keys go to the real widgets
// as the keyboard sends them.
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QKeySequence>
#include <QPromise>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>
#ifdef PENWICK_QT_GUI_PRIVATE
#include <qpa/qwindowsysteminterface.h>
#endif
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/application/user_interface_session.h"
#include "core/event/event_dispatcher.h"
#include "core/graphic/layer/feature/feature_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/graphic/operation/layer_common_operation.h"
#include "core/painting_board/painting_board.h"
#include "core/provider/layer_provider.h"
#include "core/provider/select_provider.h"
#include "main_window_fixture.h"
#include "pages/canvas_design/basic_tool_bar/basic_tool_bar_widget.h"
#include "pages/canvas_design/design_shell/design_shell_widget.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_widget.h"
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

// The texts on the current board.
std::size_t textLayers() {
    const LayerList& layers = Application::currentBoard()->layerProvider->layers;
    return std::size_t(std::count_if(layers.begin(), layers.end(),
                                     [](const LayerPtr& l) { return std::dynamic_pointer_cast<TextLayer>(l) != nullptr; }));
}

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
    // Every layer of the design moved by `by` at its size, and no undo record made: a nudge of
    // what is picked when everything is, or a pan of the view.
    void expectMovedBy(const DesignState& before, QPointF by) const {
        const DesignState now = design();
        EXPECT_EQ(now.undo, before.undo) << "an undo record";
        ASSERT_EQ(now.bounds.size(), before.bounds.size());
        for (std::size_t i = 0; i < now.bounds.size(); ++i) {
            // A nudge is a whole step and a pan whole pixels; half of one is far above the float
            // error of the bounds.
            const QPointF moved = now.bounds[i].topLeft() - before.bounds[i].topLeft();
            EXPECT_NEAR(moved.x(), by.x(), 0.5) << "layer " << i;
            EXPECT_NEAR(moved.y(), by.y(), 0.5) << "layer " << i;
            EXPECT_EQ(now.bounds[i].size(), before.bounds[i].size()) << "layer " << i;
        }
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

// ---- the arrows after the file dialog, however it was opened and closed ------------------------

// The file picker behind Upload and Ctrl+I: Qt's file dialog over the window, which answers no
// file however it closes.
struct DialogPicker {
    QPointer<QFileDialog> dialog;
    DialogPicker(QWidget* window, const QString& folder) {
        LayerCommonOperation::setFilePicker(
            [this, window, folder](const QStringList&) { return openNoFileDialog(window, folder, dialog); });
    }
    ~DialogPicker() { LayerCommonOperation::setFilePicker(nullptr); }
};

struct FileDialogRow {
    const char* name;
    bool fromLeftBar;  // the left tool bar's Upload, else Ctrl+I
    bool escape;       // closed with Escape, else with its Cancel button
};
void PrintTo(const FileDialogRow& row, std::ostream* os) { *os << row.name; }

class FileDialogTest : public KeyOwnerTest, public ::testing::WithParamInterface<FileDialogRow> {};

TEST_P(FileDialogTest, AnArrowNudgesTheSelectionOnceTheDialogHasClosed) {
    const FileDialogRow& row = GetParam();
    DialogPicker picker(window.get(), dir.path());
    // Keys as the window system gives them: to the window, which hands them to its focused widget.
    QWindow* handle = window->windowHandle();
    if (row.fromLeftBar) {
        BasicToolBarWidget* bar = view->designPage()->findChild<DesignShellWidget*>()->leftToolBar();
        QWidget* upload = bar->item(LeftToolBarAction::upload);
        QTest::mouseClick(upload, Qt::LeftButton, {}, upload->rect().center());
    } else {
        QTest::keyClick(handle, Qt::Key_I, Qt::ControlModifier);
    }
    ASSERT_TRUE(testutil::waitUntil([&] { return picker.dialog && picker.dialog->isVisible(); }));
    if (row.escape) {
        QTest::keyClick(picker.dialog->windowHandle(), Qt::Key_Escape);
    } else {
        QAbstractButton* cancel = picker.dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
        QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
    }
    ASSERT_TRUE(testutil::waitUntil([&] { return !LayerCommonOperation::isPicking(); }));
    testutil::drainEvents();

    // With no window manager to hand the keyboard back, the window is not made active again, but
    // the window system gives it the keys all the same.
    const DesignState before = design();
    QTest::keyClick(handle, Qt::Key_Right);
    testutil::drainEvents();
    const DesignState after = design();
    ASSERT_EQ(after.bounds.size(), before.bounds.size());
    for (std::size_t i = 0; i < after.bounds.size(); ++i) {
        // A nudge is a whole step; half of one is far above the float error of the bounds.
        EXPECT_NEAR(after.bounds[i].left() - before.bounds[i].left(), 1, 0.5) << "layer " << i;
        EXPECT_NEAR(after.bounds[i].top(), before.bounds[i].top(), 0.5) << "layer " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Openers, FileDialogTest,
                         ::testing::Values(FileDialogRow{"LeftBarUploadThenEscape", true, true},
                                           FileDialogRow{"LeftBarUploadThenCancel", true, false},
                                           FileDialogRow{"CtrlIThenEscape", false, true},
                                           FileDialogRow{"CtrlIThenCancel", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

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

// ---- a chord fires once, however its keys come up; a held key that has not acted takes over ----

// How a held key's repeats come. On X11 a repeat is a release and a press of the key with one
// time stamp; the toolkit marks the pair only when it finds the press queued behind the release.
enum class Repeats {
    marked,    // both marked as repeats (the events carry no time, as other tests send them)
    unmarked,  // unmarked, the press right behind the release
    late,      // unmarked, the press coming after the release went through
    busy,      // unmarked, the app busy past that time while the press waited in the window system's
               // queue; every key of the keyboard comes through that queue, as X11's do
};

// The window system's queue, as X11 input comes: reached through Qt's private GUI module, which a
// build may lack. Its events are handled at the event loop's turn for them, or when flushed.
#ifdef PENWICK_QT_GUI_PRIVATE
constexpr bool kWindowSystemQueue = true;
void queueKey(QWindow* window, ulong time, bool press, Qt::Key key, Qt::KeyboardModifiers held, quint32 scanCode,
              const QString& text) {
    QWindowSystemInterface::handleExtendedKeyEvent(window, time, press ? QEvent::KeyPress : QEvent::KeyRelease, key,
                                                   held, scanCode, 0, 0, text);
}
void flushQueuedKeys() { QWindowSystemInterface::flushWindowSystemEvents(); }
#else
constexpr bool kWindowSystemQueue = false;
void queueKey(QWindow*, ulong, bool, Qt::Key, Qt::KeyboardModifiers, quint32, const QString&) {
    ADD_FAILURE() << "no window system queue in this build";
}
void flushQueuedKeys() {}
#endif
// A row whose keys come through the window system's queue runs only where the build can queue them.
#define SKIP_WITHOUT_WINDOW_SYSTEM_QUEUE()                                                         \
    if (!kWindowSystemQueue)                                                                     \
    GTEST_SKIP() << "built without Qt's private GUI module: no keys queued as the window system queues them"

// Keys going down and coming up one at a time, to the focused widget of the window (through the
// window itself when `busy`), each event carrying the modifiers held after it. Past `marked`, every event carries a time stamp, a
// millisecond after the one before (the two of a repeat share one).
class Keyboard {
public:
    explicit Keyboard(QWidget* window, Repeats repeats = Repeats::marked, bool scanCodes = false)
        : _window(window), _repeats(repeats), _scanCodes(scanCodes) {}
    void down(Qt::Key key) { send(true, key, false, tick()); }
    void up(Qt::Key key) { send(false, key, false, tick()); }
    // One auto-repeat of a held key as X11 sends it: a release and a press (other platforms send
    // the press alone).
    void repeat(Qt::Key key) {
        if (_repeats == Repeats::marked) {
            send(false, key, true);
            send(true, key, true);
            return;
        }
        const ulong time = tick();
        deliver(false, key, false, time);
        switch (_repeats) {
        case Repeats::late: settle(); break;
        case Repeats::busy: {
            // The press queues up behind the release while the app works past the route's wait.
            post(true, key, time);
            QElapsedTimer work;
            work.start();
            while (work.elapsed() <= 2 * MainWindowController::kReleaseSettleMs) {
            }
            testutil::drainEvents();
            return;
        }
        default: break;
        }
        send(true, key, false, time);
    }
    // Waits until the last release had its time to pair: a timer started now fires after the
    // route's.
    static void settle() {
        bool waited = false;
        QTimer::singleShot(2 * MainWindowController::kReleaseSettleMs, Qt::PreciseTimer, qApp, [&] { waited = true; });
        testutil::waitUntil([&] { return waited; });
        testutil::drainEvents();
    }

private:
    static Qt::KeyboardModifiers flagOf(Qt::Key key) {
        switch (key) {
        case Qt::Key_Control: return Qt::ControlModifier;
        case Qt::Key_Shift: return Qt::ShiftModifier;
        case Qt::Key_Alt: return Qt::AltModifier;
        default: return {};
        }
    }
    // The key's X11 key code on a PC keyboard.
    static quint32 scanCodeOf(Qt::Key key) {
        switch (key) {
        case Qt::Key_Q: return 24;
        case Qt::Key_E: return 26;
        case Qt::Key_R: return 27;
        case Qt::Key_T: return 28;
        case Qt::Key_D: return 40;
        case Qt::Key_Z: return 52;
        case Qt::Key_Control: return 37;
        case Qt::Key_Shift: return 50;
        case Qt::Key_Space: return 65;
        case Qt::Key_Up: return 111;
        case Qt::Key_Left: return 113;
        case Qt::Key_Right: return 114;
        case Qt::Key_Down: return 116;
        default: return 0;
        }
    }
    ulong tick() { return _repeats == Repeats::marked ? 0 : ++_time; }
    void send(bool press, Qt::Key key, bool repeat, ulong time = 0) {
        deliver(press, key, repeat, time);
        testutil::drainEvents();
    }
    void deliver(bool press, Qt::Key key, bool repeat, ulong time) {
        if (_repeats == Repeats::busy) {
            post(press, key, time);
            flushQueuedKeys();
            return;
        }
        if (press) _held |= flagOf(key);
        else if (!repeat) _held &= ~flagOf(key);
        const QString text = textOf(key);
        QWidget* target = KeyOwnerTest::keyTarget(_window);
        if (time == 0 && !_scanCodes) {
            QTest::simulateEvent(target, press, key, _held, text, repeat);
            return;
        }
        // As QTest sends a key, with the time and the physical key the window system gives.
        if (press && qt_sendShortcutOverrideEvent(target, time, key, _held, text, repeat)) return;
        QKeyEvent e(press ? QEvent::KeyPress : QEvent::KeyRelease, key, _held, _scanCodes ? scanCodeOf(key) : 0, 0, 0,
                    text, repeat);
        e.setTimestamp(time);
        QSpontaneKeyEvent::setSpontaneous(&e);
        QApplication::sendEvent(target, &e);
    }
    // Queues the key for the window as X11 input comes: the window system's queue, handled at the
    // event loop's turn for it, the window then handing the key to its focused widget.
    void post(bool press, Qt::Key key, ulong time) {
        if (press) _held |= flagOf(key);
        else _held &= ~flagOf(key);
        queueKey(_window->windowHandle(), time, press, key, _held, _scanCodes ? scanCodeOf(key) : 0, textOf(key));
    }
    // Without Ctrl a letter types itself: a list looks its items up by it.
    QString textOf(Qt::Key key) const {
        const char ascii = _held & Qt::ControlModifier ? 0 : QTest::keyToAscii(key);
        return ascii ? QString(QChar::fromLatin1(ascii)) : QString();
    }
    QWidget* _window;
    Repeats _repeats;
    bool _scanCodes;
    Qt::KeyboardModifiers _held;
    ulong _time = 1000;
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

TEST_F(KeyOwnerTest, KeysHeldAreLookedUpAgainWhenOneComesUpOnlyIfNoneOfThemActed) {
    Keyboard keyboard(window.get());
    // Shift let go from Shift+R leaves R, which armed the tool already: nothing more.
    keyboard.down(Qt::Key_Shift);
    keyboard.down(Qt::Key_R);
    ASSERT_TRUE(app->currentSessionType<DrawShapeSession>());
    setSession(std::make_shared<SelectToolSession>());
    keyboard.up(Qt::Key_Shift);
    EXPECT_TRUE(app->isSelectSession()) << "R acted a second time";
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

    // Repeats that come unmarked leave the key held: the hand tool lasts to the end of its drag,
    // and T, whose press added a text, adds one where the mouse goes down.
    Keyboard timed(window.get(), Repeats::unmarked, true);
    timed.down(Qt::Key_Space);
    QTest::mousePress(surface, Qt::LeftButton, {}, at);
    ASSERT_TRUE(app->currentSessionType<CanvasDragSession>());
    for (int i = 0; i < 3; ++i) timed.repeat(Qt::Key_Space);
    EXPECT_TRUE(app->currentSessionType<CanvasDragSession>()) << "the drag went on";
    QTest::mouseRelease(surface, Qt::LeftButton, {}, at);
    timed.up(Qt::Key_Space);
    EXPECT_TRUE(app->isSelectSession());
    timed.down(Qt::Key_T);
    for (int i = 0; i < 3; ++i) timed.repeat(Qt::Key_T);
    ASSERT_EQ(textLayers(), 1u);
    QTest::mousePress(surface, Qt::LeftButton, {}, at);
    EXPECT_EQ(textLayers(), 2u) << "T held and a press";
    QTest::mouseRelease(surface, Qt::LeftButton, {}, at);
    timed.up(Qt::Key_T);
}

TEST_F(KeyOwnerTest, AHeldSpaceKeepsTheHandToolThroughRepeatsWhosePressComesLate) {
    // The release of each repeat goes through before its press comes: for a moment no key is
    // held, which ends the hand tool, until the press shows Space held all along.
    QWidget* surface = canvas();
    const QPoint at = surface->rect().topLeft() + QPoint(200, 100);  // clear of the shapes
    Keyboard keyboard(window.get(), Repeats::late, true);
    keyboard.down(Qt::Key_Space);
    QTest::mousePress(surface, Qt::LeftButton, {}, at);
    ASSERT_TRUE(app->currentSessionType<CanvasDragSession>());
    const DesignState before = design();
    constexpr int kStep = 20;
    for (int i = 1; i <= 3; ++i) {
        keyboard.repeat(Qt::Key_Space);
        EXPECT_TRUE(app->currentSessionType<CanvasDragSession>()) << "the hand tool after repeat " << i;
        QTest::mouseMove(surface, at - QPoint(kStep * i, 0));
    }
    QTest::mouseRelease(surface, Qt::LeftButton, {}, at - QPoint(3 * kStep, 0));
    keyboard.up(Qt::Key_Space);
    Keyboard::settle();

    const DesignState after = design();
    EXPECT_EQ(after.selected, before.selected) << "the drag drew no marquee";
    ASSERT_EQ(after.bounds.size(), before.bounds.size());
    for (std::size_t i = 0; i < after.bounds.size(); ++i) {
        // The whole design follows the hand, a whole pixel at a time; a marquee leaves it in place.
        const QPointF moved = after.bounds[i].topLeft() - before.bounds[i].topLeft();
        EXPECT_NEAR(moved.x(), -3 * kStep, 0.5) << "layer " << i;
        EXPECT_NEAR(moved.y(), 0, 0.5) << "layer " << i;
    }
    EXPECT_TRUE(app->isSelectSession()) << "the hand tool lasts one drag";
}

// A press with the hand tool pans and picks nothing, nor lets go of what is picked, whether Space
// held with it chose the tool or the tool was chosen before.
TEST_F(KeyOwnerTest, AHandToolPressPansAndLeavesTheSelectionAsItWas) {
    SKIP_WITHOUT_WINDOW_SYSTEM_QUEUE();
    QWidget* surface = canvas();
    const QPoint empty = surface->rect().topLeft() + QPoint(30, 30);
    Keyboard keyboard(window.get(), Repeats::busy, true);
    const auto none = [&] { QTest::mouseClick(surface, Qt::LeftButton, {}, empty); };
    const auto all = [&] { press(Qt::Key_A, Qt::ControlModifier); };
    const auto space = [&] { keyboard.down(Qt::Key_Space); };
    const auto handTool = [&] { setSession(std::make_shared<CanvasDragSession>()); };
    struct Case {
        const char* name;
        std::function<void()> pick, choose;
        bool onAShape;  // the press lands on the shapes, else on an empty spot
    };
    const Case cases[] = {
        {"Space held, nothing picked, on a shape", none, space, true},
        {"Space held, all picked, on an empty spot", all, space, false},
        {"the hand tool, nothing picked, on a shape", none, handTool, true},
        {"the hand tool, all picked, on an empty spot", all, handTool, false},
        {"Space held, zoomed in, nothing picked, on a shape",
         [&] {
             press(Qt::Key_Equal, Qt::ControlModifier);
             none();
         },
         space, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.pick();
        testutil::drainEvents();
        c.choose();
        const DesignState before = design();
        const QPoint at = c.onAShape ? before.bounds.front().center().toPoint() : empty;
        ASSERT_TRUE(surface->rect().contains(at));
        // The board's top-left lies at the view's: it goes up and left.
        const QPoint by(-60, -40);
        QTest::mousePress(surface, Qt::LeftButton, {}, at);
        EXPECT_TRUE(app->currentSessionType<CanvasDragSession>());
        for (int i = 1; i <= 4; ++i) QTest::mouseMove(surface, at + by * i / 4);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, at + by);
        if (keys.isPressed(Qt::Key_Space)) keyboard.up(Qt::Key_Space);
        Keyboard::settle();

        EXPECT_EQ(design().selected, before.selected) << "the press changed the selection";
        expectMovedBy(before, by);
        EXPECT_TRUE(app->isSelectSession()) << "the hand tool lasts one drag";
    }
}

// Space let go mid-drag: the drag that began as a pan pans to its end, and its rest neither spans a
// marquee from the press nor moves what is picked.
TEST_F(KeyOwnerTest, SpaceLetGoMidDragLeavesTheRestOfTheDragAPan) {
    SKIP_WITHOUT_WINDOW_SYSTEM_QUEUE();
    QWidget* surface = canvas();
    Keyboard keyboard(window.get(), Repeats::busy, true);
    for (bool picked : {false, true}) {
        SCOPED_TRACE(picked ? "all picked" : "nothing picked");
        if (picked) press(Qt::Key_A, Qt::ControlModifier);
        else QTest::mouseClick(surface, Qt::LeftButton, {}, surface->rect().topLeft() + QPoint(30, 30));
        testutil::drainEvents();
        const DesignState before = design();
        ASSERT_EQ(before.selected.empty(), !picked);
        // Down and right of the shapes, the drag going up and left (the board's top-left lies at
        // the view's): a band from here to the drag's end would take them in.
        const QPoint at = before.bounds.front().bottomRight().toPoint() + QPoint(20, 20);
        const QPoint by(-200, -150);
        keyboard.down(Qt::Key_Space);
        QTest::mousePress(surface, Qt::LeftButton, {}, at);
        for (int i = 1; i <= 2; ++i) QTest::mouseMove(surface, at + by * i / 4);
        keyboard.up(Qt::Key_Space);
        Keyboard::settle();
        EXPECT_TRUE(app->currentSessionType<CanvasDragSession>()) << "the hand tool left mid-drag";
        for (int i = 3; i <= 4; ++i) QTest::mouseMove(surface, at + by * i / 4);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, at + by);
        testutil::drainEvents();

        EXPECT_EQ(design().selected, before.selected);
        expectMovedBy(before, by);
        EXPECT_TRUE(app->isSelectSession());
    }
}

// ---- T over a click, keys while a file is asked for, Enter in a field then Ctrl+Z ----------------

// How the keys of these tests reach the window: sent to its focused widget with their time stamps,
// or queued as the window system queues them behind a busy app (where the build can queue them).
struct KeyWay {
    const char* name;
    Repeats repeats;
};
void PrintTo(const KeyWay& way, std::ostream* os) { *os << way.name; }

class KeyWayTest : public KeyOwnerTest, public ::testing::WithParamInterface<KeyWay> {
protected:
    void SetUp() override {
        KeyOwnerTest::SetUp();
        // Nothing has been sent yet: a build that cannot queue keys leaves the queued row out.
        if (GetParam().repeats == Repeats::busy) SKIP_WITHOUT_WINDOW_SYSTEM_QUEUE();
    }
};

INSTANTIATE_TEST_SUITE_P(Ways, KeyWayTest,
                         ::testing::Values(KeyWay{"Sent", Repeats::unmarked}, KeyWay{"QueuedBehindABusyApp", Repeats::busy}),
                         [](const auto& info) { return std::string(info.param.name); });

// The text added last on the current board.
std::shared_ptr<TextLayer> lastText() {
    const LayerList& layers = Application::currentBoard()->layerProvider->layers;
    for (auto l = layers.rbegin(); l != layers.rend(); ++l) {
        if (auto t = std::dynamic_pointer_cast<TextLayer>(*l)) return t;
    }
    return nullptr;
}

// T held over a click: T's own press adds a text, the click one at the click, and the button let go
// with T still held adds none.
TEST_P(KeyWayTest, THeldOverAClickAddsOneTextAtTheClickAndNoneAsTheButtonComesUp) {
    QWidget* surface = canvas();
    const QPoint at = surface->rect().topLeft() + QPoint(260, 180);
    Keyboard keyboard(window.get(), GetParam().repeats, true);
    const std::size_t before = textLayers();
    keyboard.down(Qt::Key_T);
    for (int i = 0; i < 2; ++i) keyboard.repeat(Qt::Key_T);
    ASSERT_EQ(textLayers(), before + 1) << "T's own press";
    QTest::mousePress(surface, Qt::LeftButton, {}, at);
    ASSERT_EQ(textLayers(), before + 2) << "the click";
    const QRectF placed = lastText()->boundingBox().value_or(QRectF());
    // Placed to the pixel; half of one is far above the float error of the bounds.
    EXPECT_NEAR(placed.left(), at.x(), 0.5);
    EXPECT_NEAR(placed.top(), at.y(), 0.5);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, at);
    EXPECT_EQ(textLayers(), before + 2) << "the button let go";
    keyboard.up(Qt::Key_T);
    Keyboard::settle();
    EXPECT_EQ(textLayers(), before + 2) << "T let go";
}

// The file picker behind Ctrl+I, open until the test answers it.
struct PendingPicker {
    int asked = 0;
    std::shared_ptr<QPromise<std::optional<QString>>> promise = std::make_shared<QPromise<std::optional<QString>>>();
    PendingPicker() {
        LayerCommonOperation::setFilePicker([this](const QStringList&) {
            ++asked;
            promise->start();
            return promise->future();
        });
    }
    void answerNone() {
        promise->addResult(std::nullopt);
        promise->finish();
    }
    ~PendingPicker() { LayerCommonOperation::setFilePicker(nullptr); }
};

// Ctrl+I and a file name typed at once, before the picker is up, and more while it is: the keys
// are the picker's and none acts on the design (T would add a text, the letters arm tools,
// Backspace and Delete take the picked shapes away). Once it has closed they act again.
TEST_P(KeyWayTest, KeysTypedWhileAFileIsAskedForActOnNothing) {
    PendingPicker picker;
    Keyboard keyboard(window.get(), GetParam().repeats, true);
    const auto type = [&](std::initializer_list<Qt::Key> keys) {
        for (Qt::Key k : keys) {
            keyboard.down(k);
            keyboard.up(k);
        }
    };
    ASSERT_FALSE(design().selected.empty()) << "something for Delete to take away";
    const DesignState before = design();
    keyboard.down(Qt::Key_Control);
    keyboard.down(Qt::Key_I);
    keyboard.up(Qt::Key_I);
    keyboard.up(Qt::Key_Control);
    type({Qt::Key_T, Qt::Key_R, Qt::Key_A, Qt::Key_C, Qt::Key_E, Qt::Key_Period, Qt::Key_S, Qt::Key_V,
          Qt::Key_G, Qt::Key_Backspace});
    EXPECT_EQ(design(), before) << "typed right after Ctrl+I";
    ASSERT_TRUE(testutil::waitUntil([&] { return picker.asked == 1; }));
    type({Qt::Key_T, Qt::Key_P, Qt::Key_Delete});
    EXPECT_EQ(design(), before) << "typed while the picker was open";
    picker.answerNone();
    ASSERT_TRUE(testutil::waitUntil([] { return !LayerCommonOperation::isPicking(); }));
    Keyboard::settle();
    EXPECT_EQ(picker.asked, 1);
    const std::size_t texts = textLayers();
    type({Qt::Key_T});
    Keyboard::settle();
    EXPECT_EQ(textLayers(), texts + 1) << "T once the picker closed";
}

// A value typed into a size, angle or position field and committed with Enter: Enter leaves the
// field, so that Ctrl+Z right after undoes the change; the field shows what the design then has.
TEST_P(KeyWayTest, CtrlZRightAfterEnterInAFieldUndoesWhatItCommitted) {
    struct Row {
        const char* name;
        NVLayerProperty group;
        int index;  // in the group's fields
        QString ToolProperty::*text;
    };
    const Row rows[] = {{"W", NVLayerProperty::width, 0, &ToolProperty::width},
                        {"H", NVLayerProperty::width, 1, &ToolProperty::height},
                        {"X", NVLayerProperty::x, 0, &ToolProperty::x},
                        {"Y", NVLayerProperty::x, 1, &ToolProperty::y},
                        {"Rotate", NVLayerProperty::angle, 0, &ToolProperty::angle}};
    LayerToolBarWidget* bar = view->designPage()->findChild<DesignShellWidget*>()->topToolBar();
    const auto field = [bar](const Row& row) { return bar->input(row.group)->fields().at(row.index); };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        press(Qt::Key_A, Qt::ControlModifier);
        testutil::drainEvents();
        const DesignState before = design();
        ASSERT_EQ(before.selected.size(), 2u);
        ASSERT_NE(field(row)->text(), "3.00");
        QTest::mouseClick(field(row), Qt::LeftButton, {}, field(row)->rect().center());
        ASSERT_TRUE(field(row)->hasFocus());
        field(row)->selectAll();
        Keyboard keyboard(window.get(), GetParam().repeats, true);
        keyboard.down(Qt::Key_3);
        keyboard.up(Qt::Key_3);
        keyboard.down(Qt::Key_Return);
        keyboard.up(Qt::Key_Return);
        ASSERT_EQ(design().undo, before.undo + 1) << "Enter committed";
        ASSERT_NE(design().bounds, before.bounds);
        keyboard.down(Qt::Key_Control);
        keyboard.down(Qt::Key_Z);
        keyboard.up(Qt::Key_Z);
        keyboard.up(Qt::Key_Control);
        Keyboard::settle();
        const DesignState undone = design();
        EXPECT_EQ(undone.undo, before.undo) << "Ctrl+Z undid nothing";
        ASSERT_EQ(undone.bounds.size(), before.bounds.size());
        for (std::size_t i = 0; i < before.bounds.size(); ++i) {
            // Back where they were, to far below the fields' last decimal.
            EXPECT_NEAR(undone.bounds[i].left(), before.bounds[i].left(), 1e-3) << "layer " << i;
            EXPECT_NEAR(undone.bounds[i].top(), before.bounds[i].top(), 1e-3) << "layer " << i;
            EXPECT_NEAR(undone.bounds[i].width(), before.bounds[i].width(), 1e-3) << "layer " << i;
            EXPECT_NEAR(undone.bounds[i].height(), before.bounds[i].height(), 1e-3) << "layer " << i;
        }
        const ToolProperty has = bar->controller()->selectionTexts().value_or(ToolProperty{});
        EXPECT_EQ(field(row)->text(), has.*row.text) << "the field shows what the design has";
    }
}

// The hand shows closed while a pan drags, with Space held or the hand tool chosen before, and open
// over the canvas while no button is down.
TEST_F(KeyOwnerTest, TheHandShowsClosedWhileAPanDrags) {
    QWidget* surface = canvas();
    const QPoint at = surface->rect().topLeft() + QPoint(200, 150), by(-20, -10);
    const auto shown = [&] { return surface->testAttribute(Qt::WA_SetCursor) ? surface->cursor().shape() : Qt::ArrowCursor; };
    for (bool space : {true, false}) {
        SCOPED_TRACE(space ? "Space held" : "the hand tool");
        Keyboard keyboard(window.get());
        if (space) {
            keyboard.down(Qt::Key_Space);
        } else {
            setSession(std::make_shared<CanvasDragSession>());
            QTest::mouseMove(surface, at);
            EXPECT_EQ(shown(), Qt::OpenHandCursor);
        }
        QTest::mousePress(surface, Qt::LeftButton, {}, at);
        QTest::mouseMove(surface, at + by);
        EXPECT_EQ(shown(), Qt::ClosedHandCursor);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, at + by);
        if (space) keyboard.up(Qt::Key_Space);
        Keyboard::settle();
        EXPECT_NE(shown(), Qt::ClosedHandCursor) << "the pan ended";
    }
}

// ---- a held key acts once: its repeats go where its press went ----------------------------------

// Counts the presses of one key, repeats included, that reach a widget itself.
class KeyPresses : public QObject {
public:
    KeyPresses(QWidget* w, Qt::Key key) : _w(w), _key(key) { w->installEventFilter(this); }
    ~KeyPresses() override {
        if (_w) _w->removeEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == _key) ++count;
        return false;
    }

private:
    QPointer<QWidget> _w;
    Qt::Key _key;
};

constexpr int kRepeats = 3;
const QStringList kMaterials = {QStringLiteral("Vinyl"), QStringLiteral("Paper"), QStringLiteral("Rubber"),
                                QStringLiteral("Felt"),  QStringLiteral("Eva foam"), QStringLiteral("Card"),
                                QStringLiteral("Cork")};

// Counts the session switches: a tool armed once is one switch.
class HeldKeyTest : public KeyOwnerTest {
public:
    QWidget* windowFocus() const { return controller->focusNode; }
    void selectTab(int tab) {
        controller->selectTab(tab);
        testutil::drainEvents();
    }
    int quits() const { return quitRequests; }
    // A list of materials on `page`, focused with a click on its first row.
    static QListWidget* materials(QWidget* page) {
        auto* l = place(page, new QListWidget());
        l->addItems(kMaterials);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(0)).center());
        return l;
    }
    // The selected layers (all of them) moved by `by`; no undo record.
    void nudgedBy(QPointF by) const {
        const DesignState now = design();
        EXPECT_EQ(now.layers, before.layers);
        EXPECT_EQ(now.session, before.session);
        expectMovedBy(before, by);
    }

    DesignState before;
    int quitsBefore = 0;
    int sessionSwitches = 0;

protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(KeyOwnerTest::SetUp());
        _listener = app->addSessionListener([this] { ++sessionSwitches; });
    }
    void TearDown() override {
        if (_listener) app->removeSessionListener(_listener);
        KeyOwnerTest::TearDown();
    }

private:
    Application::SessionListenerId _listener = 0;
};

struct HeldKeyRow {
    const char* name;
    std::function<Control(HeldKeyTest&)> focus;
    std::vector<Qt::Key> keys;  // in the order they go down; the last one is held and repeats
    std::function<void(HeldKeyTest&)> acted;  // checks the design did what the presses do
    int controlPresses;  // the presses of the held key, repeats included, that reach the control
    int controlMoves;    // how far the control's value went
    Repeats repeats = Repeats::marked;
    bool scanCodes = false;               // the events carry the physical key
    std::vector<Qt::Key> letGoFirst = {};  // keys let go before the held key repeats
    int holds = 1;                        // times the keys go down, held and let go
};
void PrintTo(const HeldKeyRow& row, std::ostream* os) { *os << row.name; }

class HeldKeyRowTest : public HeldKeyTest, public ::testing::WithParamInterface<HeldKeyRow> {};

TEST_P(HeldKeyRowTest, ActsOnceAndItsRepeatsGoWhereItsPressWent) {
    const HeldKeyRow& row = GetParam();
    if (row.repeats == Repeats::busy) SKIP_WITHOUT_WINDOW_SYSTEM_QUEUE();
    Control control;
    ASSERT_NO_FATAL_FAILURE(control = row.focus(*this));
    ASSERT_NE(control.widget, nullptr);
    ASSERT_TRUE(testutil::waitUntil([&] { return QApplication::focusWidget() == control.widget; }));
    testutil::drainEvents();
    KeyPresses presses(control.widget, row.keys.back());
    const int value = control.value();
    before = design();
    quitsBefore = quitRequests;
    sessionSwitches = 0;

    Keyboard keyboard(window.get(), row.repeats, row.scanCodes);
    const auto letGoFirst = [&](Qt::Key k) {
        return std::find(row.letGoFirst.begin(), row.letGoFirst.end(), k) != row.letGoFirst.end();
    };
    for (int hold = 0; hold < row.holds; ++hold) {
        for (Qt::Key k : row.keys) keyboard.down(k);
        for (Qt::Key k : row.letGoFirst) keyboard.up(k);
        for (int i = 0; i < kRepeats; ++i) keyboard.repeat(row.keys.back());
        for (auto k = row.keys.rbegin(); k != row.keys.rend(); ++k) {
            if (!letGoFirst(*k)) keyboard.up(*k);
        }
    }
    Keyboard::settle();

    row.acted(*this);
    EXPECT_EQ(presses.count, row.controlPresses) << "presses of the held key the control got";
    EXPECT_EQ(control.value() - value, row.controlMoves);
    EXPECT_EQ(QApplication::focusWidget(), control.widget);
}

Control windowFocus(HeldKeyTest& t, int tab) {
    t.selectTab(tab);
    t.windowFocus()->setFocus();
    return {t.windowFocus(), [] { return 0; }};
}

Control listOf(QListWidget* l) { return {l, [l] { return l->currentRow(); }}; }

void unchanged(HeldKeyTest& t) {
    EXPECT_EQ(t.design(), t.before);
    EXPECT_EQ(t.sessionSwitches, 0);
}

// The same layers and the same tool: a key let go may have looked up the keys held (a nudge).
void sameLayersAndTool(HeldKeyTest& t) {
    EXPECT_EQ(t.design().layers, t.before.layers);
    EXPECT_EQ(t.sessionSwitches, 0);
}

// The selection copied `times` times over, each copy a new layer.
std::function<void(HeldKeyTest&)> duplicated(std::size_t times) {
    return [times](HeldKeyTest& t) {
        const DesignState now = t.design();
        EXPECT_EQ(now.layers.size(), t.before.layers.size() + times * t.before.selected.size()) << "copies made";
    };
}

// `count` new text layers.
std::function<void(HeldKeyTest&)> textsAdded(std::size_t count) {
    return [count](HeldKeyTest& t) {
        EXPECT_EQ(textLayers(), count) << "texts on the board";
        EXPECT_EQ(t.design().layers.size(), t.before.layers.size() + count);
    };
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HeldKeyRowTest,
    ::testing::Values(
        HeldKeyRow{"RArmsTheRectangleToolOverAList",
                   [](HeldKeyTest& t) { return listOf(HeldKeyTest::materials(t.shownView()->designPage())); },
                   {Qt::Key_R},
                   [](HeldKeyTest& t) {
                       EXPECT_EQ(t.sessionSwitches, 1);
                       EXPECT_TRUE(Application::instance()->currentSessionType<DrawShapeSession>());
                   },
                   0, 0},
        HeldKeyRow{"DownNudgesOnceOverAButton",
                   [](HeldKeyTest& t) {
                       // Two buttons, so that an arrow reaching one has somewhere to take the focus.
                       QWidget* page = t.shownView()->designPage();
                       auto* ok = place(page, new QPushButton(QStringLiteral("OK")));
                       place(page, new QPushButton(QStringLiteral("Cancel")))->move(ok->geometry().topRight() + QPoint(10, 0));
                       QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
                       return Control{ok, [] { return 0; }};
                   },
                   {Qt::Key_Down},
                   [](HeldKeyTest& t) { t.nudgedBy({0, 1}); },
                   0, 0},
        HeldKeyRow{"DownNudgesOnceOnTheCanvas",
                   [](HeldKeyTest& t) { return windowFocus(t, 0); },
                   {Qt::Key_Down},
                   [](HeldKeyTest& t) { t.nudgedBy({0, 1}); },
                   0, 0},
        HeldKeyRow{"ShiftLeftNudgesOnceOnTheCanvas",
                   [](HeldKeyTest& t) { return windowFocus(t, 0); },
                   {Qt::Key_Shift, Qt::Key_Left},
                   [](HeldKeyTest& t) { t.nudgedBy({-10, 0}); },
                   0, 0},
        HeldKeyRow{"CtrlZUndoesOnce",
                   [](HeldKeyTest& t) { return windowFocus(t, 0); },
                   {Qt::Key_Control, Qt::Key_Z},
                   [](HeldKeyTest& t) {
                       const DesignState now = t.design();
                       EXPECT_EQ(now.undo + 1, t.before.undo);
                       EXPECT_EQ(now.redo, t.before.redo + 1);
                   },
                   0, 0},
        HeldKeyRow{"DownScrollsAList",
                   [](HeldKeyTest& t) { return listOf(HeldKeyTest::materials(t.shownView()->designPage())); },
                   {Qt::Key_Down},
                   unchanged,
                   1 + kRepeats, 1 + kRepeats},
        // On the library the design's shortcuts run nothing: the list keeps R and finds Rubber.
        HeldKeyRow{"RLooksUpAListOnTheLibrary",
                   [](HeldKeyTest& t) { return listOf(HeldKeyTest::materials(t.allMaterials())); },
                   {Qt::Key_R},
                   unchanged,
                   1 + kRepeats, int(kMaterials.indexOf(QStringLiteral("Rubber")))},
        HeldKeyRow{"RDoesNothingOnTheLibrary",
                   [](HeldKeyTest& t) { return windowFocus(t, 1); },
                   {Qt::Key_R},
                   unchanged,
                   1 + kRepeats, 0},
        HeldKeyRow{"CtrlQQuitsOnceOnTheLibrary",
                   [](HeldKeyTest& t) { return windowFocus(t, 1); },
                   {Qt::Key_Control, Qt::Key_Q},
                   [](HeldKeyTest& t) {
                       EXPECT_TRUE(testutil::waitUntil([&] { return t.quits() == t.quitsBefore + 1; }));
                       testutil::drainEvents();
                       EXPECT_EQ(t.quits(), t.quitsBefore + 1);
                       EXPECT_EQ(t.design(), t.before);
                   },
                   0, 0},
        // Unmarked repeats: a release and a press of the key with one time stamp.
        HeldKeyRow{"CtrlDDuplicatesOnceWithUnmarkedRepeats",
                   [](HeldKeyTest& t) { return windowFocus(t, 0); },
                   {Qt::Key_Control, Qt::Key_D},
                   duplicated(1),
                   0, 0, Repeats::unmarked, true},
        HeldKeyRow{"TAddsOneTextWithUnmarkedRepeats",
                   [](HeldKeyTest& t) { return windowFocus(t, 0); },
                   {Qt::Key_T},
                   textsAdded(1),
                   0, 0, Repeats::unmarked},
        HeldKeyRow{"RightNudgesOnceWithRepeatsWhosePressComesLate",
                   [](HeldKeyTest& t) { return windowFocus(t, 0); },
                   {Qt::Key_Right},
                   [](HeldKeyTest& t) { t.nudgedBy({1, 0}); },
                   0, 0, Repeats::late, true},
        HeldKeyRow{"CtrlZUndoesOnceWithUnmarkedRepeats",
                   [](HeldKeyTest& t) { return windowFocus(t, 0); },
                   {Qt::Key_Control, Qt::Key_Z},
                   [](HeldKeyTest& t) {
                       const DesignState now = t.design();
                       EXPECT_EQ(now.undo + 1, t.before.undo);
                       EXPECT_EQ(now.redo, t.before.redo + 1);
                   },
                   0, 0, Repeats::unmarked},
        HeldKeyRow{"CtrlDDuplicatesOnceWhileTheAppIsBusy",
                   [](HeldKeyTest& t) { return windowFocus(t, 0); },
                   {Qt::Key_Control, Qt::Key_D},
                   duplicated(1),
                   0, 0, Repeats::busy, true},
        // Down over Right is no shortcut: Right, which moved at its press, moves no more when Down
        // comes up, nor at Down's repeats.
        HeldKeyRow{"RightMovesOnceWhenDownHeldOverItComesUpWhileTheAppIsBusy",
                   [](HeldKeyTest& t) { return windowFocus(t, 0); },
                   {Qt::Key_Right, Qt::Key_Down},
                   [](HeldKeyTest& t) { t.nudgedBy({1, 0}); },
                   1 + kRepeats, 0, Repeats::busy, true},
        // A press a millisecond after the release is a press of its own.
        HeldKeyRow{"RightHeldTwiceNudgesTwice",
                   [](HeldKeyTest& t) { return windowFocus(t, 0); },
                   {Qt::Key_Right},
                   [](HeldKeyTest& t) { t.nudgedBy({2, 0}); },
                   0, 0, Repeats::unmarked, true, {}, 2},
        HeldKeyRow{"THeldTwiceAddsTwoTexts",
                   [](HeldKeyTest& t) { return windowFocus(t, 0); },
                   {Qt::Key_T},
                   textsAdded(2),
                   0, 0, Repeats::late, false, {}, 2},
        HeldKeyRow{"DownScrollsAListWithUnmarkedRepeats",
                   [](HeldKeyTest& t) { return listOf(HeldKeyTest::materials(t.shownView()->designPage())); },
                   {Qt::Key_Down},
                   unchanged,
                   1 + kRepeats, 1 + kRepeats, Repeats::unmarked, true},
        // R arms the rectangle tool; T over it is no shortcut and goes to the list; R let go leaves
        // T, which adds a text, and its repeats reach nobody.
        HeldKeyRow{"TLeftHeldWhenRComesUpAddsOneText",
                   [](HeldKeyTest& t) { return listOf(HeldKeyTest::materials(t.shownView()->designPage())); },
                   {Qt::Key_R, Qt::Key_T},
                   textsAdded(1),
                   1, 0, Repeats::unmarked, true, {Qt::Key_R}},
        // Shift over a list goes to the shortcuts; Down, which the list keeps, goes on scrolling it
        // when Shift comes up, whatever that runs.
        HeldKeyRow{"DownGoesOnScrollingAListWhenShiftHeldWithItComesUp",
                   [](HeldKeyTest& t) { return listOf(HeldKeyTest::materials(t.shownView()->designPage())); },
                   {Qt::Key_Shift, Qt::Key_Down},
                   sameLayersAndTool,
                   1 + kRepeats, 1 + kRepeats, Repeats::marked, false, {Qt::Key_Shift}},
        HeldKeyRow{"DownGoesOnScrollingAListWhenShiftHeldWithItComesUpWhileTheAppIsBusy",
                   [](HeldKeyTest& t) { return listOf(HeldKeyTest::materials(t.shownView()->designPage())); },
                   {Qt::Key_Shift, Qt::Key_Down},
                   sameLayersAndTool,
                   1 + kRepeats, 1 + kRepeats, Repeats::busy, true, {Qt::Key_Shift}},
        // Shift let go first leaves Ctrl+Z held, which undoes nothing: Z redid already.
        HeldKeyRow{"CtrlShiftZRedoesOnceWithShiftLetGoFirstWhileTheAppIsBusy",
                   [](HeldKeyTest& t) {
                       t.press(Qt::Key_Z, Qt::ControlModifier);
                       return windowFocus(t, 0);
                   },
                   {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Z},
                   [](HeldKeyTest& t) {
                       const DesignState now = t.design();
                       EXPECT_EQ(now.undo, t.before.undo + 1);
                       EXPECT_EQ(now.redo + 1, t.before.redo);
                   },
                   0, 0, Repeats::busy, true, {Qt::Key_Shift}},
        HeldKeyRow{"TLeftHeldWhenRComesUpAddsOneTextWithMarkedRepeats",
                   [](HeldKeyTest& t) { return listOf(HeldKeyTest::materials(t.shownView()->designPage())); },
                   {Qt::Key_R, Qt::Key_T},
                   textsAdded(1),
                   1, 0, Repeats::marked, false, {Qt::Key_R}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeldKeyTest, TheRepeatsOfAKeyThatRanACommandReachNoControlTheFocusMovesTo) {
    QListWidget* list = materials(shownView()->designPage());
    windowFocus()->setFocus();
    ASSERT_TRUE(testutil::waitUntil([&] { return QApplication::focusWidget() == windowFocus(); }));
    KeyPresses rs(list, Qt::Key_R);
    Keyboard keyboard(window.get());
    keyboard.down(Qt::Key_R);
    ASSERT_EQ(sessionSwitches, 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    ASSERT_EQ(QApplication::focusWidget(), list) << "the click moved the focus mid-hold";
    for (int i = 0; i < kRepeats; ++i) keyboard.repeat(Qt::Key_R);
    EXPECT_EQ(list->currentRow(), 0) << "the list stayed on Vinyl";
    EXPECT_EQ(rs.count, 0);
    keyboard.up(Qt::Key_R);
    EXPECT_EQ(sessionSwitches, 1);

    // Pressed again, R is a new key: it arms the tool again, once.
    keyboard.down(Qt::Key_R);
    for (int i = 0; i < kRepeats; ++i) keyboard.repeat(Qt::Key_R);
    keyboard.up(Qt::Key_R);
    EXPECT_EQ(sessionSwitches, 2);
    EXPECT_EQ(list->currentRow(), 0);

    // A key the list kept runs no shortcut with its repeats when the focus goes to the window.
    setSession(std::make_shared<SelectToolSession>());
    before = design();
    keyboard.down(Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 1);
    windowFocus()->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), windowFocus());
    for (int i = 0; i < kRepeats; ++i) keyboard.repeat(Qt::Key_Down);
    keyboard.up(Qt::Key_Down);
    EXPECT_EQ(design(), before) << "no nudge";
    EXPECT_EQ(list->currentRow(), 1);
}

TEST_F(HeldKeyTest, TwoKeysHeldOverlappingActOnceEach) {
    QListWidget* list = materials(shownView()->designPage());
    ASSERT_TRUE(testutil::waitUntil([&] { return QApplication::focusWidget() == list; }));
    KeyPresses rs(list, Qt::Key_R), es(list, Qt::Key_E);
    Keyboard keyboard(window.get());
    // R arms the rectangle tool; E, held over it, matches no shortcut and the list finds Eva foam;
    // R let go leaves E alone held, which matches none either.
    keyboard.down(Qt::Key_R);
    keyboard.repeat(Qt::Key_R);
    keyboard.down(Qt::Key_E);
    keyboard.repeat(Qt::Key_E);
    keyboard.up(Qt::Key_R);
    keyboard.repeat(Qt::Key_E);
    keyboard.up(Qt::Key_E);
    EXPECT_EQ(sessionSwitches, 1);
    EXPECT_TRUE(app->currentSessionType<DrawShapeSession>());
    EXPECT_EQ(list->currentRow(), kMaterials.indexOf(QStringLiteral("Eva foam")));
    EXPECT_EQ(rs.count, 0);
    EXPECT_EQ(es.count, 3);
}

// Shift or Ctrl with each arrow, as the window system queues the keys and an auto-repeat of the
// arrow, either key let go first; Shift in a view zoomed in and panned. Shift with an arrow nudges
// by the big step once. Ctrl with an arrow is no shortcut: the arrow, which has not acted, takes
// over once when Ctrl goes first (as T does when R goes), and nothing moves when it goes first.
TEST_F(HeldKeyTest, AnArrowWithShiftOrCtrlNudgesOnceWhicheverKeyComesUpFirst) {
    SKIP_WITHOUT_WINDOW_SYSTEM_QUEUE();
    struct Arrow {
        Qt::Key key;
        QPointF step;
    };
    const Arrow arrows[] = {
        {Qt::Key_Up, {0, -1}}, {Qt::Key_Down, {0, 1}}, {Qt::Key_Left, {-1, 0}}, {Qt::Key_Right, {1, 0}}};
    Keyboard keyboard(window.get(), Repeats::busy, true);
    for (Qt::Key modifier : {Qt::Key_Control, Qt::Key_Shift}) {
        if (modifier == Qt::Key_Shift) {
            press(Qt::Key_Equal, Qt::ControlModifier);
            // The board's top-left lies at the view's: the hand takes it up and left.
            QWidget* surface = canvas();
            const QPoint at = surface->rect().topLeft() + QPoint(200, 150);
            keyboard.down(Qt::Key_Space);
            QTest::mousePress(surface, Qt::LeftButton, {}, at);
            QTest::mouseMove(surface, at - QPoint(25, 35));
            QTest::mouseRelease(surface, Qt::LeftButton, {}, at - QPoint(25, 35));
            keyboard.up(Qt::Key_Space);
            Keyboard::settle();
            press(Qt::Key_A, Qt::ControlModifier);
        }
        windowFocus()->setFocus();
        ASSERT_TRUE(testutil::waitUntil([&] { return QApplication::focusWidget() == windowFocus(); }));
        for (const Arrow& arrow : arrows) {
            for (bool modifierFirst : {true, false}) {
                SCOPED_TRACE(QKeySequence(modifier).toString().toStdString() + "+" +
                             QKeySequence(arrow.key).toString().toStdString() +
                             (modifierFirst ? ", the modifier up first" : ", the arrow up first"));
                before = design();
                keyboard.down(modifier);
                keyboard.down(arrow.key);
                keyboard.repeat(arrow.key);
                if (modifierFirst) {
                    keyboard.up(modifier);
                    keyboard.repeat(arrow.key);
                    keyboard.up(arrow.key);
                } else {
                    keyboard.up(arrow.key);
                    keyboard.up(modifier);
                }
                Keyboard::settle();
                const double steps = modifier == Qt::Key_Shift ? 10 : modifierFirst ? 1 : 0;
                nudgedBy(arrow.step * steps);
            }
        }
    }
}

}  // namespace
