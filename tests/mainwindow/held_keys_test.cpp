// Keys let go while a dialog, the file dialog, a popover or a popup has the keyboard: the main
// window never sees those releases, and its record of held keys must not keep the keys.
#include <QApplication>
#include <QFileDialog>
#include <QKeySequence>
#include <QPromise>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/application/user_interface_session.h"
#include "core/graphic/operation/layer_common_operation.h"
#include "main_window_fixture.h"
#include "pages/main_window/main_window_widget.h"
#include "pages/save/save_production_widget.h"
#include "support/test_util.h"
#include "widgets/dropdown/dropdown_menu_button.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/popover/popover_button.h"

namespace {

// The window manager does not always hand a new dialog the keyboard before the keys come up (the
// fault showed once in five tries), nor tell the main window it lost it. Here the main window never
// hears of an activation change, so only the dialogs' own coming and going can empty the record.
class KeyboardStaysWithTheWindow : public QObject {
public:
    explicit KeyboardStaysWithTheWindow(QWidget* window) : _window(window) { _window->installEventFilter(this); }
    ~KeyboardStaysWithTheWindow() override {
        if (_window) _window->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        return watched == _window && e->type() == QEvent::ActivationChange;
    }

private:
    QPointer<QWidget> _window;
};

// The file picker seam behind Ctrl+I: counts the asks; the first one opens Qt's file dialog when
// asked to, the others refuse at once.
class Picker {
public:
    Picker(QWidget* parent, QString folder) {
        LayerCommonOperation::setFilePicker([this, parent, folder](const QStringList&) {
            ++asked;
            if (openDialog) {
                openDialog = false;
                return openNoFileDialog(parent, folder, dialog);
            }
            QPromise<std::optional<QString>> refused;
            refused.start();
            refused.addResult(std::nullopt);
            refused.finish();
            return refused.future();
        });
    }
    ~Picker() { LayerCommonOperation::setFilePicker(nullptr); }

    int asked = 0;
    bool openDialog = false;
    QPointer<QFileDialog> dialog;
};

std::string heldNames(const HardwareKeyboard& keys) {
    QStringList names;
    for (int k : keys.logicalKeysPressed()) names << QKeySequence(k).toString();
    names.sort();
    return names.join(QStringLiteral(", ")).toStdString();
}

// The keys the last mouse press on the canvas found held, as it logged them.
std::string keysAtTheLastPress(const QString& log) {
    const QString mark = QStringLiteral("鼠标按键：");
    const qsizetype at = log.lastIndexOf(mark);
    if (at < 0) return "no press logged";
    const qsizetype end = log.indexOf(QLatin1Char('\n'), at);
    return log.mid(at + mark.size(), end < 0 ? -1 : end - at - mark.size()).trimmed().toStdString();
}

}  // namespace

// The main window shown, the application active and the keyboard in the window, so that no late
// activation empties the record behind the test's back.
class HeldKeysTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(buildView());
        ASSERT_TRUE(testutil::waitUntil([&] {
            return QGuiApplication::applicationState() == Qt::ApplicationActive &&
                   QGuiApplication::focusWindow() == window->windowHandle();
        }));
    }
};

