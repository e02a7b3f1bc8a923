// The layer panel beside the canvas follows every undo and redo the user gives (Ctrl+Z,
// Ctrl+Shift+Z) at once: its rows, what each folder lists, and the thumbnails, with nothing else
// to refresh it.
#include <QPicture>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/event/event_dispatcher.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/painting_board/painting_board.h"
#include "core/provider/layer_provider.h"
#include "core/provider/select_provider.h"
#include "main_window_fixture.h"
#include "pages/canvas_design/design_shell/design_board_widget.h"
#include "pages/canvas_design/design_shell/design_shell_widget.h"
#include "pages/canvas_design/layer_tree/layer_tile.h"
#include "pages/canvas_design/layer_tree/layer_tree_controller.h"
#include "pages/canvas_design/layer_tree/layer_tree_view.h"
#include "pages/main_window/main_window_widget.h"
#include "support/test_util.h"
#include "widgets/reorderable_list/custom_reorderable_list_view.h"

namespace {

class PanelHistoryTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(buildView());
        for (int i = 0; i < 2; ++i) {
            canvas()->repaint();
            testutil::drainEvents();
        }
    }
    LayerTreeView* tree() const { return view->designPage()->findChild<DesignShellWidget*>()->board()->layerTree(); }
    // A rectangle drawn as a user draws it, named.
    LayerPtr drawn(const QString& name) {
        drawRectangle();
        const LayerPtr l = Application::currentBoard()->selectProvider->lastLayer();
        if (l) l->layerName = name;
        return l;
    }
    // The rows as shown: two spaces a level, then the name ("folder" for an unnamed one).
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (int i = 0; i < tree()->list()->rowCount(); ++i) {
            const LayerTile* t = tree()->tile(i);
            if (!t) continue;
            const LayerTreeEntry& e = t->entry();
            out.push_back(std::string(std::size_t(e.indent / 10), ' ') +
                          e.layerData->layerName.value_or(QStringLiteral("folder")).toStdString());
        }
        return out;
    }
    // What the board's tree lists, as rows(): its top-level layers topmost first, under an open
    // folder its live children top child first; deleted layers left out.
    static std::vector<std::string> treeRows() {
        std::vector<std::string> out;
        const std::function<void(const LayerPtr&, std::size_t)> list = [&](const LayerPtr& l, std::size_t level) {
            if (LayerTreeController::allDeleted(*l)) return;
            out.push_back(std::string(2 * level, ' ') + l->layerName.value_or(QStringLiteral("folder")).toStdString());
            if (!l->layerHelper.expanded) return;
            for (auto it = l->children.rbegin(); it != l->children.rend(); ++it) list(*it, level + 1);
        };
        for (const LayerPtr& l : Application::currentBoard()->layerProvider->getLayers()) list(l, 0);
        return out;
    }
    // A click on a layer's row, as the window system gives it.
    void clickRow(const LayerPtr& layer, Qt::KeyboardModifiers modifiers = {}) {
        for (int i = 0; i < tree()->list()->rowCount(); ++i) {
            LayerTile* t = tree()->tile(i);
            if (!t || t->entry().layerId != layer->id) continue;
            const QPoint at = t->mapToGlobal(t->nameRect().center());
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, modifiers, window->mapFromGlobal(at));
            testutil::drainEvents();
            return;
        }
        ADD_FAILURE() << "no row for " << layer->layerName.value_or(QString()).toStdString();
    }
};

// Four rectangles, A and B grouped, B deleted from its row, C and D grouped; then undone step by
// step and redone: at each step the rows are the board's tree as it is now.
TEST_F(PanelHistoryTest, TheRowsFollowEachUndoAndRedo) {
    const LayerPtr a = drawn("A"), b = drawn("B"), c = drawn("C"), d = drawn("D");
    ASSERT_TRUE(a && b && c && d);
    clickRow(a);
    clickRow(b, Qt::ControlModifier);
    press(Qt::Key_G, Qt::ControlModifier);
    clickRow(b);
    press(Qt::Key_Delete);
    clickRow(c);
    clickRow(d, Qt::ControlModifier);
    press(Qt::Key_G, Qt::ControlModifier);
    const std::vector<std::string> done = rows();
    ASSERT_EQ(done, treeRows());
    ASSERT_EQ(std::count(done.begin(), done.end(), "  B"), 0);

    for (int step = 1; step <= 3; ++step) {
        press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(rows(), treeRows()) << "undo " << step;
        if (step == 2) {
            // The deletion undone: B is back in its folder, and listed there.
            const std::vector<std::string> now = rows();
            EXPECT_EQ(std::count(now.begin(), now.end(), "  B"), 1);
        }
    }
    for (int step = 1; step <= 3; ++step) {
        press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(rows(), treeRows()) << "redo " << step;
    }
    EXPECT_EQ(rows(), done);
}

// A rectangle turned a quarter, then the turn undone and redone: its thumbnail has the rectangle's
// shape as it is, without the rectangle being picked again.
TEST_F(PanelHistoryTest, AThumbnailShowsTheLayerAsEachUndoAndRedoLeavesIt) {
    const LayerPtr a = drawn("A");
    ASSERT_TRUE(a);
    const auto aspect = [](const QRectF& r) { return r.width() / r.height(); };
    const auto thumbnail = [&] { return aspect(tree()->controller()->getSvgString(a)->boundingRect()); };
    const double drawnAspect = aspect(*a->boundingBox());
    ASSERT_GT(drawnAspect, 1.2) << "wider than high";
    // Within a tenth: the picture's bounds are whole units of the drawing.
    ASSERT_NEAR(thumbnail(), drawnAspect, 0.1);
    EventDispatcher::dispatch(PropertyEvent(NVLayerProperty::angle, 90));
    testutil::drainEvents();
    ASSERT_NEAR(aspect(*a->boundingBox()), 1 / drawnAspect, 0.1) << "turned a quarter";
    ASSERT_NEAR(thumbnail(), 1 / drawnAspect, 0.1);

    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NEAR(thumbnail(), drawnAspect, 0.1) << "after the undo";
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NEAR(thumbnail(), 1 / drawnAspect, 0.1) << "after the redo";
}

}  // namespace
