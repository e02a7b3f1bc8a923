// The contour offset: its masks, its distance controls, the marker style, and the preview and
// APPLICATION through the real panel of the top tool bar's offset button.
#include <QLabel>
#include <QSemaphore>
#include <QTest>
#include <atomic>

#include "core/application/application.h"
#include "core/event/event_dispatcher.h"
#include "core/event/layer_tool_event.h"
#include "core/graphic/layer/feature/nv_contour_offset_layer.h"
#include "core/graphic/layer/feature/nv_painting_grid_style_layer.h"
#include "foundation/utils/language_utils.h"
#include "foundation/utils/potrace.h"
#include "localization/locale_manager.h"
#include "pages/canvas_design/layer_tool_bar/layer_offset_widget.h"
#include "support/board_fixtures.h"
#include "support/layer_board_fixture.h"
#include "support/slider_probe.h"
#include "widgets/easy_loading/easy_loading.h"
#include "localization/string_ext.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/popover/popover_button.h"
#include "widgets/slider/custom_slider.h"
#include "platform/debouncer.h"
#include "widgets/tool_input_button/tool_input_types.h"

namespace {

// QColor::fromRgba keeps the alpha byte, and ARGB32 stores colour unmultiplied, so 0x00FFFFFF
// really becomes white at alpha zero. The mask cases with transparent colours depend on this.
QImage offsetFilled(int w, int h, QRgb argb) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(QColor::fromRgba(argb));
    return img;
}

// Every pixel of the mask black (true) or white (false); anything else fails.
std::optional<bool> offsetUniform(const QImage& mask) {
    // Holds the colour of the pixels seen so far. A mixed mask ends in nullopt, and so does a mask
    // without pixels, because the loops then never set it.
    std::optional<bool> out;
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            const QRgb p = mask.pixel(x, y);
            // The whole ARGB value is compared, so a black or white that is not fully opaque fails
            // just as a grey does.
            const bool black = p == 0xFF000000;
            if (!black && p != 0xFFFFFFFF) return std::nullopt;
            if (out && *out != black) return std::nullopt;
            out = black;
        }
    }
    return out;
}

// One row of a mask table: a picture filled with `pixel` must give a mask that is all black or all
// white, as `black` says. offsetUniform answers an optional, and nullopt equals neither value, so
// a mixed mask fails in every row.
struct MaskCase {
    const char* name;
    QRgb pixel;
    bool black;
};

// Runs the real offset button and its panel inside a shown window. A test puts and selects shapes,
// calls open(), drives the panel, calls settle() and then reads preview(). The preview is
// reachable only while the panel's session is the current one, that is, between opening the panel
// and closing or applying it.
class OffsetPanelTest : public lfx::LayerBoardTest {
protected:
    void SetUp() override {
        lfx::LayerBoardTest::SetUp();
        window.setGeometry(0, 0, 1200, 800);
        // The window is the parent, yet TearDown deletes the button itself, so that it goes before
        // the base fixture takes the board down and not later with the window member.
        button = new LayerOffsetWidget(true, &window);
        button->setGeometry(400, 10, 60, 52);
        ModalRoute::setMainWindow(&window);
        window.show();
        testutil::drainEvents();
    }
    void TearDown() override {
        // Order matters here: the routes close first, then the events they post are drained, then
        // the deferred deletes are delivered explicitly, all while the button, window and board
        // still exist.
        for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
        testutil::drainEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The tracer is static and outlives a single panel. Some tests replace it with a lambda
        // that refers to their own locals, so the plain potrace must be back before another test
        // runs.
        _LayerOffsetChildWidget::tracer() = [](const QImage& m) { return potrace(m); };
        ModalRoute::setMainWindow(nullptr);
        delete button;
        lfx::LayerBoardTest::TearDown();
    }
    // Opens the panel and waits for its session.
    _LayerOffsetChildWidget& open() {
        button->menuButton()->showButtonPopOverMenu();
        // EXPECT is used because the ASSERT macros return without a value, which a function
        // returning a reference cannot do.
        EXPECT_NE(button->panel(), nullptr);
        EXPECT_TRUE(testutil::waitUntil([&] { return app->currentSessionType<ContourOffsetSession>(); }));
        return *button->panel();
    }
    // The cast is unchecked, so this may be called only while the current session is a
    // ContourOffsetSession, which open() waits for.
    NvContourOffsetLayer& preview() { return *static_cast<ContourOffsetSession&>(app->sessionCategory()).contourLayer; }
    // Runs a computation and waits for its preview to be shown.
    void settle(_LayerOffsetChildWidget& panel) {
        // This starts nothing itself; the caller has already triggered the run. Waiting for the
        // run to end is not enough, since its result may still be queued, so the events are
        // drained before the preview is read.
        ASSERT_TRUE(testutil::waitUntil([&] { return !panel.isRunPending(); }));
        testutil::drainEvents();
    }
    // Asked of the board at each call and not kept, so a test that changes the view gets the
    // factor that belongs to the board as it then is.
    double unitsPerMm() const { return LayerOffset::canvasUnitsPerMm(*board); }

