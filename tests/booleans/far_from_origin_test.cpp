// Boolean commands on shapes far from the origin, through the board's own operations: every
// command on curved pairs (a cubic with equal control points beside a line, a curve and a
// rectangle, and seeded random pairs of cubics with coincident control points, quadratics and
// lines) at offsets up to 2^24, under both fill rules, runs to an answer that has every piece of
// the exact region and no other, whose area agrees with the test's own scanline integration, and
// which differs from the exact region only beside the operands' outlines; the fold inside a group,
// crossover removal and the union the inward offset uses reach the same combination. A small
// shape beside a point so far away that the shared grid would lose it makes the union refuse and
// keep both shapes, a thin one that the grid moves by less than shows combines; a straight pen
// line, which encloses nothing, welds to a square at any distance.
#include <QFile>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>

#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/operation/layer_boolean_operation.h"
#include "graphic_plugin_ffi/graphic.h"
#include "localization/string_ext.h"
#include "platform/path/path_ops.h"
#include "support/boolean_checks.h"
#include "support/layer_board_fixture.h"
#include "widgets/easy_loading/easy_loading.h"

using namespace lfx;

namespace {

using boolean_checks::missingPieces;
using boolean_checks::newOutlineLength;
using boolean_checks::outlineFaults;
using boolean_checks::scanArea;
using boolean_checks::shoelace;
using boolean_checks::strayDisagreements;

constexpr double kOffsets[] = {0, 1 << 20, 1 << 23, 1 << 24, 1e7};

struct Pt {
    double x, y;
};

// Builds a contour from points relative to the offset: "M" then a list of segments, each given
// by its control points and end.
struct Contour {
    Pt start;
    std::vector<std::vector<Pt>> segments;  // 1 point: line, 2: quadratic, 3: cubic
};

Path build(const std::vector<Contour>& contours, double offset, PathFillType fill) {
    Path p;
    auto f = [offset](Pt q) { return PathPoint{float(offset + q.x), float(offset + q.y)}; };
    for (const Contour& c : contours) {
        p.moveTo(f(c.start));
        for (const auto& s : c.segments) {
            if (s.size() == 1) p.lineTo(f(s[0]));
            else if (s.size() == 2) p.quadTo(f(s[0]), f(s[1]));
            else p.cubicTo(f(s[0]), f(s[1]), f(s[2]));
        }
        p.close();
    }
    p.setFillType(fill);
    return p;
}

struct Pair {
    std::string name;
    std::vector<Contour> a, b;
};

// A closed contour of three or four random segments in a square of side `size`: lines,
// quadratics, and cubics whose control points coincide with each other or with an end.
Contour randomContour(std::mt19937& rng, double size) {
    std::uniform_int_distribution<int> coord(0, int(size));
    auto point = [&] { return Pt{double(coord(rng)), double(coord(rng))}; };
    Contour c{point(), {}};
    const int n = 3 + int(rng() % 2);
    Pt cur = c.start;
    for (int i = 0; i < n; ++i) {
        const Pt end = i + 1 == n ? c.start : point();
        const Pt k = point();
        switch (rng() % 5) {
        case 0: c.segments.push_back({end}); break;
        case 1: c.segments.push_back({k, end}); break;
        case 2: c.segments.push_back({k, k, end}); break;
        case 3: c.segments.push_back({cur, k, end}); break;
        default: c.segments.push_back({k, end, end}); break;
        }
        cur = end;
    }
    return c;
}

std::vector<Pair> pairs() {
    std::vector<Pair> out = {
        {"cubic_with_equal_controls_and_a_line",
         {{{7, 5}, {{{10, 0}, {10, 0}, {3, 2}}}}},
         {{{1, 3}, {{{2, 0}}}}}},
        // A seeded pair of the fuzzer's kind that overflowed the stack at 2^23.
        {"quadratic_and_cubics_with_controls_on_their_ends",
         {{{3, 15}, {{{3, 9}, {1, 0}}, {{10, 14}, {10, 14}, {5, 12}}, {{9, 15}, {9, 15}, {3, 15}}}}},
         {{{7, 10}, {{{10, 15}}, {{7, 13}, {7, 13}, {8, 9}}, {{4, 2}, {7, 5}, {7, 5}}, {{13, 6}, {7, 10}, {7, 10}}}}}},
        {"curve_and_rectangle",
         {{{0, 0}, {{{40, -30}, {60, 50}, {20, 40}}, {{-10, 30}, {0, 0}}}}},
         {{{10, 5}, {{{50, 5}}, {{50, 25}}, {{10, 25}}}}}},
        // Crossing themselves, with answers whose points moved to float at 2^23 keep crossing.
        {"self_crossing_shapes",
         {{{14, 5}, {{{17, 14}, {1, 23}}, {{17, 14}}, {{6, 19}}, {{14, 16}}, {{8, 19}}, {{13, 1}, {9, 2}, {18, 19}}}}},
         {{{12, 12}, {{{0, 17}, {9, 9}, {10, 16}}, {{2, 12}, {6, 23}}, {{22, 10}, {12, 18}, {16, 3}}}}}},
    };
    std::mt19937 rng(77);
    for (int i = 0; i < 8; ++i) {
        const double size = i % 2 ? 16 : 4096;
        Pair p{"random_" + std::to_string(i), {randomContour(rng, size)}, {randomContour(rng, size)}};
        if (i % 3 == 0) p.b.push_back(randomContour(rng, size));
        out.push_back(std::move(p));
    }
    return out;
}

struct Command {
    NVLayerBoolean value;
    PathOp op;
};

constexpr Command kCommands[] = {
    {NVLayerBoolean::union_, PathOp::Union},
    {NVLayerBoolean::intersect, PathOp::Intersect},
    {NVLayerBoolean::xor_, PathOp::Xor},
    {NVLayerBoolean::difference, PathOp::Difference},
    {NVLayerBoolean::reverseDifference, PathOp::ReverseDifference},
};

std::shared_ptr<ShapeLayer> filledShape(const QString& name, const Path& p) {
    FillStyle fill = FillStyle::fromColor(Qt::red);
    fill.fillType = p.fillType();
    auto s = std::make_shared<ShapeLayer>(p, PathStyle{fill, std::nullopt});
    s->layerName = name;
    return s;
}

double perimeter(const Path& p) {
    const QRectF b = p.controlBounds();
    return 2 * (b.width() + b.height());
}

// `p` moved by (d, d). At these offsets every point is a multiple of its float step, which moved
// near the origin keeps all its digits: the move is exact.
Path moved(const Path& p, double d) {
    Path out;
    out.setFillType(p.fillType());
    for (PathSegment s : p.iter()) {
        for (int i = 0; i < s.pointCount(); ++i) s.points[i] = {float(s.points[i].x + d), float(s.points[i].y + d)};
        out.appendSegment(s);
    }
    return out;
}

struct Box {
    double size, step;  // the operands' size and the float step of their largest coordinate
};

Box boxOf(const Path& a, const Path& b) {
    const QRectF box = a.controlBounds().united(b.controlBounds());
    const double far = std::max({std::fabs(box.left()), std::fabs(box.right()), std::fabs(box.top()), std::fabs(box.bottom())});
    return {std::max(box.width(), box.height()), std::ldexp(1.0, std::ilogb(std::max(far, 1.0)) - 23)};
}

// Checks an answer for `a op b`. The same operands moved near the origin, where floats are fine,
// give the exact region: that answer is checked first, its area against the scanline area up to
// the facility's flattening tolerance (1e-4 of the size) along the outlines and the scanlines' own
// step, and its disagreement with the scanline's region kept beside the operands' outlines.
// The answer, moved near the origin too, is then checked three ways:
// - its pieces: each piece of the exact region that reaches more than a float step (and the
//   flattening's band) inside its outline is in the answer, and the answer has no such piece the
//   exact region lacks. This slack does not grow with the pieces, so it catches an answer that
//   drops or keeps a whole shape of a few float steps at any distance;
// - its area, which must agree as closely as the exact region's, plus what writing it to float
//   points may move: each new point by at most half a float step, along the new outline of the
//   answer and of the exact region. At 2^23 and beyond that slack can exceed the answer's own area,
//   so there this check catches only gross faults (and an empty answer may pass it);
// - its disagreement with the exact region, which must stay within that rounding of the region's
//   own outline: it catches a part of a piece dropped or added, where the pieces still match.
void checkAnswer(const Path& result, const Path& a, const Path& b, PathOp op, double offset) {
    const Box box = boxOf(a, b);
    const Path nearA = moved(a, -offset), nearB = moved(b, -offset);
    const Path exact = PathOps::combine(nearA, nearB, op);
    const double flattening = (perimeter(a) + perimeter(b)) * 4e-4 * box.size + 2e-3 * box.size * box.size;
    const double nearBand = 2e-3 * box.size;
    EXPECT_NEAR(std::fabs(shoelace(exact)), scanArea(nearA, nearB, op), flattening) << "near the origin";
    EXPECT_EQ(strayDisagreements(exact, nearA, nearB, op, {&nearA, &nearB}, nearBand), 0) << "near the origin";

    const double rounding = 0.75 * box.step * (newOutlineLength(result, a, b) + newOutlineLength(exact, nearA, nearB));
    EXPECT_TRUE(result.isFinite());
    const std::string faults = outlineFaults(result);
    // Self-touches may come with the operands' own curves (controls on their ends); crossings not.
    EXPECT_TRUE(faults.empty() || faults.rfind("0 crossings", 0) == 0) << faults;
    const Path nearResult = moved(result, -offset);
    EXPECT_EQ(missingPieces(nearResult, exact, box.step + nearBand), std::vector<std::string>{})
        << "answer " << PathSvg::toPathData(result).toStdString();
    EXPECT_NEAR(std::fabs(shoelace(result)), scanArea(a, b, op), flattening + rounding);
    EXPECT_EQ(strayDisagreements(nearResult, nearA, nearB, op, {&exact}, 0.75 * box.step + nearBand), 0)
        << "answer " << PathSvg::toPathData(result).toStdString();
}

class BooleansOnTheBoard : public LayerBoardTest {
protected:
    void clearDesign() {
        std::erase_if(provider().layers, [](const LayerPtr& l) { return !dynamic_cast<const FeatureLayer*>(l.get()); });
        provider().undoStack.clear();
        provider().redoStack.clear();
    }
    // The command's result (empty for none), after which the command is undone.
    Path runAndUndo(const LayerList& operands, NVLayerBoolean value) {
        select(operands);
        LayerBooleanOperation().doLayerBool(value);
        EXPECT_NE(EasyLoading::currentBody(), EasyLoading::Body::error);
        EXPECT_EQ(provider().undoStack.size(), 1u);
        Path result;
        if (!selector().selected.empty()) {
            auto shape = std::dynamic_pointer_cast<ShapeLayer>(selector().selected.front());
            EXPECT_TRUE(shape);
            if (shape) result = shape->path;
        }
        provider().undo();
        provider().undoStack.clear();
        provider().redoStack.clear();
        return result;
    }
};

class FarFromTheOrigin : public BooleansOnTheBoard, public ::testing::WithParamInterface<Pair> {};

}  // namespace

