// The rulers read from what their painter draws: numbers and their places in every display unit,
// each number whole on one line (left out, never cut, where numbers crowd),
// ticks, the selection band, the corner, and nothing at all for a spacing the marks cannot step by.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>

#include "core/graphic/common/layer_mixin.h"
#include "pages/canvas_design/main_canvas/axis_widget.h"
#include "pages/canvas_design/main_canvas/canvas_common_paint.h"
#include "support/recording_paint_device.h"
#include "theme/theme_data.h"

namespace {

AxisPainter ruler(Qt::Orientation axis, double spacing, double step, double origin = 0,
                  SizeUnit unit = SizeUnit::inch) {
    AxisPainter p;
    p.axis = axis;
    p.color = ThemeDataExtension::primaryColor40();
    p.majorMarkSpacing = spacing;
    p.numberInterval = step;
    p.origin = axis == Qt::Horizontal ? QPointF(origin, 0) : QPointF(0, origin);
    p.sizeUnit = unit;
    return p;
}

recording::Records record(const AxisPainter& p, QSize size) {
    recording::Device device(size);
    {
        QPainter painter(&device);
        p.paint(painter, QSizeF(size));
    }
    return static_cast<const recording::Records&>(device.engine);
}

// The numbers right of the corner square, as (text, x of the text's left edge).
std::vector<std::pair<QString, int>> numbers(const recording::Records& e) {
    std::vector<std::pair<QString, int>> out;
    for (const recording::Text& t : e.texts) {
        if (t.topLeft.x() >= 20) out.emplace_back(t.text, qRound(t.topLeft.x()));
    }
    return out;
}

// Tick strokes: lines across the ruler ending at its canvas edge (20).
std::vector<QLineF> ticks(const recording::Records& e, Qt::Orientation axis) {
    std::vector<QLineF> out;
    for (const recording::Stroke& s : e.strokes) {
        const QLineF& l = s.line;
        const bool across = axis == Qt::Horizontal ? l.x1() == l.x2() && l.y2() == 20 && l.y1() >= 10
                                                   : l.y1() == l.y2() && l.x2() == 20 && l.x1() >= 10;
        if (across) out.push_back(l);
    }
    return out;
}

struct LabelRow {
    const char* name;
    double zoom;
    double origin;
    SizeUnit unit;
    std::vector<std::pair<QString, int>> expected;
};

// Spacing and step as the board's ruler values give them for a board at that zoom.
std::pair<double, double> scaleFor(double zoom) {
    const double side = 10808 * zoom;
    const std::optional<RulerMetrics> r = LayerMixin::computeRuler(QRectF(0, 0, side, side), 10808);
    if (!r) return {0, 0};
    return {r->rulerScreenStep, r->rulerStep};
}

class RulerLabels : public ::testing::TestWithParam<LabelRow> {};

}  // namespace