    QWidget window;
    LayerOffsetWidget* button = nullptr;
};

}  // namespace

TEST(OffsetMasks, InternalMaskKeepsOnlyTheMarkerFillAfterBlurAndThreshold) {
    // The rows fix the threshold from both sides: red or green at 0x13 = 19 is enough for black,
    // blue at 19 is not, and 0x14 = 20 is one too many. Transparent black has red 0 and still
    // comes out white, so a low channel alone does not decide.
    const MaskCase cases[] = {
        {"marker fill", 0xFF131313, true},
        {"red exactly 19", 0xFF13FFFF, true},
        {"green exactly 19", 0xFFFF13FF, true},
        {"blue 19 only", 0xFFFFFF13, false},
        {"red 20", 0xFF141414, false},
        {"marker stroke", LayerOffset::kMarkerStroke, false},
        {"transparent", 0x00000000, false},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A uniform picture has nothing for the blur to mix, so the mask must be one colour right
        // up to its borders.
        EXPECT_EQ(offsetUniform(LayerOffset::internalMask(offsetFilled(12, 12, c.pixel))), c.black);
    }
    // A marker speck smaller than the blur fades above 199 and comes out white.
    QImage speck = offsetFilled(21, 21, 0xFFFFFFFF);
    // The speck sits in the exact middle, with 10 white pixels on either side (10 + 1 + 10 = 21).
    speck.setPixel(10, 10, 0xFF131313);
    EXPECT_EQ(offsetUniform(LayerOffset::internalMask(speck)), false);
}

TEST(OffsetMasks, ExternalMaskIsBlackWhereverThePictureHasAlpha) {
    // Only alpha counts: an alpha of 1 out of 255 already gives black, and white and dark pixels
    // are treated alike.
    const MaskCase cases[] = {
        {"transparent", 0x00000000, false},
        {"transparent white", 0x00FFFFFF, false},
        {"faint", 0x01000000, true},
        {"opaque white", 0xFFFFFFFF, true},
        {"marker fill", 0xFF131313, true},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage mask = LayerOffset::externalMask(offsetFilled(5, 4, c.pixel));
        // The format must carry an alpha channel even though offsetUniform accepts only fully
        // opaque pixels.
        EXPECT_TRUE(mask.hasAlphaChannel());
        EXPECT_EQ(offsetUniform(mask), c.black);
    }
}

TEST(OffsetMasks, TheTraceIsRecolouredAndAnEmptyPictureGivesNothing) {
    // A transparent picture with a 20 by 20 marker square in its middle, so that the outward mask
    // has both black and white and the tracer finds a contour.
    QImage picture = offsetFilled(40, 40, 0x00000000);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x) picture.setPixel(x, y, 0xFF131313);
    const QString svg = LayerOffset::offsetSvg(picture, OffsetType::outOffset, [](const QImage& m) { return potrace(m); });
    EXPECT_TRUE(svg.contains(QStringLiteral("#1ec9d3")));
    // The traced colour must be gone everywhere, not merely joined by the new one.
    EXPECT_FALSE(svg.contains(QStringLiteral("black")));
    // This tracer would answer "x" for whatever it is given, so the empty result shows that the
    // empty picture itself is what yields nothing.
    EXPECT_TRUE(LayerOffset::offsetSvg(QImage(), OffsetType::outOffset, [](const QImage&) { return QString("x"); }).isEmpty());
}

