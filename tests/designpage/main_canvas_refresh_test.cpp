// What each notification rebuilds in the canvas view (exact classes only), and what the rulers
// are fed: the board's ruler values, its corner, the display unit and the selection.
#include "main_canvas_fixture.h"

#include <QScrollBar>
#include <functional>
#include <map>

#include "core/event/dirty_event.h"
#include "core/graphic/operation/layer_transform_operation.h"
#include "pages/canvas_design/main_canvas/axis_widget.h"

namespace {

// Checks which refresh groups of the canvas view answer to which event, then what the rulers and
// the painted frame show. The first test hangs a counter on every group and fires one event class
// per row. The others change the zoom, unit, selection or layers and read the axis painters or
// grabbed pixels. They start from the board the fixture has already painted, so scale and origin
// are valid from the beginning.
struct RefreshRow {
    const char* name;
    std::function<void()> fire;
    QStringList groups;
};

// Binds the event class at compile time and creates a new event on each call, so a row fires
// exactly the class it names.
template <class E>
std::function<void()> fire() {
    return [] { eventBus().fireNew<E>(); };
}

const QStringList kGroups{MainCanvasController::kMainCanvasController, MainCanvasController::kMainPainter,
                          MainCanvasController::kAxisX,                MainCanvasController::kAxisY,
                          MainCanvasController::kAxisHorizontal,       MainCanvasController::kAxisVertical};

}  // namespace

TEST_F(MainCanvasTest, EachNotificationRebuildsItsGroupsOnly) {
    const QStringList paint{MainCanvasController::kMainPainter, MainCanvasController::kAxisX,
                            MainCanvasController::kAxisY};
    const QStringList rulers{MainCanvasController::kAxisX, MainCanvasController::kAxisY};
    const QStringList bars{MainCanvasController::kAxisHorizontal, MainCanvasController::kAxisVertical};
    const std::vector<RefreshRow> rows{
        {"DesignEditDirtyEvent", fire<DesignEditDirtyEvent>(), paint},
        {"CanvasDirtyEvent", fire<CanvasDirtyEvent>(), paint},
        {"InitCanvaseSpaceDirtyEvent", fire<InitCanvaseSpaceDirtyEvent>(), rulers},
        {"CanvasPanZoomDirtyEvent", fire<CanvasPanZoomDirtyEvent>(), bars},
        {"DesignEditLayerTreeDirtyEvent", fire<DesignEditLayerTreeDirtyEvent>(), {}},
        {"DesignEditSecondToolBarDirtyEvent", fire<DesignEditSecondToolBarDirtyEvent>(), {}},
        {"DesignEditLayerOutputDirtyEvent", fire<DesignEditLayerOutputDirtyEvent>(), {}},
        {"LayerPropertyDirtyEvent", fire<LayerPropertyDirtyEvent>(), {}},
    };
    std::map<QString, int> counts;
    QObject owner;
    // Each closure copies its group name but refers to counts, which is declared first and so
    // outlives the registrations' owner.
    for (const QString& g : kGroups) controller()->registerRefresh(g, &owner, [&counts, g] { ++counts[g]; });
    for (const RefreshRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Starting from an empty map isolates the row. Reading a missing group below inserts 0,
        // which is the expected count for a group that was not refreshed.
        counts.clear();
        row.fire();
        testutil::drainEvents();
        // Exactly one call is expected for a listed group, so a double refresh fails just as a
        // missing one does.
        for (const QString& g : kGroups) EXPECT_EQ(counts[g], row.groups.contains(g) ? 1 : 0) << g.toStdString();
    }
}