TEST_P(RulerLabels, NumbersAndPlaces) {
    const LabelRow& row = GetParam();
    const auto [spacing, step] = scaleFor(row.zoom);
    const recording::Records e = record(ruler(Qt::Horizontal, spacing, step, row.origin, row.unit), QSize(300, 20));
    EXPECT_EQ(numbers(e), row.expected);
    for (const recording::Text& t : e.texts) {
        if (t.topLeft.x() < 20) continue;
        EXPECT_NEAR(t.topLeft.y(), 2, 1e-9) << t.text.toStdString();
        EXPECT_EQ(t.color, ThemeDataExtension::primaryColor40());
        EXPECT_EQ(t.pixelSize, 10);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Horizontal, RulerLabels,
    ::testing::Values(
        // 54.04 px a inch: 0, 1, 2 belong to 20, 74.04, 128.08, drawn 2 px right of the rounded place.
        LabelRow{"Zoom075Inches", 0.75, 0, SizeUnit::inch, {{"0", 22}, {"1", 76}, {"2", 130}, {"3", 184}, {"4", 238}, {"5", 292}}},
        LabelRow{"Zoom075Millimetres", 0.75, 0, SizeUnit::mm, {{"0", 22}, {"25", 76}, {"51", 130}, {"76", 184}, {"102", 238}, {"127", 292}}},
        LabelRow{"Zoom075Centimetres", 0.75, 0, SizeUnit::cm, {{"0", 22}, {"3", 76}, {"5", 130}, {"8", 184}, {"10", 238}, {"13", 292}}},
        LabelRow{"Zoom075Pixels", 0.75, 0, SizeUnit::px, {{"0", 22}, {"100", 76}, {"200", 130}, {"300", 184}, {"400", 238}, {"500", 292}}},
        // Half-inch marks: numbers only at whole inches.
        LabelRow{"Zoom2WholeInchesOnly", 2, 0, SizeUnit::inch, {{"0", 22}, {"1", 166}}},
        LabelRow{"Zoom025EveryFourInches", 0.25, 0, SizeUnit::inch, {{"0", 22}, {"4", 94}, {"8", 166}, {"12", 238}}},
        // The floored remainder: an origin of 10.7 moves the places by 10.
        LabelRow{"FractionalOrigin", 0.75, 10.7, SizeUnit::inch, {{"0", 32}, {"1", 86}, {"2", 140}, {"3", 194}, {"4", 248}}},
        // The board's corner 100 px left of the canvas.
        LabelRow{"BoardPannedLeft", 0.75, -100, SizeUnit::inch, {{"2", 30}, {"3", 84}, {"4", 138}, {"5", 192}, {"6", 246}, {"7", 300}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RulerPaint, ZoomTableGivesTheSpacingAndStepTheRulerDraws) {
    struct Row {
        double zoom, spacing, step;
    };
    for (const Row& r : {Row{0.25, 72.05, 4}, Row{0.3, 43.23, 2}, Row{0.5, 72.05, 2}, Row{0.75, 54.04, 1},
                         Row{1, 72.05, 1}, Row{1.5, 54.04, 0.5}, Row{2, 72.05, 0.5}, Row{5, 45.03, 0.125}}) {
        const auto [spacing, step] = scaleFor(r.zoom);
        EXPECT_NEAR(spacing, r.spacing, 0.005) << r.zoom;
        EXPECT_EQ(step, r.step) << r.zoom;
        // Two consecutive major ticks lie one spacing apart (to the rounding of their places).
        const std::vector<QLineF> t = ticks(record(ruler(Qt::Horizontal, spacing, step), QSize(400, 20)), Qt::Horizontal);
        std::vector<double> majors;
        for (const QLineF& l : t)
            if (l.y1() == 10) majors.push_back(l.x1());
        ASSERT_GE(majors.size(), 2u) << r.zoom;
        EXPECT_NEAR(majors[1] - majors[0], spacing, 1.0) << r.zoom;
    }
}

TEST(RulerPaint, TicksSkipTheFirstSixPlacesButTheFirstNumberIsDrawn) {
    const recording::Records e = record(ruler(Qt::Horizontal, 54.04, 1), QSize(300, 20));
    const std::vector<QLineF> t = ticks(e, Qt::Horizontal);
    // Places from -34.04 every 10.808: the sixth is the first major mark (20), left without a tick.
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.front(), QLineF(31.5, 16, 31.5, 20));
    EXPECT_EQ(t.size(), 25u);
    for (const QLineF& l : t) EXPECT_NE(l.x1(), 20.5);
    const std::vector<double> majors = [&] {
        std::vector<double> m;
        for (const QLineF& l : t)
            if (l.y1() == 10) m.push_back(l.x1());
        return m;
    }();
    EXPECT_EQ(majors, (std::vector<double>{74.5, 128.5, 182.5, 236.5, 290.5}));
    EXPECT_EQ(numbers(e).front(), std::make_pair(QString("0"), 22));
}

TEST(RulerPaint, CornerEdgeAndUnitName) {
    const recording::Records e = record(ruler(Qt::Horizontal, 54.04, 1, 0, SizeUnit::mm), QSize(300, 20));
    auto has = [&](QLineF l) {
        for (const recording::Stroke& s : e.strokes)
            if (s.line == l && s.color == ThemeDataExtension::primaryColor40()) return true;
        return false;
    };
    EXPECT_TRUE(has(QLineF(0, 19.5, 19.5, 19.5)));
    EXPECT_TRUE(has(QLineF(19.5, 20, 19.5, 0)));
    EXPECT_TRUE(has(QLineF(0, 19.5, 300, 19.5))) << "edge line along the canvas";
    ASSERT_FALSE(e.texts.empty());
    const recording::Text& unit = e.texts.front();
    EXPECT_EQ(unit.text, "mm");
    EXPECT_LT(unit.topLeft.x(), 10);
    EXPECT_GT(unit.topLeft.x(), 0) << "centred in the corner square";
    EXPECT_EQ(unit.pixelSize, 10);
    ASSERT_FALSE(e.fills.empty());
    EXPECT_EQ(e.fills.front().rect, QRectF(0, 0, 300, 20));
    EXPECT_EQ(e.fills.front().color, QColor(211, 230, 235));
}

TEST(RulerPaint, VerticalRulerCentresItsNumbersUnderTheirPlaces) {
    const recording::Records e = record(ruler(Qt::Vertical, 54.04, 1), QSize(20, 300));
    // No corner: places from -54.04, the numbers' tops at the rounded places.
    std::vector<std::pair<QString, int>> tops;
    for (const recording::Text& t : e.texts) {
        if (t.topLeft.y() < 0) continue;
        tops.emplace_back(t.text, qRound(t.topLeft.y()));
        EXPECT_GT(t.topLeft.x(), 0);
        EXPECT_LT(t.topLeft.x(), 10);
    }
    EXPECT_EQ(tops, (std::vector<std::pair<QString, int>>{{"0", 0}, {"1", 54}, {"2", 108}, {"3", 162}, {"4", 216}, {"5", 270}}));
    const std::vector<QLineF> t = ticks(e, Qt::Vertical);
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.front(), QLineF(16, 11.5, 20, 11.5));
    bool edge = false;
    for (const recording::Stroke& s : e.strokes) edge |= s.line == QLineF(19.5, 0, 19.5, 300);
    EXPECT_TRUE(edge);
}

TEST(RulerPaint, SelectionBandOnBothRulers) {
    AxisPainter h = ruler(Qt::Horizontal, 54.04, 1);
    h.selectedLayerBounds = QRectF(200, 50, 100, 40);
    const recording::Records eh = record(h, QSize(400, 20));
    auto band = [](const recording::Records& e) {
        for (const recording::Fill& f : e.fills)
            if (f.color == ThemeDataExtension::primaryBlue20()) return f.rect;
        return QRectF();
    };
    auto edges = [](const recording::Records& e) {
        std::vector<QLineF> out;
        for (const recording::Stroke& s : e.strokes)
            if (s.color == ThemeDataExtension::primaryBlue()) out.push_back(s.line);
        return out;
    };
    EXPECT_EQ(band(eh), QRectF(220, 0, 100, 20));
    EXPECT_EQ(edges(eh), (std::vector<QLineF>{QLineF(220, 0, 220, 20), QLineF(320, 0, 320, 20)}));

    AxisPainter v = ruler(Qt::Vertical, 54.04, 1);
    v.selectedLayerBounds = QRectF(200, 50, 100, 40);
    const recording::Records ev = record(v, QSize(20, 400));
    EXPECT_EQ(band(ev), QRectF(0, 50, 20, 40));
    EXPECT_EQ(edges(ev), (std::vector<QLineF>{QLineF(0, 50, 20, 50), QLineF(0, 90, 20, 90)}));

    const recording::Records none = record(ruler(Qt::Horizontal, 54.04, 1), QSize(400, 20));
    EXPECT_TRUE(band(none).isNull());
    EXPECT_TRUE(edges(none).empty());
}

TEST(RulerPaint, ASpacingTheMarksCannotStepByDrawsNoTicksAndNoNumbers) {
    for (double spacing : {0.0, -54.04, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()}) {
        for (Qt::Orientation axis : {Qt::Horizontal, Qt::Vertical}) {
            const QSize size = axis == Qt::Horizontal ? QSize(300, 20) : QSize(20, 300);
            const recording::Records e = record(ruler(axis, spacing, 1), size);
            EXPECT_TRUE(ticks(e, axis).empty()) << spacing;
            // Only the unit's name in the horizontal ruler's corner.
            EXPECT_EQ(e.texts.size(), axis == Qt::Horizontal ? 1u : 0u) << spacing;
        }
    }
}

TEST(RulerPaint, PixelsShowTicksNumbersAndAClippedCorner) {
    AxisPainter p = ruler(Qt::Horizontal, 54.04, 1);
    p.selectedLayerBounds = QRectF(-15, 0, 20, 10);  // its band, 5 to 25, starts in the corner
    QImage image(300, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        p.paint(painter, QSizeF(300, 20));
    }
    const QRgb ink = ThemeDataExtension::primaryColor40().rgb();
    const QRgb paper = QColor(211, 230, 235).rgb();
    auto at = [&](int x, int y) { return image.pixel(x, y); };
    for (int y = 10; y <= 18; ++y) EXPECT_EQ(at(74, y), ink) << "major tick, row " << y;
    EXPECT_EQ(at(74, 9), paper);
    for (int y = 16; y <= 18; ++y) EXPECT_EQ(at(31, y), ink) << "minor tick, row " << y;
    EXPECT_EQ(at(31, 15), paper);
    for (int y = 10; y <= 18; ++y) EXPECT_NE(at(20, y), ink) << "no tick at the first major mark";
    EXPECT_EQ(at(150, 19), ink) << "edge line";
    EXPECT_EQ(at(19, 5), ink) << "corner line";
    EXPECT_EQ(at(2, 5), paper) << "the band stays out of the corner";
    EXPECT_EQ(at(21, 15), ThemeDataExtension::primaryBlue20().rgb()) << "band";
    EXPECT_EQ(at(26, 15), paper) << "band ends at 25";
    int numberInk = 0;
    for (int y = 2; y < 14; ++y)
        for (int x = 76; x < 84; ++x) numberInk += at(x, y) != paper;
    EXPECT_GT(numberInk, 3) << "the number 1 right of its mark";
}

namespace {

// A ruler view and, when given, the numbers it must show, in order along the axis.
struct WholeNumberRow {
    const char* name;
    Qt::Orientation axis;
    double zoom;
    double originInSpacings;  // the board's corner, in major spacings from the ruler's start
    SizeUnit unit;
    int length;
    std::vector<QString> expected;
};

class RulerWholeNumbers : public ::testing::TestWithParam<WholeNumberRow> {};

}  // namespace

// Every number is drawn whole on one line inside the ruler's thickness, numbers never overlap, and
// where two would run together one is left out rather than cut.
TEST_P(RulerWholeNumbers, EveryNumberShowsItsWholeValue) {
    const WholeNumberRow& row = GetParam();
    const auto [spacing, step] = scaleFor(row.zoom);
    const bool across = row.axis == Qt::Horizontal;
    const QSize size = across ? QSize(row.length, 20) : QSize(20, row.length);
    const recording::Records e =
        record(ruler(row.axis, spacing, step, row.originInSpacings * spacing, row.unit), size);
    const double start = across ? 20 : 0;
    std::vector<QString> shown;
    double lastEnd = -1e9;
    for (const recording::Text& t : e.texts) {
        const double from = across ? t.box.left() : t.box.top(), to = across ? t.box.right() : t.box.bottom();
        if (to <= start || from >= row.length) continue;  // off the ruler, or the unit in the corner
        shown.push_back(t.text);
        const double top = across ? t.box.top() : t.box.left(), bottom = across ? t.box.bottom() : t.box.right();
        EXPECT_GE(top, 0) << t.text.toStdString();
        EXPECT_LE(bottom, 20) << t.text.toStdString() << " runs out of the ruler's thickness";
        EXPECT_GT(from, lastEnd) << t.text.toStdString() << " overlaps the number before it";
        lastEnd = to;
    }
    if (!row.expected.empty()) {
        EXPECT_EQ(shown, row.expected);
    }
    // Left-out numbers never come two in a row: each shown one is a whole value, one or two steps
    // (in the unit) after the one before.
    const double unitStep = AxisPainter::label(step, row.unit).toDouble();
    ASSERT_GE(shown.size(), 2u);
    for (size_t i = 1; i < shown.size(); ++i) {
        bool ok = false;
        const double gap = shown[i].toDouble(&ok) - shown[i - 1].toDouble();
        ASSERT_TRUE(ok) << shown[i].toStdString();
        EXPECT_TRUE(std::abs(gap - unitStep) <= 1 || std::abs(gap - 2 * unitStep) <= 1)
            << shown[i - 1].toStdString() << " then " << shown[i].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rulers, RulerWholeNumbers,
    ::testing::Values(
        WholeNumberRow{"Zoom025MillimetresAcross", Qt::Horizontal, 0.25, 0, SizeUnit::mm, 1000,
                       {"0", "102", "203", "305", "406", "508", "610", "711", "813", "914", "1016", "1118", "1219", "1321"}},
        WholeNumberRow{"Zoom025MillimetresDown", Qt::Vertical, 0.25, 0, SizeUnit::mm, 1000,
                       {"0", "102", "203", "305", "406", "508", "610", "711", "813", "914", "1016", "1118", "1219", "1321"}},
        WholeNumberRow{"FarFromTheOriginInPixels", Qt::Horizontal, 1, -30.5, SizeUnit::px, 300,
                       {"3100", "3200", "3300", "3400"}},
        WholeNumberRow{"FarFromTheOriginDown", Qt::Vertical, 0.25, -10.5, SizeUnit::mm, 300,
                       {"1118", "1219", "1321", "1422"}},
        WholeNumberRow{"FourDigitPixelsOnOneLine", Qt::Horizontal, 0.75, 0, SizeUnit::px, 600,
                       {"0", "100", "200", "300", "400", "500", "600", "700", "800", "900", "1000"}},
        // Six characters at 37 px apart cannot all fit: every other one is shown.
        WholeNumberRow{"CrowdedNegativePixels", Qt::Horizontal, 0.26, 60.5, SizeUnit::px, 600, {}},
        WholeNumberRow{"CrowdedNegativePixelsDown", Qt::Vertical, 0.26, 60.5, SizeUnit::px, 600, {}}),
    [](const auto& info) { return std::string(info.param.name); });
