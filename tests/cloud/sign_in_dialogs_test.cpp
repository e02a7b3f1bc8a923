// The minimal default dialogs of the sign-in recovery.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/network/sign_in_dialogs.h"
#include "support/test_util.h"

namespace {
// Shows the real default dialogs, finds them among the visible top-level widgets and checks which
// callbacks run when the user presses, closes or abandons them. openDialog gives null once no
// dialog is visible, which is how the tests tell that one has closed. Events are drained after
// each closing step before the counters are read. The last test checks the fixed window shape on a
// plain widget.
QDialog* openDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}
}  // namespace

TEST(DefaultSignInDialogsTest, ExpiryDialogIgnoresEscapeAndReportsPressAndClose) {
    DefaultSignInDialogPresenter presenter;
    int pressed = 0, closed = 0;
    presenter.showExpiryDialog([&] { ++pressed; }, [&] { ++closed; });
    QDialog* dlg = openDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isModal());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // A QDialog rejects itself on Escape by default, which would close this one without the user
    // having chosen anything.
    QApplication::sendEvent(dlg, &esc);
    testutil::drainEvents();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(closed, 0);

    auto* button = dlg->findChild<QPushButton*>(QStringLiteral("logInAgain"));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(pressed, 1);
    presenter.setExpiryBusy(true);
    EXPECT_TRUE(button->styleSheet().contains(QStringLiteral("#BAF6F1")));
    presenter.closeExpiryDialog();
    testutil::drainEvents();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(openDialog(), nullptr);
    presenter.closeExpiryDialog();  // already closed: nothing happens
    EXPECT_EQ(closed, 1);
}

TEST(DefaultSignInDialogsTest, ClosingTheSignInDialogAbandonsIt) {
    DefaultSignInDialogPresenter presenter;
    int signedIn = 0, abandoned = 0;
    presenter.showLoginDialog(false, [&] { ++signedIn; }, [&] { ++abandoned; });
    QDialog* dlg = openDialog();
    ASSERT_NE(dlg, nullptr);
    const auto edits = dlg->findChildren<QLineEdit*>();
    ASSERT_EQ(edits.size(), 2);
    // With false as the first argument the second field has to start empty, so no password is
    // filled in.
    EXPECT_TRUE(edits[1]->text().isEmpty());
    dlg->reject();
    testutil::drainEvents();
    EXPECT_EQ(abandoned, 1);
    EXPECT_EQ(signedIn, 0);
}

TEST(DefaultSignInDialogsTest, SetWindowSizeGivesTheSignInShape) {
    QWidget window;
    // The old minimum height of 608 is above the target of 590 and the window is maximized, so the
    // call has to undo both before the new size can hold.
    window.setMinimumSize(835, 608);
    window.showMaximized();
    setWindowSize(&window);
    testutil::drainEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMaximized());
    EXPECT_EQ(window.size(), QSize(900, 590));
    EXPECT_EQ(window.minimumSize(), QSize(900, 590));  // fixed: not resizable
    EXPECT_EQ(window.maximumSize(), QSize(900, 590));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
}