TEST_F(HeldKeysTest, KeysLetGoWhileADialogOrPopupHasTheKeyboardAreNotHeldAfterIt) {
    KeyboardStaysWithTheWindow stays(window.get());
    Picker picker(window.get(), dir.path());
    ASSERT_NO_FATAL_FAILURE(drawRectangle());
    auto* dropdown = new DropdownMenuButton(DropdownMenuButton::Style{});
    dropdown->setEntries({QStringLiteral("A4"), QStringLiteral("Letter")}, 0);
    view->designPage()->layout()->addWidget(dropdown);
    dropdown->show();

    const auto openRoute = [] { return ModalRoute::openRoutes().isEmpty() ? nullptr : ModalRoute::openRoutes().back(); };
    struct Case {
        const char* name;
        Qt::Key key;                     // held with `mods` on the window, let go where the keyboard went
        Qt::KeyboardModifiers mods;
        std::function<QWidget*()> open;  // what the held keys opened, or opens it while they are held
        std::function<void(QWidget*)> close;
    };
    const Case cases[] = {
        {"the Save dialog of Ctrl+S, closed with its x",
         Qt::Key_S,
         Qt::ControlModifier,
         [&]() -> QWidget* {
             SaveProductionWidget* save = nullptr;
             // Up and ready: the save session holds the shortcuts off.
             testutil::waitUntil([&] {
                 ModalRoute* r = openRoute();
                 save = r ? r->findChild<SaveProductionWidget*>() : nullptr;
                 return save && app->currentSessionType<LayerSaveSession>();
             });
             return save;
         },
         [](QWidget* save) { QTest::mouseClick(static_cast<SaveProductionWidget*>(save)->closeButton(), Qt::LeftButton); }},
        {"the file dialog of Ctrl+I, closed with its x",
         Qt::Key_I,
         Qt::ControlModifier,
         [&]() -> QWidget* {
             testutil::waitUntil([&] { return picker.dialog && picker.dialog->isVisible(); });
             return picker.dialog;
         },
         [](QWidget* d) { d->close(); }},
        {"the File menu's popover, dismissed",
         Qt::Key_A,
         Qt::ShiftModifier,
         [&]() -> QWidget* {
             QTest::mouseClick(view->fileMenu(), Qt::LeftButton);
             testutil::waitUntil([&] { return openRoute() != nullptr; });
             return openRoute();
         },
         [](QWidget* route) { QTest::keyClick(keyTarget(route), Qt::Key_Escape); }},
        {"a dropdown's popup, closed",
         Qt::Key_Space,
         Qt::NoModifier,
         [&]() -> QWidget* {
             QTest::mouseClick(dropdown, Qt::LeftButton);
             testutil::waitUntil([&] { return dropdown->popupWindow() != nullptr; });
             return dropdown->popupWindow();
         },
         [](QWidget* popup) { QTest::keyClick(keyTarget(popup), Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picker.openDialog = c.key == Qt::Key_I;  // Ctrl+I held: the picker shows its dialog
        controller->focusNode->setFocus();
        QTest::keyPress(controller->focusNode, c.key, c.mods);  // the modifiers go down first
        QPointer<QWidget> shown = c.open();
        ASSERT_FALSE(shown.isNull());
        QTest::keyRelease(keyTarget(shown), c.key, c.mods);  // and come up last
        c.close(shown);
        ASSERT_TRUE(testutil::waitUntil([&] {
            return (shown.isNull() || !shown->isVisible()) && !openRoute() && !LayerCommonOperation::isPicking();
        }));
        EXPECT_EQ(heldNames(keys), "") << "after it closed";

        // As the window manager does: the keyboard back with the main window, then Ctrl+I.
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        controller->focusNode->setFocus();
        ASSERT_TRUE(testutil::waitUntil([&] { return QApplication::focusWidget() == controller->focusNode; }));
        const int asked = picker.asked;
        QTest::keyClick(controller->focusNode, Qt::Key_I, Qt::ControlModifier);
        EXPECT_TRUE(testutil::waitUntil([&] { return picker.asked == asked + 1; })) << "Ctrl+I asks for a file";
        testutil::drainEvents();
        EXPECT_EQ(openRoute(), nullptr) << "no dialog opened instead";
        EXPECT_EQ(heldNames(keys), "") << "after Ctrl+I";
        ASSERT_TRUE(testutil::waitUntil([] { return !LayerCommonOperation::isPicking(); }));
    }
}

TEST_F(HeldKeysTest, AModifierLetGoUnseenIsNotHeldAtTheNextKeyOrPress) {
    ASSERT_NO_FATAL_FAILURE(drawRectangle());
    QTest::keyClick(controller->focusNode, Qt::Key_V);
    ASSERT_TRUE(app->isSelectSession());
    const std::size_t drawn = designLayerCount();

    // Ctrl goes down here and comes up where this window never hears of it.
    QTest::keyPress(controller->focusNode, Qt::Key_Control);
    ASSERT_TRUE(keys.isPressed(Qt::Key_Control));
    QTest::keyClick(controller->focusNode, Qt::Key_Z);
    testutil::drainEvents();
    EXPECT_EQ(designLayerCount(), drawn) << "Z alone undid nothing";
    EXPECT_FALSE(keys.isPressed(Qt::Key_Control));

    QTest::keyPress(controller->focusNode, Qt::Key_Control);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, canvas()->rect().topLeft() + QPoint(40, 40));
    EXPECT_FALSE(keys.isPressed(Qt::Key_Control));
    EXPECT_EQ(keysAtTheLastPress(logText()), "{}");
}
