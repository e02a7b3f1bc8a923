// The board area's text sub bar, and the designs of the cache folder loaded when the page opens.
#include <QDir>
#include <QFile>

#include "core/event/dirty_event.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "support/design_shell_fixture.h"
#include "pages/canvas_design/design_shell/design_board_controller.h"
#include "pages/canvas_design/design_shell/design_board_widget.h"
#include "pages/canvas_design/layer_sub_tool_bar/layer_sub_tool_bar_controller.h"
#include "pages/canvas_design/layer_sub_tool_bar/layer_sub_tool_bar_widget.h"
#include "pages/canvas_design/desk_drop/desk_drop_widget.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_widget.h"
#include "pages/canvas_design/layer_tree/layer_tree_view.h"
#include "pages/canvas_design/main_canvas/main_canvas_widget.h"
#include "pages/guide/app_guide.h"
#include "support/layer_fixtures.h"
#include "widgets/easy_loading/easy_loading.h"
#include "widgets/zoom_action_button.h"

namespace {

std::shared_ptr<TextLayer> textLayer() {
    return std::make_shared<TextLayer>(fx::rectPath(10, 10, 80, 30), fx::fillStyle(0xFF000000), QByteArray(),
                                       QStringLiteral("DejaVu Sans"), 64, QStringLiteral("Hi"));
}

}  // namespace

// The bar and its divider are created and destroyed with the selection rather than shown and
// hidden, so the checks look at null pointers as well as at visibility.
TEST_F(DesignShellTest, ASelectedTextShowsTheSubBarAndItsDividerAShapeHidesBoth) {
    build();
    DesignBoardWidget* area = page->board();
    auto text = textLayer();
    auto shape = fx::square(200, 200, 40);
    put({text, shape});
    // Adding layers brings up no bar; it takes a selected text.
    ASSERT_EQ(area->subToolBar(), nullptr);

    // One helper serves both directions: it selects the layer and waits until the bar's presence
    // equals `shown`. The wait is needed because the area rebuilds after select() has returned.
    const auto selectAndWait = [&](const LayerPtr& layer, bool shown) {
        select({layer});  // rebuilds the frame, which fires CanvasDirtyEvent
        return testutil::waitUntil([&] { return (area->subToolBar() != nullptr) == shown; });
    };
    ASSERT_TRUE(selectAndWait(text, true));
    ASSERT_NE(area->subToolBarDivider(), nullptr);
    // The bar can exist before it has been laid out, so the queued events run before any geometry
    // is read.
    testutil::drainEvents();
    EXPECT_TRUE(area->subToolBar()->isVisible());
    EXPECT_EQ(area->subToolBar()->height(), LayerSubToolBarWidget::kHeight);
    EXPECT_EQ(area->subToolBarDivider()->height(), 1);
    // The bar fills rows 0 to kHeight - 1, the divider takes the single row kHeight, and the
    // canvas starts at kHeight + 1.
    EXPECT_EQ(area->subToolBarDivider()->y(), LayerSubToolBarWidget::kHeight);
    EXPECT_EQ(area->deskDrop()->y(), LayerSubToolBarWidget::kHeight + 1) << "the canvas moves down under the bar";
    EXPECT_EQ(ControllerRegistry::instance().find<LayerSubToolBarController>(), area->subToolBar()->controller());

    ASSERT_TRUE(selectAndWait(shape, false));
    testutil::drainEvents();  // the column's relayout is a posted event of its own
    EXPECT_EQ(area->subToolBarDivider(), nullptr);
    EXPECT_EQ(area->deskDrop()->y(), 0);
    // The registration has to end with the bar, or a lookup by type would return a controller
    // whose bar is gone.
    EXPECT_EQ(ControllerRegistry::instance().find<LayerSubToolBarController>(), nullptr);
}

// The bar serves as the detector here: with a text already selected, a rebuild would create it, so
// a null bar means that no rebuild has happened.
TEST_F(DesignShellTest, OnlyTheBoardAreasOwnNotificationsRebuildIt) {
    build();
    DesignBoardWidget* area = page->board();
    put({textLayer()});
    selector().replaceAllLayers(provider().getLayers());  // selected without a frame or a notice
    eventBus().fireNew<DesignEditLayerOutputDirtyEvent>();  // a subclass of a handled class
    eventBus().fireNew<CanvasPanZoomDirtyEvent>();
    // Run the queue before the null check, so that a rebuild posted by either event would have
    // taken place by now.
    testutil::drainEvents();
    EXPECT_EQ(area->subToolBar(), nullptr);
    // The counterpart with the same selection: a handled event does bring the bar, so its absence
    // above came from the events and not from the state of the board.
    eventBus().fireNew<LayerPropertyDirtyEvent>();
    testutil::drainEvents();
    EXPECT_NE(area->subToolBar(), nullptr);
}

