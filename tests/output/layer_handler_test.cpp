// Colour groups of the output board and the device SVG of a task.
#include <QRegularExpression>

#include "core/graphic/layer/text_layer.h"
#include "foundation/utils/number_text.h"
#include "output_page_fixture.h"
#include "support/build_paths.h"

namespace {

using opfx::kBlue;
using opfx::kGreen;
using opfx::kRed;

// The outline is the same in every case, so the fill and the stroke alone decide the colour.
std::shared_ptr<ShapeLayer> styled(std::optional<FillStyle> fill, std::optional<StrokeStyle> stroke) {
    return std::make_shared<ShapeLayer>(fx::rectPath(0, 0, 10, 10), PathStyle{fill, stroke});
}

// Goes through fromRgba because the QColor constructor that takes a QRgb ignores the alpha, and
// the half transparent cases depend on it.
FillStyle fillOf(QRgb argb) { return FillStyle::fromColor(QColor::fromRgba(argb)); }

// The numbers of every d attribute of an SVG text, as (x, y) pairs.
std::vector<QPointF> pointsIn(const QString& svg) {
    std::vector<QPointF> out;
    // The space before d keeps attributes whose names end in d, such as id, from matching.
    static const QRegularExpression d(QStringLiteral(" d=\"([^\"]*)\""));
    static const QRegularExpression number(QStringLiteral("-?[0-9]+(\\.[0-9]+)?(e-?[0-9]+)?"));
    for (auto m = d.globalMatch(svg); m.hasNext();) {
        std::vector<double> v;
        for (auto n = number.globalMatch(m.next().captured(1)); n.hasNext();) v.push_back(n.next().captured(0).toDouble());
        // Numbers are paired in the order they stand, so "M0 0L10 5" gives (0, 0) and (10, 5).
        // This holds for commands made of absolute x y pairs. A command with a single number, such
        // as H or V, would shift the pairs after it. An odd number left at the end is dropped.
        for (size_t i = 0; i + 1 < v.size(); i += 2) out.emplace_back(v[i], v[i + 1]);
    }
    return out;
}

// Control points of curves count like end points, so the box can be larger than the drawn curve.
// An empty list gives a box with a negative width, which fails the width checks.
QRectF boundsOf(const std::vector<QPointF>& pts) {
    double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
    for (const QPointF& p : pts) {
        l = std::min(l, p.x());
        t = std::min(t, p.y());
        r = std::max(r, p.x());
        b = std::max(b, p.y());
    }
    return QRectF(QPointF(l, t), QPointF(r, b));
}

// Gives an empty text when the file cannot be opened, so the comparison with it fails instead of
// the read.
QString readFixture(const QString& name) {
    QFile f(testutil::fixturePath(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

TEST_F(OutputStateTest, groupingKeepsFirstAppearanceAndSkipsWhatIsNotAShape) {
    auto red = opfx::shape(0, 0, 10, kRed);
    auto blue = opfx::shape(20, 0, 10, kBlue);
    auto text = std::make_shared<TextLayer>(fx::rectPath(40, 0, 5, 5), fx::fillStyle(kRed), QByteArray(),
                                            QStringLiteral("Abel"), 12.0, QStringLiteral("a"));
    // Five children, of which three are coloured. The image and the nested group are each skipped
    // with a log line. The nested group is not entered, so its green shape makes no third group.
    auto folder = fx::container({red, blue, text, fx::imageLayer(4, 4),
                                 fx::container<GroupLayer>({opfx::shape(60, 0, 10, kGreen)})});
    const QList<CutTaskPtr> groups = OutputLayerHandler::groupByLayerColor(folder);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(*groups[0]->fillColor, kRed);
    EXPECT_EQ(*groups[1]->fillColor, kBlue);
    EXPECT_FALSE(groups[0]->layerData) << "a group entry has no layer";
    ASSERT_EQ(groups[0]->tasks->size(), 2);
    EXPECT_EQ(groups[0]->tasks->at(0)->layerData, red) << "the board layer itself, not a copy";
    // The red text joins the group that the red shape opened, although a blue shape stands between
    // them.
    EXPECT_EQ(groups[0]->tasks->at(1)->layerData, text);
    EXPECT_EQ(*groups[0]->tasks->at(1)->fillColor, kRed);
    EXPECT_EQ(groups[1]->tasks->size(), 1);
    EXPECT_EQ(groups[0]->status, 0);
    EXPECT_EQ(groups[0]->progress, "0.0");
    EXPECT_EQ(logLines().filter(QStringLiteral("TAG:OutputLayerHandler::  ||: 非路径图层!")).size(), 2);
    EXPECT_TRUE(OutputLayerHandler::groupByLayerColor(nullptr).isEmpty());
}

TEST(OutputColour, takenFromFillThenStrokeThenBlack) {
    struct Row {
        const char* name;
        std::shared_ptr<ShapeLayer> layer;
        QRgb want;
    };
    // Whether a fill exists decides, not whether it can be seen: a fill with alpha 0 still hides
    // the red stroke. Black stands in when there is neither fill nor stroke.
    const Row rows[] = {
        {"fill", styled(fillOf(0xFF112233), std::nullopt), 0xFF112233},
        {"half transparent fill keeps its alpha", styled(fillOf(0x80112233), std::nullopt), 0x80112233},
        {"transparent fill wins over a red stroke", styled(fillOf(0x00112233), StrokeStyle::fromColor(Qt::red, 1)),
         0x00112233},
        {"stroke only", styled(std::nullopt, StrokeStyle::fromColor(QColor::fromRgba(0xFF445566), 1)), 0xFF445566},
        {"neither", styled(std::nullopt, std::nullopt), 0xFF000000},
    };
    for (const Row& r : rows) EXPECT_EQ(OutputLayerHandler::layerColor(*r.layer), r.want) << r.name;

    // The same RGB at two opacities: two groups.
    auto folder = fx::container({styled(fillOf(0xFF102030), std::nullopt), styled(fillOf(0x80102030), std::nullopt)});
    // The key of a group is the whole ARGB value, alpha included.
    EXPECT_EQ(OutputLayerHandler::groupByLayerColor(folder).size(), 2);
}

TEST(OutputDeviceSvg, isAssembledExactlyAroundTheContent) {
    // The matrix turns the y axis over: a point at y comes out at 841.9 - y, so 0 lands at 841.9.
    // The line break and the eight spaces at the end belong to the expected text.
    EXPECT_EQ(OutputLayerHandler::deviceSvg(595.3, 841.9, QStringLiteral("<g></g>")),
              QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 595.3 841.9\"> <g "
                             "transform=\"matrix(1,0,0,-1,0.00,841.9) rotate(0)\"><g></g></g></svg>\n        "));
    const QString exact = OutputLayerHandler::deviceSvg(863.9999999999882, 863.9999999999882, QString());
    EXPECT_TRUE(exact.contains(QStringLiteral("viewBox=\"0 0 863.9999999999882 863.9999999999882\""))) << exact.toStdString();
    EXPECT_TRUE(exact.contains(QStringLiteral("matrix(1,0,0,-1,0.00,863.9999999999882)"))) << exact.toStdString();
    // A whole number keeps one decimal, 864 becoming 864.0, while other values are written with
    // their full digits, as above.
    const QString whole = OutputLayerHandler::deviceSvg(864, 864, QString());
    EXPECT_TRUE(whole.contains(QStringLiteral("viewBox=\"0 0 864.0 864.0\""))) << whole.toStdString();
    EXPECT_TRUE(whole.contains(QStringLiteral(",0.00,864.0)"))) << whole.toStdString();
    EXPECT_EQ(OutputLayerHandler::previewSvg(QStringLiteral("C")), QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\">C</svg>"));
}

TEST_F(OutputPageTest, aQuarterWidthShapeAtTheWorkAreaCornerStartsAtTheOriginAndIsAbout216Wide) {
    boardWith({});
    // The work area stands for 12 inches, or 864 points, so a quarter of it comes to 216.
    const double quarter = workArea().width() / 4;
    auto shape = fx::square(workArea().left(), workArea().top(), quarter);
    auto group = std::make_shared<GroupLayer>();
    group->children.push_back(shape);
    CutTaskListArgs args = kCutTaskArgs();
    // Copied before the call, because the handler has to move and scale its own copy of the shape
    // and not the one on the board.
    const QRectF before = *shape->boundingBox();
    const CutTaskPtr task = OutputLayerHandler::getLayerCutTaskModel(group, args, true);
    ASSERT_TRUE(task);
    EXPECT_EQ(*shape->boundingBox(), before) << "the board layer is never changed";
    const QRectF b = boundsOf(pointsIn(args.svg));
    // The numbers are taken from the path data before the group's matrix applies, so the corner is
    // at 0, 0 without the turned y axis.
    EXPECT_NEAR(b.left(), 0, 0.01);
    EXPECT_NEAR(b.top(), 0, 0.01);
    EXPECT_NEAR(b.width(), 216, 0.05);
    EXPECT_TRUE(args.flipX);
    EXPECT_EQ(task->cutArgs->svg, args.svg);
    EXPECT_TRUE(dynamic_cast<CutTaskListSvgModel*>(task.get()));
    // The length of a UUID in text form without braces: 32 hex digits and 4 hyphens.
    EXPECT_EQ(task->taskId->size(), 36);
    // The preview holds the same content as the device text.
    const QString c = task->showTaskSvgString->mid(40, task->showTaskSvgString->size() - 46);
    EXPECT_TRUE(args.svg.contains(c)) << c.toStdString();
}

TEST_F(OutputPageTest, printThenCutUsesTheA4MaterialAreaAndMakesASeekMarkEntry) {
    boardWith({});
    openOutput();
    hub().updateCutMode(kPrintCutMode());
    // The material area read below belongs to the print sheet, so the mode change has to have
    // reached the board first.
    ASSERT_TRUE(testutil::waitUntil([&] { return board->printMarkLayer != nullptr; }));
    const QRectF area = *board->cutPadWorkLayer->materialAreaBounds();
    auto group = std::make_shared<GroupLayer>();
    group->children.push_back(fx::square(area.left(), area.top(), area.width() / 2));
    CutTaskListArgs args = kCutTaskArgs();
    const CutTaskPtr task = OutputLayerHandler::getLayerCutTaskModel(group, args, false);
    ASSERT_TRUE(task);
    EXPECT_TRUE(dynamic_cast<CutTaskSeekMarkSvgModel*>(task.get()));
    // The call writes the sheet's size into the caller's arguments, which started out as the
    // built-in ones.
    EXPECT_EQ(args.dimensions, (QList<double>{595.3, 841.9}));
    EXPECT_TRUE(args.svg.contains(QStringLiteral("viewBox=\"0 0 595.3 841.9\"")));
    EXPECT_TRUE(args.svg.contains(QStringLiteral("transform=\"matrix(1,0,0,-1,0.00,841.9) rotate(0)\"")));
    // The shape spans half of the sheet, so its width is 595.3 / 2 = 297.65 points.
    EXPECT_NEAR(boundsOf(pointsIn(args.svg)).width(), 595.3 / 2, 0.05);
}

TEST_F(OutputPageTest, aMatWithoutUsableAreaMakesNoTaskAndNeverWritesInfOrNan) {
    auto group = std::make_shared<GroupLayer>();
    group->children.push_back(fx::square(0, 0, 10));
    struct Row {
        const char* name;
        std::optional<QRectF> reference;
    };
    // A reference area of width 0 would make the scale a division by zero. Both rows have to end
    // without a task and before such a number gets into the text.
    const Row rows[] = {{"no area", std::nullopt}, {"zero width", QRectF(10, 10, 0, 40)}};
    for (const Row& r : rows) {
        CutTaskListArgs args = kCutTaskArgs();
        EXPECT_FALSE(OutputLayerHandler::getLayerCutTaskModel(group, args, false, false, r.reference)) << r.name;
        EXPECT_FALSE(args.svg.contains(QStringLiteral("inf")) || args.svg.contains(QStringLiteral("nan"))) << r.name;
    }
    EXPECT_FALSE(logLines().filter(QStringLiteral("no usable work or material area")).isEmpty());
}

TEST_F(OutputPageTest, theDeviceSvgOfTwoShapesMatchesTheGoldenText) {
    boardWith({});
    const QRectF w = workArea();
    const double u = w.width() / 12;  // one inch of the mat
    auto group = std::make_shared<GroupLayer>();
    group->children.push_back(fx::square(w.left() + u, w.top() + u, 2 * u, fx::fillStyle(kRed)));
    auto triangle = std::make_shared<ShapeLayer>(Path(), fx::strokeStyle(kRed, 1));
    // The coordinates are narrowed to float here, and the golden text holds the digits that result
    // from it.
    triangle->path.moveTo(float(w.left() + 6 * u), float(w.top() + 2 * u));
    triangle->path.lineTo(float(w.left() + 9 * u), float(w.top() + 2 * u));
    triangle->path.cubicTo(float(w.left() + 9 * u), float(w.top() + 4 * u), float(w.left() + 7 * u),
                           float(w.top() + 5 * u), float(w.left() + 6 * u), float(w.top() + 5 * u));
    triangle->path.close();
    group->children.push_back(triangle);
    CutTaskListArgs args = kCutTaskArgs();
    const CutTaskPtr task = OutputLayerHandler::getLayerCutTaskModel(group, args, false, false, w);
    ASSERT_TRUE(task);
    // Read before the file may be written again below, so a run that rewrites it still compares
    // with the former text.
    const QString golden = readFixture(QStringLiteral("output/device_svg_two_shapes.svg"));
    if (qEnvironmentVariableIsSet("PENWICK_WRITE_GOLDEN")) {
        QDir().mkpath(build_paths::fixturesDir() + QStringLiteral("/output"));
        QFile out(build_paths::fixturesDir() + QStringLiteral("/output/device_svg_two_shapes.svg"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(args.svg.toUtf8());
    }
    EXPECT_EQ(args.svg, golden);
    // Cuts the content out of the device text by length: rotate(0)"> has 11 characters. The tail
    // has 19: the closing g tag 4, the closing svg tag 6, the line break 1 and the spaces 8.
    EXPECT_EQ(*task->showTaskSvgString,
              OutputLayerHandler::previewSvg(args.svg.mid(args.svg.indexOf(QStringLiteral("rotate(0)\">")) + 11,
                                                           args.svg.size() - args.svg.indexOf(QStringLiteral("rotate(0)\">")) - 11 - 19)));
}