TEST_P(FarFromTheOrigin, EveryCommandAgreesWithTheScanlineArea) {
    const Pair& pair = GetParam();
    for (double offset : kOffsets)
        for (PathFillType fill : {PathFillType::NonZero, PathFillType::EvenOdd}) {
            const Path a = build(pair.a, offset, fill), b = build(pair.b, offset, fill);
            auto la = filledShape("a", a), lb = filledShape("b", b);
            put({la, lb});
            for (const Command& c : kCommands) {
                SCOPED_TRACE(testing::Message() << "offset " << offset << " fill " << int(fill) << " op " << int(c.op));
                checkAnswer(runAndUndo({la, lb}, c.value), a, b, c.op, offset);
            }
            clearDesign();
        }
}

TEST_P(FarFromTheOrigin, TheGroupFoldCrossoverRemovalAndTheOffsetUnionAnswer) {
    const Pair& pair = GetParam();
    for (double offset : kOffsets) {
        SCOPED_TRACE(testing::Message() << "offset " << offset);
        const Path a = build(pair.a, offset, PathFillType::EvenOdd), b = build(pair.b, offset, PathFillType::EvenOdd);

        // The union inside a group folds the pair one by one.
        auto la = filledShape("a", a), lb = filledShape("b", b);
        auto group = container<GroupLayer>("group", {la, lb});
        put({group});
        checkAnswer(runAndUndo({group}, NVLayerBoolean::union_), a, b, PathOp::Union, offset);
        clearDesign();

        // The union of copies the inward offset asks for.
        const LayerList united = LayerBooleanOperation().getOperationModelMixin({la->copyWith(), lb->copyWith()});
        checkAnswer(united.empty() ? Path() : std::static_pointer_cast<ShapeLayer>(united[0])->path, a, b, PathOp::Union, offset);

        // Crossover removal combines the shape with a copy of itself.
        Path both = a;
        both.addPath(b);
        auto whole = filledShape("both", both);
        put({whole});
        select({whole});
        LayerMutatorOperation().doLayerRemoveCrossoverOperation();
        EXPECT_NE(EasyLoading::currentBody(), EasyLoading::Body::error);
        checkAnswer(selector().selected.empty() ? Path() : std::static_pointer_cast<ShapeLayer>(selector().selected.front())->path,
                    both, both, PathOp::Union, offset);
        clearDesign();
    }
}