TEST_F(MainCanvasTest, RulersReadTheBoardsRulerValuesUnitAndSelection) {
    struct Row {
        double zoom, spacing, step;
    };
    // The rows satisfy spacing = 72.05 × zoom × step: 0.3 × 2 gives 43.23, 0.75 × 1 gives 54.04
    // and 5 × 0.125 gives 45.03. The step shrinks as the zoom grows, which keeps the marks between
    // about 43 and 72 apart.
    for (const Row& r : {Row{0.25, 72.05, 4}, Row{0.3, 43.23, 2}, Row{0.5, 72.05, 2}, Row{0.75, 54.04, 1},
                         Row{1, 72.05, 1}, Row{1.5, 54.04, 0.5}, Row{2, 72.05, 0.5}, Row{5, 45.03, 0.125}}) {
        // The transform multiplies the present scale, so the factor is target over current: going
        // from 0.25 to 0.3 takes 1.2.
        const double f = r.zoom / board->getScale();
        LayerTransformOperation().canvasTransform(Matrix4::scaling(f, f), QPointF(0, 0));
        testutil::drainEvents();
        for (AxisWidget* axis : {canvas->axisX(), canvas->axisY()}) {
            const AxisPainter p = axis->painter();
            // The table holds two decimals, hence a tolerance of half a unit in the last one.
            EXPECT_NEAR(p.majorMarkSpacing, r.spacing, 0.005) << r.zoom;
            EXPECT_EQ(p.numberInterval, r.step) << r.zoom;
            EXPECT_EQ(p.origin, boardRect().topLeft()) << r.zoom;
        }
    }
    EXPECT_EQ(canvas->axisX()->painter().sizeUnit, SizeUnit::inch);
    // No events are drained after this call, so the new unit has to be visible to the painter at
    // once.
    app->boardCenter().updateSizeUnit(SizeUnit::cm);
    EXPECT_EQ(canvas->axisY()->painter().sizeUnit, SizeUnit::cm);
    EXPECT_EQ(canvas->axisX()->painter().selectedLayerBounds, QRectF());
    auto a = fx::square(100, 120, 30), b = fx::square(200, 150, 40);
    put({a, b});
    select({a, b});
    // The squares span 100 to 130 by 120 to 150 and 200 to 240 by 150 to 190. Their union starts
    // at (100, 120) and measures 140 by 70.
    EXPECT_EQ(canvas->axisX()->painter().selectedLayerBounds, QRectF(100, 120, 140, 70));
    EXPECT_EQ(canvas->axisX()->height(), 20);
    EXPECT_EQ(canvas->axisY()->width(), 20);
}

TEST_F(MainCanvasTest, CanvasPaintsTheBackgroundAndTheBoard) {
    auto shape = fx::square(400, 300, 80, fx::fillStyle(0xFFFF0000));
    put({shape});
    const QImage frame = canvas->grab().toImage();
    const QPoint origin = surface()->mapTo(canvas, QPoint(0, 0));
    EXPECT_EQ(origin, QPoint(20, 40)) << "tabs and ruler above, ruler left";
    // The shape covers 400 to 480 by 300 to 380 on the surface, so (440, 340) is its centre. The
    // grab is of the whole widget, which is why the surface's origin is added.
    EXPECT_EQ(frame.pixelColor(origin + QPoint(440, 340)), QColor(Qt::red));
    // The board's opaque grid background covers the view; without it the view's own background
    // shows (nothing of the frame before).
    ASSERT_TRUE(controller()->paintCoversView());
    LayerList& layers = board->layerProvider->layers;
    const int index = board->layerProvider->gridLayerIndex();
    // This copy keeps the grid layer alive while it is out of the list, so the same object can go
    // back to the same index.
    const LayerPtr grid = layers[std::size_t(index)];
    layers.erase(layers.begin() + index);
    EXPECT_FALSE(controller()->paintCoversView());
    const QImage bare = surface()->grab().toImage();
    EXPECT_EQ(bare.pixelColor(5, 5), QColor(211, 230, 235));
    // The shape is still painted, so only the background depends on the grid.
    EXPECT_EQ(bare.pixelColor(440, 340), QColor(Qt::red));
    layers.insert(layers.begin() + index, grid);
    // Without a board (no application) the canvas shows its background only.
    Application::registerInstance(nullptr);
    const QImage empty = surface()->grab().toImage();
    EXPECT_EQ(empty.pixelColor(5, 5), QColor(211, 230, 235));
    // The same point was red a moment ago, which shows that neither the board nor an earlier frame
    // is left in the picture.
    EXPECT_EQ(empty.pixelColor(440, 340), QColor(211, 230, 235));
}
