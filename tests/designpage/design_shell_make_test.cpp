// MAKE: the selection copied onto a new output board and the output page opened over the design
// page; its cancel brings the design page back.
#include <QPushButton>

#include "core/event/dirty_event.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/image_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/layer/utils/svg_parse.h"
#include "core/painting_board/output_board.h"
#include "support/design_shell_fixture.h"
#include "localization/string_ext.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_widget.h"
#include "pages/device/output_config/output_config_view.h"
#include "support/layer_fixtures.h"
#include "widgets/easy_loading/easy_loading.h"

namespace {

std::shared_ptr<ShapeLayer> square(double x, double y, double side) { return fx::square(x, y, side); }

// Wraps one child in a new container of type C. Nested calls build deeper trees from the inside
// out.
template <class C>
std::shared_ptr<C> holding(const LayerPtr& child) {
    auto c = std::make_shared<C>();
    c->addChild(child);
    return c;
}

bool outputSession(Application* app) { return app->currentSessionType<CanvasOutputSession>(); }

}  // namespace

// Drives MAKE from the selection to its end, by the button or by the controller, so that each test
// can check the session, the output boards and the overlay straight afterwards.
class DesignShellMakeTest : public DesignShellTest {
protected:
    // Puts the layers on the board, selects them and presses MAKE (on a hidden page: calls it);
    // waits until MAKE has finished.
    void make(const LayerList& layers) {
        for (const LayerPtr& l : layers) provider().addLayer(l, false);
        select(layers);
        if (page->isVisible()) {
            QPushButton* button = page->topToolBar()->makeButton();
            // The button is enabled some time after the selection changes, and a click on a
            // disabled button would do nothing.
            ASSERT_TRUE(testutil::waitUntil([&] { return button->isEnabled(); })) << "the bar enables MAKE";
            QTest::mouseClick(button, Qt::LeftButton);
            // A click gives back nothing to wait on, so wait for either visible outcome: the
            // output session has started, or a toast has refused the selection.
            ASSERT_TRUE(testutil::waitUntil([&] { return outputSession(app) || EasyLoading::isShow(); }));
        } else {
            // A hidden page cannot be clicked like a shown one; the direct call returns a result
            // that can be run to its end instead.
            ASSERT_TRUE(testutil::finish(controller().onLayerMakePressed()));
        }
        testutil::drainEvents();
    }
    // Null both when there is no output board and when the board has no folder, so tests that must
    // tell these apart also count the boards.
    std::shared_ptr<FolderLayer> outputFolder() {
        OutputBoard* out = app->getTypeBoard<OutputBoard>();
        return out ? out->outputFolder : nullptr;
    }
};

TEST_F(DesignShellMakeTest, ImagesAloneShowTheToastAndMakeNothing) {
    build();
    // One image lies bare and one inside a folder, so the search has to go into the folder and
    // still find no shape.
    make({fx::imageLayer(40, 30), holding<FolderLayer>(fx::imageLayer(10, 10))});
    EXPECT_TRUE(EasyLoading::isShow());
    EXPECT_EQ(EasyLoading::currentText(), StringExt::localString(DesignShellController::kNoVectorOutlineKey));
    // The toast's state is static and would outlive this test.
    EasyLoading::dismiss(false);
    EXPECT_TRUE(app->getTypeBoards<OutputBoard>().empty());
    EXPECT_TRUE(app->isSelectSession());
    EXPECT_EQ(page->outputOverlay(), nullptr);
}

TEST_F(DesignShellMakeTest, AShapeThreeLevelsDownOpensTheOutputPage) {
    build(false);
    // Read from the inside out: a square in a group, in a second group, in a folder.
    auto deep = holding<FolderLayer>(holding<GroupLayer>(holding<GroupLayer>(square(100, 100, 50))));
    make({deep});
    ASSERT_TRUE(outputSession(app));
    ASSERT_EQ(app->getTypeBoards<OutputBoard>().size(), 1u);
    ASSERT_NE(outputFolder(), nullptr);
    EXPECT_TRUE(outputFolder()->layerHelper.needsPlacement);
    ASSERT_NE(page->outputOverlay(), nullptr);
    // The overlay was created while the page was hidden, and a child widget counts as visible only
    // once its parents are shown.
    page->show();
    testutil::drainEvents();
    EXPECT_TRUE(page->outputOverlay()->isVisible());
    EXPECT_EQ(page->outputOverlay()->geometry(), page->rect()) << "the output page covers the design page";
    // The selection on the design board is left as it was.
    EXPECT_EQ(board->selectProvider->selectedAllLayers().size(), 1u);
}