TEST(OffsetMarker, StrokeWidensByTwiceTheDistanceAndZeroLeavesTheStyle) {
    auto own = lfx::shape(QStringLiteral("own"), 0, 0);
    own->pathStyle.stroke = StrokeStyle::fromColor(Qt::blue, 2);
    LayerOffset::applyMarkerStyle(*own, 5);
    ASSERT_TRUE(own->pathStyle.stroke && own->pathStyle.fill);
    // A stroke straddles its path, so half of any added width lies outside. 2 + 2 * 5 = 12 moves
    // the outer edge from 1 to 6, which is the distance of 5.
    EXPECT_DOUBLE_EQ(own->pathStyle.stroke->width, 12);
    EXPECT_EQ(own->pathStyle.stroke->join, Qt::RoundJoin);
    EXPECT_EQ(own->pathStyle.stroke->toUiColor().rgba(), LayerOffset::kMarkerStroke);
    EXPECT_EQ(own->pathStyle.fill->toUiColor().rgba(), 0xFF131313u);
    EXPECT_EQ(own->pathStyle.fill->fillType, PathFillType::EvenOdd);

    auto bare = lfx::shape(QStringLiteral("bare"), 0, 0);
    LayerOffset::applyMarkerStyle(*bare, 3);
    // Without a stroke of its own the shape counts as width 0: 0 + 2 * 3 = 6.
    EXPECT_DOUBLE_EQ(bare->pathStyle.stroke->width, 6);

    auto kept = lfx::shape(QStringLiteral("kept"), 0, 0, 20, 20, 0xFF00FF00);
    // A copy, not a reference, as the call under test works on the shape's own style. At distance
    // 0 not even the marker colours may be put on.
    const PathStyle before = kept->pathStyle;
    LayerOffset::applyMarkerStyle(*kept, 0);
    EXPECT_EQ(kept->pathStyle, before);
}

TEST_F(OffsetPanelTest, FlattenTreeCopiesVisibleShapesOnly) {
    auto a = lfx::shape(QStringLiteral("a"), 0, 0);
    auto hidden = lfx::shape(QStringLiteral("hidden"), 0, 0);
    hidden->setVisible(false);
    auto deep = lfx::shape(QStringLiteral("deep"), 0, 0);
    // One shape is hidden inside the folder and another lies two containers deep. The flat list
    // must skip the first, reach the second, and hold neither container itself.
    auto folder = lfx::container(QStringLiteral("f"), {hidden, lfx::container<GroupLayer>(QStringLiteral("g"), {deep})});
    const LayerOffset::LayerList flat = LayerOffset::flattenTree({a, folder});
    ASSERT_EQ(flat.size(), 2u);
    EXPECT_EQ(flat[0]->layerName, a->layerName);
    EXPECT_EQ(flat[1]->layerName, deep->layerName);
    EXPECT_NE(flat[0], a) << "copies, never the board's layers";
}

