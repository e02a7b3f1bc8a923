// The design page as a user meets it in the running application: a long message reads whole in its
// toast, and the LAYERS panel lists the open board's layers again after signing out and back in.
#include "road_fixture.h"

#include <QFontMetrics>

#include "core/utils/user_notice.h"
#include "pages/canvas_design/design_shell/design_shell_widget.h"
#include "pages/canvas_design/layer_tree/layer_tile.h"
#include "pages/canvas_design/layer_tree/layer_tree_view.h"
#include "widgets/reorderable_list/custom_reorderable_list_view.h"
#include "pages/main_window/main_window_widget.h"
#include "support/test_util.h"
#include "widgets/easy_loading/easy_loading.h"

namespace {

class DesignRoad : public RoadTest {
protected:
    // The rows the LAYERS panel shows, top row first.
    std::vector<LayerPtr> panelRows() const {
        std::vector<LayerPtr> out;
        LayerTreeView* panel = designPage() ? designPage()->findChild<LayerTreeView*>() : nullptr;
        if (!panel || !panel->isVisible()) return out;
        for (int i = 0; i < panel->list()->rowCount(); ++i)
            if (LayerTile* t = panel->tile(i)) out.push_back(t->entry().layerData);
        return out;
    }
};

}  // namespace

TEST_F(DesignRoad, aLongToastReadsWholeAndThePanelFollowsTheBoardAfterSigningInAgain) {
    ASSERT_NO_FATAL_FAILURE(startApp());
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(drawRectangleAndEllipse());
    const std::vector<LayerPtr> drawn{ellipse, rectangle};
    ASSERT_TRUE(testutil::waitUntil([&] { return panelRows() == drawn; })) << panelRows().size() << " rows";

    // The design page's own messages, and one as long as a sentence.
    for (const QString& message : {roadText("THE_FILE_FORMAT_IS_INCORRECT"), roadText("TASK_EXECUTION_ERROR"),
                                   QStringLiteral("The selected shapes could not be welded into one outline: "
                                                  "their paths hold points that are not numbers")}) {
        UserNotice::showError(message);
        ASSERT_TRUE(testutil::waitUntil([&] {
            return EasyLoading::currentText() == message && EasyLoading::contentWidget() &&
                   EasyLoading::contentWidget()->isVisible();
        }));
        EXPECT_EQ(EasyLoading::shownText(), message);
        QWidget* box = EasyLoading::contentWidget();
        EXPECT_GT(box->width(), QFontMetrics(box->font()).horizontalAdvance(message)) << message.toStdString();
    }
    shot(QStringLiteral("long-toast"));
    EasyLoading::dismiss(false);

    ASSERT_NO_FATAL_FAILURE(signOut());
    ASSERT_NO_FATAL_FAILURE(signInAgain());
    shot(QStringLiteral("signed-in-again"));
    EXPECT_TRUE(testutil::waitUntil([&] { return panelRows() == drawn; })) << panelRows().size() << " rows";
}
