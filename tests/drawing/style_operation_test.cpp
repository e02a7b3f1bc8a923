// Colour and stroke width of the selection, and the style snapshots of the colour popup.
#include "core/graphic/history/color_history.h"
#include "core/graphic/history/path_style_history.h"
#include "core/graphic/operation/layer_style_operation.h"
#include "support/layer_board_fixture.h"
#include "support/layer_fixtures.h"

using namespace lfx;

namespace {

// Applies stroke widths and colours to small layer trees and checks the path styles the shapes end
// up with. The stroke width goes to a layer passed in, while colouring and snapshots work on the
// selection. The edits whose undo stack is checked leave it empty; the old state is kept by a
// snapshot taken beforehand, either a PathStyleHistory or a ColorHistory with its new values still
// empty. Two tables supply the cases for stroke width and for the choice of snapshot.
const QColor kRed = QColor::fromRgba(0xFFFF0000);
// The value is read as 0xAARRGGBB, so the leading FF makes the colour opaque.
const QColor kBlack = QColor::fromRgba(0xFF000000);

// Only pathStyle is set. The separate strokeWidth field stays as shape() leaves it, and the
// stroke-width test counts on it being empty at the start.
std::shared_ptr<ShapeLayer> styled(const QString& n, PathStyle style) {
    auto s = shape(n, 0, 0);
    s->pathStyle = style;
    return s;
}
PathStyle fillOnly(QColor c) { return PathStyle{FillStyle::fromColor(c), std::nullopt}; }
PathStyle strokeOnly(QColor c, double w) { return PathStyle{std::nullopt, StrokeStyle::fromColor(c, w)}; }

// The table is built before a fixture is set up, so a case holds a function that makes its layers
// and not the layers themselves. Each run thus starts from a fresh tree.
struct StrokeCase {
    const char* name;
    std::function<LayerPtr()> make;
    // The shape whose style is checked (the layer itself or a child).
    std::function<std::shared_ptr<ShapeLayer>(const LayerPtr&)> target;
    // The whole stroke expected after width 3 was asked for. Cases that must not change repeat
    // their starting stroke.
    std::optional<StrokeStyle> expected;
};
void PrintTo(const StrokeCase& c, std::ostream* os) { *os << c.name; }

std::shared_ptr<ShapeLayer> self(const LayerPtr& l) { return std::dynamic_pointer_cast<ShapeLayer>(l); }
// The layer must have at least one child; the result is null when the first one is not a shape.
std::shared_ptr<ShapeLayer> firstChild(const LayerPtr& l) {
    return std::dynamic_pointer_cast<ShapeLayer>(l->children.front());
}

std::vector<StrokeCase> strokeCases() {
    // The width reaches a shape passed in directly, or the only child of a folder or group if that
    // child is a shape. Two shapes or a nested folder stop it. The colour comes from the existing
    // stroke, else from the fill, else it is opaque black: a red fill with a blue stroke of 1 ends
    // with a blue stroke of 3.
    return {
        {"FolderWithOneShapeChangesIt", [] { return container("f", {styled("s", strokeOnly(kRed, 1))}); },
         firstChild, StrokeStyle::fromColor(kRed, 3)},
        {"FolderWithTwoShapesChangesNothing",
         [] { return container("f", {styled("s", strokeOnly(kRed, 1)), styled("t", strokeOnly(kRed, 1))}); },
         firstChild, StrokeStyle::fromColor(kRed, 1)},
        {"GroupWithOneShapeChangesIt", [] { return container<GroupLayer>("g", {styled("s", strokeOnly(kRed, 2))}); },
         firstChild, StrokeStyle::fromColor(kRed, 3)},
        {"FolderWithOneFolderChangesNothing",
         [] { return container("f", {container("inner", {styled("s", strokeOnly(kRed, 1))})}); },
         [](const LayerPtr& l) { return firstChild(l->children.front()); }, StrokeStyle::fromColor(kRed, 1)},
        {"RedFillGetsARedStroke", [] { return styled("s", fillOnly(kRed)); }, self, StrokeStyle::fromColor(kRed, 3)},
        {"BareShapeGetsAnOpaqueBlackStroke", [] { return styled("s", PathStyle{}); }, self,
         StrokeStyle::fromColor(kBlack, 3)},
        {"ExistingStrokeKeepsItsColour", [] { return styled("s", PathStyle{FillStyle::fromColor(kRed), StrokeStyle::fromColor(Qt::blue, 1)}); },
         self, StrokeStyle::fromColor(Qt::blue, 3)},
    };
}

class StrokeWidth : public LayerBoardTest, public ::testing::WithParamInterface<StrokeCase> {};

}  // namespace