INSTANTIATE_TEST_SUITE_P(Booleans, FarFromTheOrigin, ::testing::ValuesIn(pairs()),
                         [](const ::testing::TestParamInfo<Pair>& info) { return info.param.name; });

// A contour whose points all coincide encloses nothing: one far from the shapes neither stretches
// the grid over the distance (which would lose the small shapes and refuse) nor leaves the grid.
TEST_F(BooleansOnTheBoard, AContourOfOnePointFarAwayChangesNothing) {
    const Pair pair = pairs()[2];  // a curve and a rectangle, a few dozen float steps across at 2^23
    const double offset = 1 << 23;
    for (PathFillType fill : {PathFillType::NonZero, PathFillType::EvenOdd}) {
        const Path a = build(pair.a, offset, fill), b = build(pair.b, offset, fill);
        Path withPoint = a;
        withPoint.moveTo(1e9f, 1e9f).cubicTo(1e9f, 1e9f, 1e9f, 1e9f, 1e9f, 1e9f).close();
        auto la = filledShape("a", withPoint), lb = filledShape("b", b);
        put({la, lb});
        for (const Command& c : kCommands) {
            SCOPED_TRACE(testing::Message() << "fill " << int(fill) << " op " << int(c.op));
            checkAnswer(runAndUndo({la, lb}, c.value), a, b, c.op, offset);
        }
        clearDesign();
    }
}