TEST_F(OffsetPanelTest, DistanceFieldSliderAndArrowsFollowTheirRules) {
    auto s = lfx::shape(QStringLiteral("s"), 100, 100, 50, 50);
    put({s});
    select({s});
    _LayerOffsetChildWidget& panel = open();
    // One user action and the state it must leave. `computes` tells whether the action has to
    // start a run, even where the distance stays the same.
    struct Step {
        const char* name;
        std::function<void()> act;
        double distance;
        const char* text;
        bool computes;
    };
    // The rows run in order on one panel, each from the distance the last one left. 30 is clamped
    // to 25.4 and -3 to 0, and an arrow moves by 0.1 but not past either end. Typed 4.26 rounds to
    // 4.3 while the field keeps the typed text; "x" changes nothing and starts no run. The slider
    // is finer than the field: 12345 gives 12.345, shown as 12.3.
    const Step steps[] = {
        {"typed 30", [&] { panel._inputComplete(QStringLiteral("30")); }, 25.4, "25.4", true},
        {"up at the top", [&] { panel._modifyInputValue(ModifyType::up); }, 25.4, "25.4", true},
        {"typed -3", [&] { panel._inputComplete(QStringLiteral("-3")); }, 0, "0.0", true},
        {"down at zero", [&] { panel._modifyInputValue(ModifyType::down); }, 0, "0.0", true},
        {"up", [&] { panel._modifyInputValue(ModifyType::up); }, 0.1, "0.1", true},
        {"typed 4.26", [&] {
             // _inputComplete receives the text as an argument and does not read it from the field
             // here, so the field is filled first, as typing would do. Only then can the check
             // show that the typed text is left standing.
             panel.distanceController().setText(QStringLiteral("4.26"));
             panel._inputComplete(QStringLiteral("4.26"));
         }, 4.3, "4.26", true},
        {"typed x", [&] {
             panel.distanceController().setText(QStringLiteral("x"));
             panel._inputComplete(QStringLiteral("x"));
         }, 4.3, "x", false},
        {"slider 12.345", [&] { panel.slider()->setValue(12345); }, 12.345, "12.3", true},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        // A run left over from the previous row must be finished before the counter is read, or it
        // could be taken for one of this row's.
        settle(panel);
        const int before = panel.runCount();
        st.act();
        // Runs the call waiting under this tag at once, so that the counter is compared after the
        // run has started and not before the delay is over.
        Debouncer::instance().flush(_LayerOffsetChildWidget::kDebounceTag);
        EXPECT_DOUBLE_EQ(panel.distance(), st.distance);
        EXPECT_EQ(panel.distanceController().text(), QString::fromLatin1(st.text));
        // Only growth is asked for, not a step of exactly one.
        EXPECT_EQ(panel.runCount() > before, st.computes);
        // The slider shows the distance, however it was set.
        EXPECT_EQ(panel.slider()->value(), qRound(st.distance * _LayerOffsetChildWidget::kSliderScale));
    }
    // The last row left 12.345, so the conversion must use the exact distance and not the 12.3
    // shown in the field.
    EXPECT_NEAR(panel.distanceInCanvasUnits(), 12.345 * unitsPerMm(), 1e-9);
}

TEST_F(OffsetPanelTest, TheDistanceSliderDrawsTheTenWideRingThumb) {
    auto s = lfx::shape(QStringLiteral("s"), 100, 100, 50, 50);
    put({s});
    select({s});
    _LayerOffsetChildWidget& panel = open();
    CustomSlider& slider = *panel.slider();
    ASSERT_TRUE(slider.shapedTheme());
    EXPECT_EQ(slider.shapedTheme()->thumbShape.preferredSize(), QSizeF(10, 10));
    // The theme merely declares a size; this measures what is painted in the ring colour. Outer 10
    // and inner 7 leave a band of (10 - 7) / 2 = 1.5 on each side, with one pixel of tolerance for
    // soft edges.
    const SeenThumb seen = seenThumb(slider, QColor::fromRgba(0xFF1ECAD3));
    EXPECT_NEAR(seen.outer, 10, 1);
    EXPECT_NEAR(seen.inner, 7, 1);
}

TEST_F(OffsetPanelTest, InternalAtZeroGivesAnEmptyPreview) {
    auto s = lfx::shape(QStringLiteral("s"), 100, 100, 80, 80);
    put({s});
    select({s});
    _LayerOffsetChildWidget& panel = open();
    // No distance is entered, so the case rests on the distance the panel opens with.
    panel._updateOffsetType(OffsetType::inOffset);
    settle(panel);
    EXPECT_EQ(preview().contourPath.contourCount(), 0);
}