TEST_F(DesignShellMakeTest, OutputCoordinatesAreMeasuredFromTheBoardsCorner) {
    build(false);
    zoomTo(1.5);
    // Zoom and pan move the board's corner away from the origin. With the corner at (0, 0) the
    // subtraction below would change nothing and the test would prove nothing.
    bfx::applyView(*board, Matrix4::translation(-300, 120));
    const QPointF corner = board->boardLayerBounds()->topLeft();
    ASSERT_NE(corner, QPointF(0, 0));
    auto a = square(400, 500, 60);
    auto b = holding<FolderLayer>(square(700, 650, 30));
    // The squares span 400 to 460 by 500 to 560 and 700 to 730 by 650 to 680, so the united box
    // starts at (400, 500) and measures 330 by 180.
    const QRectF selection = a->boundingBox()->united(*b->boundingBox());
    make({a, b});
    ASSERT_TRUE(outputSession(app));
    ASSERT_NE(outputFolder(), nullptr);
    const QRectF got = *outputFolder()->boundingBox();
    // Only the position shifts: with a corner at (100, 50) the left edge 400 would become 300 and
    // the top 500 would become 450. The size stays unscaled, even at zoom 1.5.
    const QRectF want = selection.translated(-corner);
    // The geometry travels through an SVG text, hence the tolerance.
    EXPECT_NEAR(got.left(), want.left(), 0.01);
    EXPECT_NEAR(got.top(), want.top(), 0.01);
    EXPECT_NEAR(got.width(), want.width(), 0.01);
    EXPECT_NEAR(got.height(), want.height(), 0.01);
}

TEST_F(DesignShellMakeTest, ARejectedDocumentStillSwitchesTheSessionWithoutAFolder) {
    build();
    QString parsed;
    // Stands in for the parser: it keeps the document for the checks below and answers with code
    // -1 and no folder. The promise is finished before its future is returned, so the caller finds
    // the answer ready.
    controller().parseDocument = [&](const QString& document) {
        parsed = document;
        QPromise<SvgParseResponse> p;
        p.start();
        p.addResult(SvgParseResponse{-1, nullptr});
        p.finish();
        return p.future();
    };
    make({square(10, 10, 20)});
    EXPECT_TRUE(outputSession(app));
    ASSERT_EQ(app->getTypeBoards<OutputBoard>().size(), 1u);
    // The board was counted just above, so null here means a board without a folder.
    EXPECT_EQ(outputFolder(), nullptr);
    EXPECT_NE(page->outputOverlay(), nullptr);
    EXPECT_TRUE(parsed.startsWith(QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "viewBox=\"0 0 864.00 864.00\">")));
    // The line break and the six spaces after the closing tag are part of the expected text.
    EXPECT_TRUE(parsed.endsWith(QStringLiteral("</svg>\n      ")));
}

TEST_F(DesignShellMakeTest, CancellingTheOutputPageReturnsToTheDesignPage) {
    build();
    make({square(10, 10, 20)});
    ASSERT_NE(page->outputOverlay(), nullptr);
    QTest::mouseClick(page->outputOverlay()->cancelButton(), Qt::LeftButton);
    // The overlay goes away after the click has returned, so wait for it before checking the
    // session and the boards.
    ASSERT_TRUE(testutil::waitUntil([&] { return page->outputOverlay() == nullptr; }));
    EXPECT_TRUE(app->isSelectSession());
    EXPECT_TRUE(app->getTypeBoards<OutputBoard>().empty());
    // The same board object is current again, not a copy of it.
    EXPECT_EQ(app->paintingBoard(), board);
}

// The search is a static function, so plain layers are enough and no page is built.
TEST(DesignShellController, HasShapeLayerSearchesEveryLevel) {
    struct Row {
        const char* name;
        LayerList layers;
        bool want;
    };
    // The rows cover an empty list, a shape behind an image, where stopping at the first layer
    // would fail, an empty container, and nesting with and without a shape at the bottom.
    const Row rows[] = {
        {"nothing", {}, false},
        {"an image", {fx::imageLayer(4, 4)}, false},
        {"a shape", {square(0, 0, 5)}, true},
        {"an image then a shape", {fx::imageLayer(4, 4), square(0, 0, 5)}, true},
        {"an empty folder", {std::make_shared<FolderLayer>()}, false},
        {"images in folders", {holding<FolderLayer>(holding<GroupLayer>(fx::imageLayer(4, 4)))}, false},
        {"a shape three levels down",
         {holding<FolderLayer>(holding<GroupLayer>(holding<GroupLayer>(square(0, 0, 5))))},
         true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DesignShellController::hasShapeLayer(row.layers), row.want) << row.name;
    }
}