TEST_F(DesignShellTest, PageLayout) {
    build();
    testutil::drainEvents();
    // The column covers x 0 to 69, and one pixel column is left free, so the tool bar and the
    // board area start at 71.
    EXPECT_EQ(page->leftColumn()->geometry(), QRect(0, 0, 70, page->height()));
    EXPECT_EQ(page->leftColumn()->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(page->topToolBar()->x(), 71);
    const QRect area = page->board()->geometry();
    EXPECT_EQ(area.left(), 71);
    EXPECT_EQ(area.top(), page->topToolBar()->height() + 1);
    // QRect::bottom() is top + height - 1, so an area reaching the page's lower edge ends at
    // height - 1. The same holds for right() below.
    EXPECT_EQ(area.bottom(), page->height() - 1);
    // Nothing is selected, so no sub bar takes height and the drop area fills the whole board
    // area.
    EXPECT_EQ(page->board()->deskDrop()->rect(), page->board()->rect());
    EXPECT_EQ(page->board()->canvas()->parentWidget(), static_cast<QWidget*>(page->board()->deskDrop()));
    const QRect panel = page->board()->layerTree()->geometry();
    EXPECT_EQ(panel.top(), 0) << "the layer panel sits at the area's top-right corner";
    EXPECT_EQ(panel.right(), page->board()->width() - 1);
    const QRect zoom = page->zoomButton()->geometry();
    EXPECT_EQ(zoom.left(), 140);
    // Twenty pixel rows stay free below the button: on a page 800 high the last row is 799 and the
    // button ends at 779.
    EXPECT_EQ(zoom.bottom(), page->height() - 1 - 20);
    EXPECT_EQ(page->tourAnchor()->geometry().center(), page->rect().center());
    // Tour targets: the left column, the centre anchor and the layer panel.
    EXPECT_EQ(Showcase::target(AppGuide::leftSidebarGuideKey), page->leftColumn());
    EXPECT_EQ(Showcase::card(AppGuide::leftSidebarGuideKey)->index, 1);
    EXPECT_EQ(Showcase::target(AppGuide::canvasGuideKey), page->tourAnchor());
    EXPECT_EQ(Showcase::card(AppGuide::canvasGuideKey)->index, 2);
    EXPECT_EQ(Showcase::target(AppGuide::layersGuideKey), page->board()->layerTree());
    EXPECT_EQ(Showcase::card(AppGuide::layersGuideKey)->index, 3);
    // Controllers registered by type while the page lives, gone with it.
    EXPECT_EQ(ControllerRegistry::instance().find<DesignShellController>(), page->controller());
    EXPECT_EQ(ControllerRegistry::instance().find<DesignBoardController>(), page->board()->controller());
    // Destroys the page, so this must come after every check that reads through it.
    page.reset();
    EXPECT_EQ(ControllerRegistry::instance().find<DesignShellController>(), nullptr);
    EXPECT_EQ(ControllerRegistry::instance().find<DesignBoardController>(), nullptr);
}

// The files have to be written before build(), because the folder is read when the page opens.
// Five are written and two are expected on the board.
TEST_F(DesignShellTest, CachedDesignsAreAddedToTheBoardWhenThePageOpens) {
    const QString folder = GlobalInstance::instance().paths.cacheDir + QStringLiteral("/svg/");
    ASSERT_TRUE(QDir().mkpath(folder));
    // An ASSERT in here leaves just the lambda, not the test. The QFile closes when it goes out of
    // scope, so the bytes are on disk before the page is built.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(QStringLiteral("a.svg"),
          R"(<svg xmlns="http://www.w3.org/2000/svg"><rect x="10" y="10" width="40" height="20"/></svg>)");
    // A radius of 25 gives a box of 50 by 50, which tells this design from the 40 by 20 rectangle.
    write(QStringLiteral("b.svg"),
          R"(<svg xmlns="http://www.w3.org/2000/svg"><circle cx="300" cy="300" r="25"/></svg>)");
    write(QStringLiteral("empty.svg"), "");
    // Cut off inside an attribute, so the XML cannot be parsed.
    write(QStringLiteral("broken.svg"), R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width=)");
    // Well-formed, but it starts with an XML declaration, and the expected total of two leaves it
    // out; its 5 by 5 square would show up as a third layer.
    write(QStringLiteral("prolog.svg"),
          R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg"><rect width="5" height="5"/></svg>)");
    ASSERT_TRUE(provider().getLayers().empty());

    build();
    // Loading goes on after build() returns. Waiting for at least two, then draining, lets a
    // surplus layer arrive and fail the exact count below.
    ASSERT_TRUE(testutil::waitUntil([&] { return provider().getLayers().size() >= 2; }));
    testutil::drainEvents();
    const LayerList layers = provider().getLayers();
    ASSERT_EQ(layers.size(), 2u);
    QList<QSizeF> sizes;
    // Rounded to whole units, so small floating point differences do not matter; contains() below
    // leaves the order of loading open.
    for (const LayerPtr& l : layers) sizes << l->boundingBox()->size().toSize();
    EXPECT_TRUE(sizes.contains(QSizeF(40, 20))) << "the rectangle at zoom 1";
    EXPECT_TRUE(sizes.contains(QSizeF(50, 50))) << "the circle at zoom 1";
    // Two records mean that undo takes the designs back one at a time.
    EXPECT_EQ(provider().undoStack.size(), 2u) << "each design is added with its own record";
    // A text that does not parse is dropped without a word and without stopping the others.
    EXPECT_FALSE(EasyLoading::isShow());
}