TEST_F(OffsetPanelTest, OverlappingShapesOffsetInwardsAsOneAndSeparateOnesOutwardsAsTwo) {
    auto a = lfx::shape(QStringLiteral("a"), 100, 100, 80, 80);
    // The squares cover 100 to 180 and 150 to 230 on both axes, so they share a 30 by 30 corner.
    auto b = lfx::shape(QStringLiteral("b"), 150, 150, 80, 80);
    put({a, b});
    select({a, b});
    _LayerOffsetChildWidget& panel = open();
    panel._updateOffsetType(OffsetType::inOffset);
    panel._inputComplete(QStringLiteral("3"));
    settle(panel);
    // Shrinking each square by itself would give two contours, so a single one shows that they are
    // united before the offset.
    EXPECT_EQ(preview().contourPath.contourCount(), 1);

    // Lies 320 units to the right of a (180 to 500), and the panel stays open while the selection
    // changes, so the next run must take up the new selection.
    auto far = lfx::shape(QStringLiteral("far"), 500, 100, 80, 80);
    put({far});
    select({a, far});
    panel._updateOffsetType(OffsetType::outOffset);
    panel._inputComplete(QStringLiteral("5"));
    settle(panel);
    EXPECT_EQ(preview().contourPath.contourCount(), 2);
}

// The union of an inward offset rejected by the path facility (a point beyond float) once
// escaped to the application's last catch: preview and APPLICATION silently did nothing.
TEST_F(OffsetPanelTest, AnInwardUnionThePathFacilityRejectsShowsTheErrorNotice) {
    Path beyond;
    // The infinite x is what the union cannot take. The shape beside it is an ordinary square, so
    // the failure comes from this one path.
    beyond.moveTo(100, 100).lineTo(std::numeric_limits<float>::infinity(), 100).lineTo(100, 180).close();
    auto broken = lfx::shape(QStringLiteral("broken"), 0, 0);
    broken->path = beyond;
    auto sound = lfx::shape(QStringLiteral("sound"), 150, 150, 80, 80);
    put({broken, sound});
    select({broken, sound});
    // Kept by value, to show below that a failed run has not altered the design's own shape.
    const Path kept = sound->path;
    _LayerOffsetChildWidget& panel = open();
    panel._updateOffsetType(OffsetType::inOffset);
    panel._inputComplete(QStringLiteral("3"));
    settle(panel);
    // The notice is compared through the same localized lookup, so the check does not depend on
    // the language in force.
    EXPECT_EQ(EasyLoading::currentText(), StringExt::localString(QStringLiteral("TASK_EXECUTION_ERROR")));
    EXPECT_EQ(preview().contourPath.contourCount(), 0);
    EXPECT_EQ(sound->path, kept);
    EXPECT_FALSE(sound->isDeleted());
}

TEST_F(OffsetPanelTest, ClosingWithoutApplicationLeavesTheTreeAsItWas) {
    auto s = lfx::shape(QStringLiteral("s"), 100, 100, 50, 50);
    put({s});
    select({s});
    // The tree is compared by content and the raw layer list by size, because the preview layer
    // has to disappear from the board as well as leave the design alone.
    const auto snapshot = lfx::tree(provider());
    const std::size_t layers = provider().layers.size();
    _LayerOffsetChildWidget& panel = open();
    panel._inputComplete(QStringLiteral("4"));
    settle(panel);
    // Without a real preview at this point the checks after closing would pass for nothing.
    EXPECT_GT(preview().contourPath.contourCount(), 0);
    // Closes the panel's route without _applyChanged, which is the cancelling path.
    ModalRoute::popOf(&panel);
    testutil::drainEvents();
    EXPECT_TRUE(app->isSelectSession());
    EXPECT_EQ(lfx::tree(provider()), snapshot);
    EXPECT_EQ(provider().layers.size(), layers) << "the preview left the board";
    EXPECT_TRUE(provider().undoStack.empty());
}