// A thin triangle reaching `length` along x from a 10 x 10 square at the origin.
struct SliverRow {
    const char* name;
    double length;
    bool refused;
};

class SliverAndSquare : public LayerBoardTest, public ::testing::WithParamInterface<SliverRow> {};

TEST_P(SliverAndSquare, TheUnionRefusesWhereTheGridWouldLoseAShape) {
    const SliverRow& row = GetParam();
    Path triangle;
    triangle.moveTo(0, 0);
    triangle.lineTo(float(row.length), 0);
    triangle.lineTo(0, 10);
    triangle.close();
    auto sliver = filledShape("sliver", triangle);
    auto square = shape("square", 0, 0, 10, 10);
    put({sliver, square});
    select({sliver, square});
    const auto before = tree(provider());

    LayerBooleanOperation().doLayerBool(NVLayerBoolean::union_);

    if (row.refused) {
        EXPECT_EQ(EasyLoading::currentBody(), EasyLoading::Body::error);
        EXPECT_EQ(EasyLoading::currentText(), StringExt::localString(QStringLiteral("TASK_EXECUTION_ERROR")));
        EasyLoading::dismiss(false);
        EXPECT_EQ(tree(provider()), before) << "both shapes stay as they were";
        EXPECT_EQ(order(), (std::vector<std::string>{"sliver", "square", "frame"}));
        EXPECT_TRUE(provider().undoStack.empty());
    } else {
        EXPECT_NE(EasyLoading::currentBody(), EasyLoading::Body::error);
        ASSERT_EQ(selector().selected.size(), 1u);
        const Path& result = std::static_pointer_cast<ShapeLayer>(selector().selected.front())->path;
        EXPECT_NEAR(std::fabs(shoelace(result)), row.length * 5, row.length * 5 * 1e-4);
    }
}

INSTANTIATE_TEST_SUITE_P(Booleans, SliverAndSquare,
                         ::testing::Values(SliverRow{"a_billion_long", 1e9, true}, SliverRow{"a_hundred_million_long", 1e8, true},
                                           SliverRow{"a_million_long", 1e6, false}),
                         [](const ::testing::TestParamInfo<SliverRow>& info) { return std::string(info.param.name); });

// A thin operand beside a square it does not touch, far enough away that the grid they share is
// coarse next to the thin one's width: what the grid does to it moves its outline by a part of a
// grid step, which no view of it shows, so every command answers, in either order, and keeps it.
struct ThinRow {
    const char* name;
    const char* thin;  // path data
    QRectF square;
};

void PrintTo(const ThinRow& row, std::ostream* os) { *os << row.name; }