TEST_P(StrokeWidth, SetsTheStrokeOfTheShapeItReaches) {
    const StrokeCase& c = GetParam();
    const LayerPtr layer = c.make();
    provider().addLayer(layer, false);
    const auto target = c.target(layer);
    // Copied before the edit, since a new stroke may borrow the fill's colour but must leave the
    // fill alone.
    const std::optional<FillStyle> fillBefore = target->pathStyle.fill;

    LayerStyleOperation::updatePathStyleStrokeWidth(3, layer);

    EXPECT_EQ(target->pathStyle.stroke, c.expected);
    EXPECT_EQ(target->pathStyle.fill, fillBefore);
    // Width 3 can stand for a change because the starting strokes in the table are 1 or 2 wide, or
    // missing.
    const bool changed = c.expected && c.expected->width == 3;
    // The layer's own strokeWidth field is written together with the path style, and stays empty
    // when the shape was not reached.
    EXPECT_EQ(target->strokeWidth, changed ? std::optional<double>(3) : std::nullopt);
    EXPECT_TRUE(provider().undoStack.empty());
}

INSTANTIATE_TEST_SUITE_P(Style, StrokeWidth, ::testing::ValuesIn(strokeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerBoardTest, StrokeWidthWithoutALayerDoesNothing) {
    EXPECT_NO_THROW(LayerStyleOperation::updatePathStyleStrokeWidth(3, nullptr));
}

TEST_F(LayerBoardTest, ColouringGivesFillAndStrokeTheColourAndAddsAFillToStrokeOnlyShapes) {
    const auto filled = styled("filled", fillOnly(kRed));
    const auto stroked = styled("stroked", strokeOnly(kRed, 2));
    const auto both = styled("both", PathStyle{FillStyle::fromColor(kRed), StrokeStyle::fromColor(kRed, 4)});
    const auto inner = styled("inner", strokeOnly(kRed, 1));
    // Only the group gets selected, so inner can be coloured only by going down into the group's
    // children.
    const auto group = container<GroupLayer>("g", {inner});
    const auto unselected = styled("unselected", fillOnly(kRed));
    put({filled, stroked, both, group, unselected});
    select({filled, stroked, both, group});
    // Alpha 0x80 makes this a half-transparent green, so the checks also show that the alpha is
    // carried over.
    const QColor green = QColor::fromRgba(0x8000FF00);

    LayerStyleOperation::updatePathStyleColor(0x8000FF00u);

    for (const auto& s : {filled, stroked, both, inner}) {
        // stroked and inner began without a fill, so theirs must have been added by the colouring.
        ASSERT_TRUE(s->pathStyle.fill) << name(s);
        EXPECT_EQ(s->pathStyle.fill->toUiColor(), green) << name(s);
        EXPECT_EQ(s->pathStyle.fill->fillType, PathFillType::EvenOdd) << name(s);
        if (s->pathStyle.stroke) { EXPECT_EQ(s->pathStyle.stroke->toUiColor(), green) << name(s); }
    }
    // Colouring replaces the colour of a stroke but not its width.
    EXPECT_EQ(both->pathStyle.stroke->width, 4);
    // The shape outside the selection keeps its red.
    EXPECT_EQ(unselected->pathStyle.fill->toUiColor(), kRed);
    EXPECT_TRUE(provider().undoStack.empty());
    EXPECT_EQ(LayerStyleOperation::getSelectedLayerColor(), std::nullopt);  // several selected

    select({filled});
    // With a single layer selected there is one colour to report; with several the answer above
    // was empty.
    EXPECT_EQ(LayerStyleOperation::getSelectedLayerColor(), green);
}

TEST_F(LayerBoardTest, SnapshotOfANestedGroupListsEveryShapeAndKeepsItsOwnCopies) {
    const auto a = styled("a", fillOnly(kRed));
    const auto b = styled("b", strokeOnly(kRed, 2));
    // Has neither fill nor stroke, and still needs an entry so that its empty style can be
    // restored.
    const auto c = styled("c", PathStyle{});
    const auto inner = container<GroupLayer>("inner", {b, c});
    const auto outer = container<GroupLayer>("outer", {a, inner});
    put({outer});
    select({outer});

    const auto record = std::dynamic_pointer_cast<PathStyleHistory>(
        LayerStyleOperation::getSelectLayersColorOrPathStyleHistory(false));
    ASSERT_TRUE(record);
    std::vector<QString> ids;
    for (const auto& [id, style] : record->originStyles) ids.push_back(id);
    // The groups' own ids do not appear: the snapshot goes down through both levels and lists only
    // the shapes.
    EXPECT_EQ(ids, (std::vector<QString>{a->id, b->id, c->id}));
    // The snapshot fills the old side of the record only.
    EXPECT_TRUE(record->newStyles.empty());

    // Both edits come after the snapshot and change the same shapes. If the record shared its
    // styles with the layers, the checks below would see blue and a width of 9.
    LayerStyleOperation::updatePathStyleColor(QColor(Qt::blue));
    LayerStyleOperation::updatePathStyleStrokeWidth(9, b);

    EXPECT_EQ(record->originStyles.at(a->id), fillOnly(kRed));
    EXPECT_EQ(record->originStyles.at(b->id), strokeOnly(kRed, 2));
    EXPECT_EQ(record->originStyles.at(c->id), PathStyle{});
}

namespace {
// Says which kind of snapshot is asked for and whether the folder has a colour of its own; the
// other two layers are coloured in each case.
struct SnapshotCase {
    const char* name;
    bool preferColors;
    bool allColoured;
    // "colors", "styles" or "none".
    std::string expected;
};
void PrintTo(const SnapshotCase& c, std::ostream* os) { *os << c.name; }

class StyleSnapshot : public LayerBoardTest, public ::testing::WithParamInterface<SnapshotCase> {};
}  // namespace

TEST_P(StyleSnapshot, ChoosesColoursOnlyWhenAskedAndEveryLayerHasOne) {
    const SnapshotCase& c = GetParam();
    const auto red = styled("red", fillOnly(kRed));
    // The colour snapshot reads these layer fields, not the path style, so they are set by hand.
    // One layer has its colour as fill, the other as stroke, and either counts.
    red->fillColor = kRed;
    const auto blue = styled("blue", strokeOnly(Qt::blue, 1));
    blue->strokeColor = QColor(Qt::blue);
    // A folder has colours of its own only once a colour was applied to it.
    const auto inner = styled("inner", fillOnly(Qt::green));
    const auto plain = container("plain", {inner});
    // The colour goes on the folder and not on its child, because the folder is the layer that
    // gets selected.
    if (c.allColoured) plain->fillColor = QColor(Qt::green);
    put({red, blue, plain});
    select({red, blue, plain});

    const auto record = LayerStyleOperation::getSelectLayersColorOrPathStyleHistory(c.preferColors);

    if (c.expected == "colors") {
        const auto colors = std::dynamic_pointer_cast<ColorHistory>(record);
        ASSERT_TRUE(colors);
        // Keys are the selected layers, so the folder's id stands here and its child's does not.
        EXPECT_EQ(colors->originColors, (IdValueMap<QColor>{{red->id, kRed}, {blue->id, QColor(Qt::blue)},
                                                            {plain->id, QColor(Qt::green)}}));
        EXPECT_TRUE(colors->newColors.empty());
    } else {
        const auto styles = std::dynamic_pointer_cast<PathStyleHistory>(record);
        ASSERT_TRUE(styles);
        // When colours are preferred but the folder has none, only the shape inside it is recorded
        // by style, which gives one entry. When styles are asked for outright, red, blue and inner
        // make three.
        EXPECT_EQ(styles->originStyles.size(), c.preferColors ? 1u : 3u);
        EXPECT_EQ(styles->originStyles.at(inner->id), fillOnly(Qt::green));
    }
}

INSTANTIATE_TEST_SUITE_P(Style, StyleSnapshot,
                         ::testing::Values(SnapshotCase{"AllColouredPreferringColours", true, true, "colors"},
                                           SnapshotCase{"OneUncolouredPreferringColours", true, false, "styles"},
                                           SnapshotCase{"AllColouredNotPreferringColours", false, true, "styles"},
                                           SnapshotCase{"OneUncolouredNotPreferringColours", false, false, "styles"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerBoardTest, SnapshotOfNothingIsNone) {
    EXPECT_EQ(LayerStyleOperation::getSelectLayersColorOrPathStyleHistory(false), nullptr);
    const auto image = fx::imageLayer(4, 4);
    put({image});
    select({image});
    // An image has neither a colour nor a shape below it, so even a real selection can give no
    // record.
    EXPECT_EQ(LayerStyleOperation::getSelectLayersColorOrPathStyleHistory(true), nullptr);
}