TEST_F(OffsetPanelTest, ApplicationAddsOneBlackShapeBeneathTheDesignAndOneUndoRemovesIt) {
    auto s = lfx::shape(QStringLiteral("s"), 100, 100, 50, 50);
    put({s});
    select({s});
    _LayerOffsetChildWidget& panel = open();
    panel._inputComplete(QStringLiteral("2"));
    settle(panel);
    panel._applyChanged();
    testutil::drainEvents();
    EXPECT_TRUE(app->isSelectSession());
    EXPECT_TRUE(ModalRoute::openRoutes().isEmpty());
    const LayerList design = provider().getLayers();
    ASSERT_EQ(design.size(), 2u);
    const LayerPtr outline = design.back();  // frontmost first: the outline is at the back
    auto shape = std::dynamic_pointer_cast<ShapeLayer>(outline);
    ASSERT_TRUE(shape && shape->pathStyle.fill);
    EXPECT_EQ(shape->pathStyle.fill->toUiColor().rgba(), 0xFF000000u);
    const int grid = provider().gridLayerIndex();
    // Position of the style layer, used as the reference when the board has no grid layer (a
    // negative index).
    const int style = provider().indexWhere([](const LayerPtr& l) { return dynamic_cast<const NvPaintingGridStyleLayer*>(l.get()); });
    // The raw list runs from back to front, the reverse of getLayers(). The outline must stand
    // directly after the grid or style layer: with the grid at index 1 it belongs at index 2,
    // beneath the rest of the design.
    EXPECT_EQ(provider().layers[size_t((grid < 0 ? style : grid) + 1)], outline);
    EXPECT_NE(std::find(selector().selected.begin(), selector().selected.end(), outline), selector().selected.end());
    // The whole application must be one undo entry, so that the single UndoEvent below brings back
    // exactly the former design.
    ASSERT_EQ(provider().undoStack.size(), 1u);
    EventDispatcher::dispatch(UndoEvent());
    EXPECT_EQ(provider().getLayers(), LayerList{s});
}

TEST_F(OffsetPanelTest, TheOutlineLiesTheSameMillimetresOutAtEveryZoom) {
    auto s = lfx::shape(QStringLiteral("s"), 100, 100, 100, 100);
    put({s});
    select({s});
    auto outwardMm = [&] {
        _LayerOffsetChildWidget& panel = open();
        panel._inputComplete(QStringLiteral("3"));
        settle(panel);
        // The outline grows on both sides, so half of the difference in width is the gap on one
        // side.
        const double gap = (preview().contourPath.tightBounds().width() - s->boundingBox()->width()) / 2;
        const double mm = gap / unitsPerMm();
        // The outline is traced from pixels, so one canvas unit, expressed in millimetres, serves
        // as the tolerance.
        const double pixelMm = 1 / unitsPerMm();
        // The panel is closed after each measurement, so that the second one opens its session
        // under the changed view.
        ModalRoute::popOf(&panel);
        testutil::drainEvents();
        return std::make_pair(mm, pixelMm);
    };
    const auto [atOne, pixelAtOne] = outwardMm();
    bfx::applyView(*board, Matrix4::scaling(0.5, 0.5));
    const auto [atHalf, pixelAtHalf] = outwardMm();
    EXPECT_NEAR(atOne, 3, pixelAtOne);
    // Compared with the first measurement and not with 3, because the point is that both zooms
    // agree.
    EXPECT_NEAR(atHalf, atOne, pixelAtHalf);
}

TEST_F(OffsetPanelTest, ASlowOlderRunNeverReplacesANewerPreview) {
    auto s = lfx::shape(QStringLiteral("s"), 100, 100, 100, 100);
    put({s});
    select({s});
    // Starts with no permits, so the first acquire() blocks until the test releases it. This works
    // only because tracing runs off the test's thread.
    QSemaphore gate;
    std::atomic<int> calls{0}, finished{0};
    _LayerOffsetChildWidget::tracer() = [&](const QImage& m) {
        // fetch_add returns the old count, so only the first run stops at the gate; the second
        // passes straight through and overtakes it.
        if (calls.fetch_add(1) == 0) gate.acquire();
        QString svg = potrace(m);
        finished.fetch_add(1);
        return svg;
    };
    _LayerOffsetChildWidget& panel = open();
    panel._inputComplete(QStringLiteral("2"));  // held at the gate
    // The first run must really be inside the tracer before the second starts, otherwise the newer
    // one could be the run that is held.
    ASSERT_TRUE(testutil::waitUntil([&] { return calls.load() == 1; }));
    panel._inputComplete(QStringLiteral("8"));
    // This returns while the older run is still held, so a pending run here means the latest one.
    settle(panel);
    ASSERT_EQ(panel.postedPreviews(), 1);
    const QRectF newer = preview().contourPath.tightBounds();
    gate.release();
    ASSERT_TRUE(testutil::waitUntil([&] { return finished.load() == 2; }));
    testutil::drainEvents();
    // The older run has now traced its outline too, but its result must be dropped. The count
    // stays at 1 and the bounds remain those of distance 8, not the smaller ones of distance 2.
    EXPECT_EQ(panel.postedPreviews(), 1);
    EXPECT_EQ(preview().contourPath.tightBounds(), newer);
}