class ThinOperand : public BooleansOnTheBoard, public ::testing::WithParamInterface<ThinRow> {
protected:
    // The answer's area and bounds: the operands are apart, so it is one, both or neither of them.
    static void expectRegion(const Path& answer, const std::vector<const Path*>& pieces, double slack) {
        double want = 0;
        QRectF box;
        for (const Path* p : pieces) {
            want += PathOps::area(*p);
            box = box.isNull() ? p->controlBounds() : bothBoxes(box, p->controlBounds());
        }
        EXPECT_NEAR(PathOps::area(answer), want, slack) << PathSvg::toPathData(answer).toStdString();
        if (pieces.empty()) return;
        const QRectF got = answer.controlBounds();
        for (double d : {got.left() - box.left(), got.top() - box.top(), got.right() - box.right(), got.bottom() - box.bottom()})
            EXPECT_NEAR(d, 0, 1e-3) << "bounds";
    }
    static QRectF bothBoxes(const QRectF& a, const QRectF& b) {
        return QRectF(QPointF(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
                      QPointF(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
    }
};

TEST_P(ThinOperand, EveryCommandAnswersAndKeepsIt) {
    const ThinRow& row = GetParam();
    bool ok = false;
    const Path thin = PathSvg::fromPathData(QString::fromLatin1(row.thin), &ok);
    ASSERT_TRUE(ok);
    const Path square = Path().addRect(row.square);
    // A tenth of the thin operand's own area: losing it, or keeping a part of it, fails.
    const double slack = 0.1 * PathOps::area(thin);
    for (bool thinBelow : {true, false}) {
        SCOPED_TRACE(thinBelow ? "the thin operand below" : "the thin operand on top");
        auto line = std::make_shared<DrawShapeLayer>(thin, LayerMixin::blackStrokeStyle());
        auto box = filledShape("square", square);
        const LayerList operands = thinBelow ? LayerList{line, box} : LayerList{box, line};
        const Path& below = thinBelow ? thin : square;
        const Path& above = thinBelow ? square : thin;
        put({operands[0], operands[1]});
        for (const Command& c : kCommands) {
            SCOPED_TRACE(testing::Message() << "op " << int(c.op));
            const Path answer = runAndUndo(operands, c.value);
            EasyLoading::dismiss(false);
            switch (c.op) {
            case PathOp::Union:
            case PathOp::Xor: expectRegion(answer, {&thin, &square}, slack); break;
            case PathOp::Intersect: EXPECT_FALSE(PathOps::hasAnyContour(answer)); break;
            case PathOp::Difference: expectRegion(answer, {&below}, slack); break;
            case PathOp::ReverseDifference: expectRegion(answer, {&above}, slack); break;
            }
        }
        // The union inside a group, and the union of copies the inward offset asks for.
        auto group = container<GroupLayer>("group", {operands[0], operands[1]});
        clearDesign();
        put({group});
        expectRegion(runAndUndo({group}, NVLayerBoolean::union_), {&thin, &square}, slack);
        const LayerList united = LayerBooleanOperation().getOperationModelMixin({line->copyWith(), box->copyWith()});
        ASSERT_EQ(united.size(), 1u);
        expectRegion(std::static_pointer_cast<ShapeLayer>(united[0])->path, {&thin, &square}, slack);
        EXPECT_NE(EasyLoading::currentBody(), EasyLoading::Body::error);
        clearDesign();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Booleans, ThinOperand,
    ::testing::Values(ThinRow{"a_wedge_of_half_a_unit_beside_a_3_by_4_square", "M5 5 L1000 5 L1000 5.001 Z", QRectF(0, 0, 3, 4)},
                      // Straight to four digits: it encloses a sliver a thousandth of a unit wide.
                      ThinRow{"a_pen_line_nearly_straight_beside_a_square_3000_away", "M0 0L33.33 11.11L100 33.33",
                              QRectF(3000, 0, 20, 20)}),
    [](const ::testing::TestParamInfo<ThinRow>& info) { return std::string(info.param.name); });

// An operand beside a square `distance` away (20 x 20 unless a row says): a line of text as
// outlines, `letters` letters of `text` in `font`, `size` units high, or where no font is given,
// the outline of path data `text`, of size `size` (a square's side, a ring's diameter). The grid
// the two share has the float step of that distance. Where rounding to it visibly changes a contour
// of the operand, or an outer contour with its holes, that can be seen beside the rest of it, the
// weld and the difference refuse, however long the line: a step of a sixteenth and more beside
// 4-unit Hangul, beside a unit square it makes a sixteenth narrower and taller, beside a plus sign
// one bar of which it makes a tenth thinner and the other a tenth thicker, though neither's area
// changes, or beside a ring 4 across whose wall, a sixteenth to a sixth, it thins and thickens
// though neither circle alone shows it, and so they do where such rings stand beside thousands of
// other contours (specks, or rings of their own), or beside a 200-unit square that a step of 8 would
// grow by 4 on each side. Elsewhere they answer: a thirty-second beside 12-unit letters, a
// hundred-and-twenty-eighth beside 4-unit ones or beside that ring, a two-hundred-and-fifty-sixth
// beside a 500-unit square, with or without a speck a hundredth of a unit across that it loses; a
// sixteenth beside a unit square it moves whole by `move` (down and left) or beside a ring whose
// corners lie on it, and a step of 8 beside an 8 x 8 square on it, 100,000,000 out beside a
// 200-unit square.
struct TextRow {
    const char* name;
    const char* font;
    std::string text;
    int letters;
    double size, distance;
    bool refused;
    double move = 0;
    double side = 20;  // the far square's
};

void PrintTo(const TextRow& row, std::ostream* os) { *os << row.name; }

class TextBesideAFarSquare : public ::testing::TestWithParam<TextRow> {
protected:
    static void operand(const TextRow& row, Path* out) {
        if (!row.font) {
            bool ok = false;
            *out = PathSvg::fromPathData(QString::fromStdString(row.text), &ok);
            ASSERT_TRUE(ok);
            return;
        }
        QFile f(QString::fromLatin1(row.font));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "scripts/install-deps.sh installs the fonts";
        const QString phrase = QString::fromStdString(row.text);
        QString line;
        for (int i = 0; i < row.letters; ++i) line += phrase[i % phrase.size()];
        *out = Graphic::parseFontPath(f.readAll(), line, row.size, 0, 0, 0, TextLayoutAlign::Left);
        ASSERT_GT(out->contourCount(), row.letters);
    }

    static double outline(const Path& p) {
        double length = 0;
        for (const auto& c : boolean_checks::polylines(p))
            for (size_t i = 0; i < c.size(); ++i) {
                const auto& q = c[(i + 1) % c.size()];
                length += std::hypot(q.x - c[i].x, q.y - c[i].y);
            }
        return length;
    }

    // What of `p`, of size `size`, no view shows: its outline moved by a pixel of it drawn 400
    // pixels across.
    static double unseen(const Path& p, double size) { return outline(p) * size / 400; }
};

TEST_P(TextBesideAFarSquare, WeldsUnlessTheGridWouldMoveItVisibly) {
    const TextRow& row = GetParam();
    Path text;
    ASSERT_NO_FATAL_FAILURE(operand(row, &text));
    const Path square = Path().addRect(QRectF(row.distance, 0, row.side, row.side));
    auto answer = [&](const auto& combine) -> std::optional<Path> {
        try {
            return combine();
        } catch (const PathOpsError&) {
            return std::nullopt;
        }
    };
    const std::optional<Path> weld = answer([&] { return PathOps::unite({text, square}); });
    const std::optional<Path> cut = answer([&] { return PathOps::combine(text, square, PathOp::Difference); });
    const std::optional<Path> odd = answer([&] { return PathOps::combine(text, square, PathOp::Xor); });
    EXPECT_EQ(!weld, row.refused) << "the weld";
    EXPECT_EQ(!cut, row.refused) << "the difference";
    EXPECT_EQ(!odd, row.refused) << "the xor";
    if (row.refused || !weld || !cut || !odd) return;
    Path both = text;
    both.addPath(square);
    if (row.move != 0) {
        // Moved whole, the operand is the same shape: that move taken out, each answer holds it as
        // it was, up to writing the points to floats (a float step of its size along its outline).
        const Path back = moved(text, -row.move);
        Path backBoth = back;
        backBoth.addPath(square);
        const double written = outline(text) * std::ldexp(1.0, std::ilogb(row.size) - 22);
        EXPECT_LT(scanArea(*weld, backBoth, PathOp::Xor), written) << "the weld";
        EXPECT_LT(scanArea(*odd, backBoth, PathOp::Xor), written) << "the xor";
        EXPECT_LT(scanArea(*cut, back, PathOp::Xor), written) << "the difference";
        return;
    }
    // Each answer differs from what it answers, scanline by scanline, by less than no view of the
    // operands shows, wherever their contours grow or shrink.
    EXPECT_LT(scanArea(*weld, both, PathOp::Xor), unseen(text, row.size) + unseen(square, row.side)) << "the weld";
    EXPECT_LT(scanArea(*odd, both, PathOp::Xor), unseen(text, row.size) + unseen(square, row.side)) << "the xor";
    EXPECT_LT(scanArea(*cut, text, PathOp::Xor), unseen(text, row.size)) << "the difference";
}

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The machine's fallback font for Hangul, read from its file so that no font lookup is involved.
constexpr const char* kMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// A unit square whose sides fall between grid lines of a sixteenth so that it rounds to 0.9375 x
// 1.0625, nearly its area; a plus sign whose bars, each 0.56 wide, round to 0.5 and 0.625 wide.
constexpr const char* kUnitSquare = "M0.033125 0.029375H1.029375V1.033125H0.033125Z";
constexpr const char* kPlus =
    "M0.03325 -1.5H0.59175V0.02925H2.125V0.59575H0.59175V2.125H0.03325V0.59575H-1.5V0.02925H0.03325Z";
// A 500-unit square, alone and with a speck a hundredth of a unit across beside it.
constexpr const char* kLargeSquare = "M0.1 0.1H500.1V500.1H0.1Z";
constexpr const char* kLargeSquareAndSpeck = "M0.1 0.1H500.1V500.1H0.1Z M600.1 0.1L600.11 0.1L600.1 0.11Z";
// Rings 4 across in quarter arcs, their holes running the other way. Flattened 1,000,000 out, a
// wall of 0.125 has its corners on the grid, which changes nothing; 0.095 becomes 0.125 there,
// 0.169 becomes 0.1875, and 0.065 moved by 0.03 becomes 0.125.
constexpr const char* kRing =
    "M0 2A2 2 0 0 1 2 0A2 2 0 0 1 4 2A2 2 0 0 1 2 4A2 2 0 0 1 0 2Z "
    "M0.125 2A1.875 1.875 0 0 0 2 3.875A1.875 1.875 0 0 0 3.875 2A1.875 1.875 0 0 0 2 0.125A1.875 1.875 0 0 0 0.125 2Z";
constexpr const char* kRing095 =
    "M0 2A2 2 0 0 1 2 0A2 2 0 0 1 4 2A2 2 0 0 1 2 4A2 2 0 0 1 0 2Z "
    "M0.095 2A1.905 1.905 0 0 0 2 3.905A1.905 1.905 0 0 0 3.905 2A1.905 1.905 0 0 0 2 0.095A1.905 1.905 0 0 0 0.095 2Z";
constexpr const char* kRing169 =
    "M0 2A2 2 0 0 1 2 0A2 2 0 0 1 4 2A2 2 0 0 1 2 4A2 2 0 0 1 0 2Z "
    "M0.169 2A1.831 1.831 0 0 0 2 3.831A1.831 1.831 0 0 0 3.831 2A1.831 1.831 0 0 0 2 0.169A1.831 1.831 0 0 0 0.169 2Z";
constexpr const char* kMovedRing065 =
    "M0.03 2.03A2 2 0 0 1 2.03 0.03A2 2 0 0 1 4.03 2.03A2 2 0 0 1 2.03 4.03A2 2 0 0 1 0.03 2.03Z "
    "M0.095 2.03A1.935 1.935 0 0 0 2.03 3.965A1.935 1.935 0 0 0 3.965 2.03A1.935 1.935 0 0 0 2.03 0.095A1.935 1.935 0 0 0 0.095 2.03Z";
// A unit square that a grid of a sixteenth leaves 1 x 1, moved 0.03 down and left.
constexpr const char* kMovedUnitSquare = "M0.03 0.03H1.03V1.03H0.03Z";
// An 8 x 8 square 100,000,000 units out on both axes, on the grid of its float step, 8.
constexpr const char* kFarEightSquare = "M100000000 100000000H100000008V100000008H100000000Z";
// A 200-unit square about the origin, whose sides a grid of 8 moves out by 4.
constexpr const char* kCentredSquare = "M-100 -100H100V100H-100Z";

namespace {

std::string number(double v) {
    char s[32];
    std::snprintf(s, sizeof s, "%.9g", v);
    return s;
}

// A ring 10 across about (x, y) whose wall, a fifth of a unit, a grid of a sixteenth thins and
// thickens by a sixty-fourth on the whole, which neither of its contours shows alone: two regular
// 64-gons, the hole moved a twentieth off the centre and running the other way.
std::string ring(double x, double y) {
    std::string d;
    for (const double r : {5.0, -4.8}) {
        for (int k = 0; k < 64; ++k) {
            const double a = 2 * std::numbers::pi * k / 64;
            d += (k ? "L" : "M") + number(x + (r < 0 ? 0.05 : 0) + std::fabs(r) * std::cos(a)) + " " +
                 number(y + r * std::sin(a));
        }
        d += "Z";
    }
    return d;
}

// That ring among `count` specks a hundredth of a unit across, a unit apart in rows of 55.
std::string ringAmongSpecks(int count) {
    std::string d = ring(5, 5);
    for (int k = 0; k < count; ++k) {
        const double x = 12 + k % 55, y = k / 55;
        d += "M" + number(x) + " " + number(y) + "H" + number(x + 0.01) + "V" + number(y + 0.01) + "Z";
    }
    return d;
}

// `count` such rings, 12 apart in rows of 40.
std::string rings(int count) {
    std::string d;
    for (int k = 0; k < count; ++k) d += ring(5 + 12 * (k % 40), 5 + 12 * (k / 40));
    return d;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Booleans, TextBesideAFarSquare,
    ::testing::Values(TextRow{"russian_at_300000", kDejaVu, "Привет, мир", 11, 12, 3e5, false},
                      TextRow{"chinese_at_300000", kMicroHei, "你好世界，谢谢", 7, 12, 3e5, false},
                      TextRow{"arabic_at_300000", kDejaVu, "مرحبا بالعالم", 13, 12, 3e5, false},
                      TextRow{"korean_at_300000", kMicroHei, "안녕하세요 세계", 8, 12, 3e5, false},
                      TextRow{"long_korean_at_300000", kMicroHei, "안녕하세요 세계", 32, 12, 3e5, false},
                      TextRow{"small_korean_at_100000", kMicroHei, "안녕하세요 세계", 8, 4, 1e5, false},
                      TextRow{"small_korean_at_1000000", kMicroHei, "안녕하세요 세계", 8, 4, 1e6, true},
                      TextRow{"long_small_korean_at_1000000", kMicroHei, "안녕하세요 세계", 32, 4, 1e6, true},
                      TextRow{"small_korean_at_4000000", kMicroHei, "안녕하세요 세계", 8, 4, 4e6, true},
                      TextRow{"long_small_korean_at_4000000", kMicroHei, "안녕하세요 세계", 32, 4, 4e6, true},
                      TextRow{"unit_square_at_1000000", nullptr, kUnitSquare, 0, 1, 1e6, true},
                      TextRow{"plus_sign_at_1000000", nullptr, kPlus, 0, 3.6, 1e6, true},
                      TextRow{"large_square_at_40000", nullptr, kLargeSquare, 0, 500, 4e4, false},
                      TextRow{"large_square_and_a_speck_at_40000", nullptr, kLargeSquareAndSpeck, 0, 500, 4e4, false},
                      TextRow{"ring_with_a_wall_of_0_065_at_1000000", nullptr, kMovedRing065, 0, 4, 1e6, true},
                      TextRow{"ring_with_a_wall_of_0_095_at_1000000", nullptr, kRing095, 0, 4, 1e6, true},
                      TextRow{"ring_with_a_wall_of_0_169_at_1000000", nullptr, kRing169, 0, 4, 1e6, true},
                      TextRow{"ring_with_a_wall_of_0_125_on_the_grid_at_1000000", nullptr, kRing, 0, 4, 1e6, false},
                      TextRow{"ring_with_a_wall_of_0_125_at_100000", nullptr, kRing, 0, 4, 1e5, false},
                      TextRow{"ring_among_2500_specks_at_1000000", nullptr, ringAmongSpecks(2500), 0, 10, 1e6, true},
                      TextRow{"ring_among_3025_specks_at_1000000", nullptr, ringAmongSpecks(3025), 0, 10, 1e6, true},
                      TextRow{"1500_rings_at_1000000", nullptr, rings(1500), 0, 10, 1e6, true},
                      TextRow{"1501_rings_at_1000000", nullptr, rings(1501), 0, 10, 1e6, true},
                      TextRow{"moved_unit_square_at_1000000", nullptr, kMovedUnitSquare, 0, 1, 1e6, false, 0.03},
                      TextRow{"eight_unit_square_far_out_beside_one_at_the_origin", nullptr, kFarEightSquare, 0, 8, 0, false, 0, 200},
                      TextRow{"square_of_200_about_the_origin_beside_an_eight_unit_one_at_100000000", nullptr, kCentredSquare, 0,
                              200, 1e8, true, 0, 8}),
    [](const ::testing::TestParamInfo<TextRow>& info) { return std::string(info.param.name); });

// An open pen line of three to six points along one slanted direction, beside a 20 x 20 square
// `distance` away: the line encloses nothing, so the grid that distance needs loses nothing of it.
class StrokeAndSquare : public BooleansOnTheBoard, public ::testing::WithParamInterface<double> {};

TEST_P(StrokeAndSquare, WeldsToTheSquare) {
    const double distance = GetParam();
    const Path square = Path().addRect(QRectF(distance, 0, 20, 20));
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> coordinate(-100, 100), turn(0, 2 * std::numbers::pi), gap(1, 60);
    for (int i = 0; i < 50; ++i) {
        Path stroke;
        double x = coordinate(rng), y = coordinate(rng);
        const double a = turn(rng);
        stroke.moveTo(float(x), float(y));
        for (int k = 1, n = 3 + int(rng() % 4); k < n; ++k) {
            const double d = gap(rng);
            x += d * std::cos(a);
            y += d * std::sin(a);
            stroke.lineTo(float(x), float(y));
        }
        SCOPED_TRACE(PathSvg::toPathData(stroke).toStdString());
        // The square's area, and at most slivers of the line's float steps besides.
        auto area = [](const auto& weld) {
            try {
                return std::fabs(shoelace(weld()));
            } catch (const PathOpsError&) {
                return -1.0;  // refused
            }
        };
        EXPECT_NEAR(area([&] { return PathOps::unite({stroke, square}); }), 400, 1e-3) << "unite";
        EXPECT_NEAR(area([&] { return PathOps::combine(stroke, square, PathOp::Union); }), 400, 1e-3) << "combine";

        auto line = std::make_shared<DrawShapeLayer>(stroke, LayerMixin::blackStrokeStyle());
        auto box = filledShape("square", square);
        put({line, box});
        EXPECT_NEAR(std::fabs(shoelace(runAndUndo({line, box}, NVLayerBoolean::union_))), 400, 1e-3) << "the board's weld";
        EasyLoading::dismiss(false);
        clearDesign();
    }
}

INSTANTIATE_TEST_SUITE_P(Booleans, StrokeAndSquare, ::testing::Values(300.0, 600.0, 1150.0, 3000.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return "square_" + std::to_string(int(info.param)) + "_away";
                         });
