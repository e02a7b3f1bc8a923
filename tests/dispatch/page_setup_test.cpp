/*
 * Sends page setup events and checks where the grid and the print mark preview land in the
 * provider's layer list, relative to the background style layer, and what zoom results. Positions
 * are looked up by layer type on each call, because showing or hiding a layer shifts the indexes
 * of those after it. Grid changes can be checked right after dispatch, while the preview has to be
 * waited for.
 */
#include "core/event/layer_operation_event.h"
#include "core/graphic/layer/feature/nv_painting_grid_show_layer.h"
#include "core/graphic/layer/feature/nv_painting_grid_style_layer.h"
#include "core/graphic/layer/feature/nv_print_pre_mark_layer.h"
#include "dispatch_fixture.h"

using dfx::DispatchTest;

namespace {

class PageSetupTest : public DispatchTest {
protected:
    template <class T>
    int indexOf() {
        // The tests read a negative result as no layer of that type.
        return provider().indexWhere([](const LayerPtr& l) { return dynamic_cast<const T*>(l.get()) != nullptr; });
    }
    NvPaintingGridStyleLayer& style() {
        // Needs the background layer to be present: a negative index cast to size_t would be far
        // out of range.
        return static_cast<NvPaintingGridStyleLayer&>(*provider().layers[size_t(indexOf<NvPaintingGridStyleLayer>())]);
    }
    bool preview(std::optional<QSizeF> size, bool shown) {
        dispatch(CreatePrePrintLayerEvent(size.value_or(QSizeF()), shown));
        // Waits until the mark layer's presence matches shown, so the same helper serves for
        // showing and for hiding.
        return testutil::waitUntil([&] { return (indexOf<NVPrintPreMarkLayer>() >= 0) == shown; });
    }
};

TEST_F(PageSetupTest, GridShowsAfterTheBackgroundAndHidesAgain) {
    ASSERT_GE(indexOf<NvPaintingGridStyleLayer>(), 0);
    put({fx::square(0, 0)});
    const std::size_t count = provider().layers.size();
    dispatch(UpdateGridLayerEvent());
    EXPECT_EQ(provider().layers.size(), count) << "no grid shown: only the background's size is cleared";
    EXPECT_FALSE(style().gridSize.has_value());

    dispatch(UpdateGridLayerEvent(QSizeF(1200, 1200)));
    dispatch(UpdateGridLayerEvent(QSizeF(1200, 2400)));
    EXPECT_EQ(indexOf<NvPaintingGridShowLayer>(), indexOf<NvPaintingGridStyleLayer>() + 1);
    // A shown grid leaves the background with a 0 by 0 size, which is distinct from the empty
    // optional it has when no grid is shown.
    EXPECT_EQ(style().gridSize, QSizeF(0, 0));
    EXPECT_EQ(provider().layers.size(), count + 1) << "one grid at a time";
    EXPECT_TRUE(provider().undoStack.empty());

    dispatch(UpdateGridLayerEvent());
    EXPECT_LT(indexOf<NvPaintingGridShowLayer>(), 0);
    EXPECT_FALSE(style().gridSize.has_value());
}

TEST_F(PageSetupTest, MarkPreviewSitsAboveTheGridOrTheBackground) {
    ASSERT_TRUE(preview(QSizeF(800, 1100), true));
    EXPECT_EQ(indexOf<NVPrintPreMarkLayer>(), indexOf<NvPaintingGridStyleLayer>() + 1);
    // Hidden first, so that the next preview is placed anew with the grid already in the list.
    ASSERT_TRUE(preview(std::nullopt, false));

    dispatch(UpdateGridLayerEvent(QSizeF(1200, 1200)));
    ASSERT_TRUE(preview(QSizeF(800, 1100), true));
    EXPECT_EQ(indexOf<NVPrintPreMarkLayer>(), indexOf<NvPaintingGridShowLayer>() + 1);
}

TEST_F(PageSetupTest, PageSetupStartZoomsToThreeQuarters) {
    dispatch(CreateLayerUpdateGridLayerEvent());
    EXPECT_NEAR(zoom(), 0.75, 1e-6);
    // Moves the zoom away from 0.75, so the second event has to set the value again and cannot
    // pass by leaving it alone.
    dispatch(ZoomInOutCanvasEvent(ZoomAction::zoomIn));
    dispatch(CreateLayerUpdateGridLayerEvent());
    EXPECT_NEAR(zoom(), 0.75, 1e-6);
}

}  // namespace
