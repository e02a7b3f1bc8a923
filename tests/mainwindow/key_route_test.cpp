// The keyboard route to the canvas shortcuts, with key events sent to the real widgets.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "core/application/user_interface_session.h"
#include "main_window_fixture.h"
#include "pages/main_window/main_window_widget.h"
#include "support/test_util.h"
#include "widgets/modal_route/modal_route.h"

namespace {

// Counts what reaches the shortcut table.
struct Translations {
    QList<QPair<QEvent::Type, int>> seen;
    void install(MainWindowController* c) {
        c->keyTranslator = [this](const QKeyEvent* e) { seen.append({e->type(), e->key()}); };
    }
};

QLineEdit* addPageInput(MainWindowWidget* view) {
    auto* edit = new QLineEdit(view->designPage());
    view->designPage()->layout()->addWidget(edit);
    edit->show();
    return edit;
}

}  // namespace

TEST_F(MainWindowTest, KeysReachTheShortcutTableOnlyFromTheWindowsFocusTarget) {
    buildView();
    Translations t;
    t.install(controller);
    struct Row {
        const char* name;
        std::function<QWidget*()> arrange;  // answers the widget the key is sent to
        int translated;                     // per press and release
    };
    QLineEdit* input = addPageInput(view);
    const Row rows[] = {
        {"focus target, select session", [&] { return controller->focusNode.data(); }, 2},
        {"text input of the page",
         [&] {
             input->setFocus();
             return input;
         },
         0},
        {"output page",
         [&] {
             setSession(std::make_shared<CanvasOutputSession>());
             return controller->focusNode.data();
         },
         0},
        {"library tab",
         [&] {
             controller->selectTab(1);
             return controller->focusNode.data();
         },
         2},
        {"space tab",
         [&] {
             controller->selectTab(2);
             return controller->focusNode.data();
         },
         2},
        {"a session that owns the keyboard",
         [&] {
             setSession(std::make_shared<TextFontSelectSession>());
             return controller->focusNode.data();
         },
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        controller->focusNode->setFocus();
        setSession(std::make_shared<SelectToolSession>());
        QWidget* target = row.arrange();
        t.seen.clear();
        QTest::keyClick(target, Qt::Key_V);
        EXPECT_EQ(t.seen.size(), row.translated);
        if (row.translated == 2) {
            EXPECT_EQ(t.seen[0], qMakePair(QEvent::KeyPress, int(Qt::Key_V)));
            EXPECT_EQ(t.seen[1], qMakePair(QEvent::KeyRelease, int(Qt::Key_V)));
        }
    }
}

TEST_F(MainWindowTest, ATextInputOfThePageTakesToolLettersAndNoToolChanges) {
    buildView();
    QLineEdit* input = addPageInput(view);
    input->setFocus();
    ASSERT_TRUE(testutil::waitUntil([&] { return QApplication::focusWidget() == input; }));
    QTest::keyClicks(input, QStringLiteral("varcltp"));
    EXPECT_EQ(input->text(), QStringLiteral("varcltp"));
    EXPECT_TRUE(app->isSelectSession());

    // The same key with the focus back on the window does switch the tool.
    controller->focusNode->setFocus();
    QTest::keyClick(controller->focusNode, Qt::Key_R);
    EXPECT_TRUE(app->currentSessionType<DrawShapeSession>());
}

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
    const int x = (view->guideAnchor(6)->geometry().right() + view->taskButton()->geometry().left()) / 2;
    ASSERT_EQ(bar->childAt(x, 25), nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(x, 25));
    EXPECT_EQ(QApplication::focusWidget(), controller->focusNode.data());
    QTest::keyClick(controller->focusNode, Qt::Key_V);
    EXPECT_EQ(t.seen.size(), 2);
}

TEST_F(MainWindowTest, CtrlQTheExitItemAndTheCloseButtonReachTheQuitHandlingOnceTheSameWay) {
    buildView();
    ASSERT_EQ(quitRequests, 0);
    QTest::keyClick(controller->focusNode, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(testutil::waitUntil([&] { return quitRequests == 1; }));

    controller->onItemSelected(CommonToolAction::fileQuit, view);
    EXPECT_EQ(quitRequests, 2);

    window->close();
    EXPECT_EQ(quitRequests, 3);
    testutil::drainEvents();
    EXPECT_EQ(quitRequests, 3);
    EXPECT_TRUE(window->isVisible());
}
