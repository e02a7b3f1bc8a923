// The design page in the main window's first tab keeps its widgets and controllers through tab
// changes.
#include <QPointer>
#include <QTest>

#include "main_window_fixture.h"
#include "pages/canvas_design/design_shell/design_board_controller.h"
#include "pages/canvas_design/design_shell/design_board_widget.h"
#include "pages/canvas_design/design_shell/design_shell_controller.h"
#include "pages/canvas_design/design_shell/design_shell_widget.h"
#include "pages/main_window/main_window_widget.h"
#include "widgets/tab_bar_view/extract_tab_bar_view.h"

// Records the design page's widgets and controllers, clicks through the tabs, then checks that the
// same objects are still there and registered.
TEST_F(MainWindowTest, TheDesignPageAndItsControllersSurviveTabChanges) {
    buildView();
    // QPointer turns null when its object is destroyed, so a page rebuilt on a tab change can't go
    // unnoticed.
    QPointer<DesignShellWidget> shell = view->designPage()->findChild<DesignShellWidget*>();
    ASSERT_FALSE(shell.isNull());
    EXPECT_TRUE(shell->isVisible());
    QPointer<DesignShellController> shellController = shell->controller();
    QPointer<DesignBoardController> boardController = shell->board()->controller();
    QPointer<QWidget> area = shell->board();

    // Leaves tab 0 and returns twice, ending on 0 so the visibility check below applies.
    for (int tab : {1, 2, 0, 2, 0}) QTest::mouseClick(view->tabs()[size_t(tab)], Qt::LeftButton);

    ASSERT_FALSE(shell.isNull());
    EXPECT_TRUE(shell->isVisible());
    EXPECT_EQ(shell->board(), area.data());
    EXPECT_EQ(ControllerRegistry::instance().find<DesignShellController>(), shellController.data());
    EXPECT_EQ(ControllerRegistry::instance().find<DesignBoardController>(), boardController.data());
    // Two null pointers would compare equal in the registry check above, so this rules that out
    // for the shell controller.
    EXPECT_FALSE(shellController.isNull());
}