TEST_F(OffsetPanelTest, ApplicationDuringARunAppliesThatRunsPreview) {
    auto s = lfx::shape(QStringLiteral("s"), 100, 100, 100, 100);
    put({s});
    select({s});
    QSemaphore gate;
    _LayerOffsetChildWidget::tracer() = [&](const QImage& m) {
        // Each call needs a permit and the test releases just one, so the outline applied comes
        // from the single run that was already under way.
        gate.acquire();
        return potrace(m);
    };
    _LayerOffsetChildWidget& panel = open();
    panel._inputComplete(QStringLiteral("6"));
    // Pressed while the run is held: the request has to wait for that run, with the panel still
    // open and the design still holding one layer.
    panel._applyChanged();
    testutil::drainEvents();
    EXPECT_EQ(provider().getLayers().size(), 1u) << "nothing applied before the run is back";
    EXPECT_FALSE(ModalRoute::openRoutes().isEmpty());
    gate.release();
    ASSERT_TRUE(testutil::waitUntil([&] { return provider().getLayers().size() == 2u; }));
    testutil::drainEvents();
    const QRectF applied = *provider().getLayers().back()->boundingBox();
    // Half of the growth over the original width of 100 is the distance, here 6 mm, give or take
    // one canvas unit and a tenth of a millimetre.
    EXPECT_NEAR((applied.width() - 100) / 2 / unitsPerMm(), 6, 1 / unitsPerMm() + 0.1);
    EXPECT_TRUE(app->isSelectSession());
}

namespace {

// A language code and the UTF-8 heading expected for it.
struct CornerHeadingRow {
    const char* language;
    const char* heading;
};

class CornerHeading : public OffsetPanelTest, public ::testing::WithParamInterface<CornerHeadingRow> {
protected:
    void TearDown() override {
        // The locale is global to the process, so English is restored before the base fixture goes
        // down; otherwise later tests would read their texts in the last language used here.
        LocaleManager::instance().updateLocale(LanguageUtils::getLanguage(QStringLiteral("en")), {}, false);
        OffsetPanelTest::TearDown();
    }
};

}  // namespace

// The heading names what its one option ("FILLET", a rounded corner) is a choice of.
TEST_P(CornerHeading, NamesTheCornersAboveTheRoundedCorner) {
    // Set before the panel opens, so that its texts are built in this language.
    LocaleManager::instance().updateLocale(LanguageUtils::getLanguage(QString::fromLatin1(GetParam().language)), {},
                                           false);
    _LayerOffsetChildWidget& panel = open();
    // Found by object name, as the text is the very thing under test. No layer is selected, so the
    // heading must be there without a selection.
    auto* heading = panel.findChild<QLabel*>(QStringLiteral("edgeCornerHeading"));
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->text(), QString::fromUtf8(GetParam().heading));
}

// The generator ends each test's name with its language code, such as "de", so a failure names the
// language at once.
INSTANTIATE_TEST_SUITE_P(
    Offset, CornerHeading,
    ::testing::Values(CornerHeadingRow{"en", "Corners"}, CornerHeadingRow{"de", "Ecken"},
                      CornerHeadingRow{"es", "Esquinas"}, CornerHeadingRow{"fr", "Angles"},
                      CornerHeadingRow{"it", "Angoli"}, CornerHeadingRow{"ja", "角の形"},
                      CornerHeadingRow{"ko", "모서리"}, CornerHeadingRow{"nl", "Hoeken"},
                      CornerHeadingRow{"pt", "Cantos"}, CornerHeadingRow{"ru", "Углы"},
                      CornerHeadingRow{"tr", "Köşeler"}, CornerHeadingRow{"zh", "拐角"}),
    [](const auto& info) { return std::string(info.param.language); });
