// SVG text into layers through the stand-in library: tree and flat imports, styles, transforms,
// images, texts, failures, and every SVG asset the layer model reads.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

#include "core/graphic/common/nv_shape.h"
#include "core/graphic/layer/design_svg.h"
#include "core/graphic/layer/image_layer.h"
#include "import_fixtures.h"

using namespace importtest;

namespace {

// Each test builds SVG text from a literal, a written design or an asset, passes it to tree or
// flat, and inspects the returned response. The checks run from the outside in: the response code
// or root first, then the class names of the children, and then boxes, styles and ancestor ids.
// That order matters, because the casts and dereferences further down rely on the class checks
// above them. The fixture holds no state, so no test depends on another having run.
class SvgParseTest : public ::testing::Test {
protected:
};

// The body is pasted in unescaped, so it must be well-formed markup. The root declares no xlink
// prefix, so a body using xlink:href needs its own root element, as the image test builds.
QString svgDoc(const QString& body) {
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"200\">") + body +
           QStringLiteral("</svg>");
}

std::shared_ptr<ShapeLayer> square(double l, double t, double side, PathStyle style) {
    Path p;
    p.addRect(QRectF(l, t, side, side));
    return std::make_shared<ShapeLayer>(p, style);
}

// The colour is 0xAARRGGBB, and fromRgba keeps its alpha where the plain QColor constructor would
// drop it. So 0x8000FF00 stays a half-transparent green. The empty second member means no stroke
// at all.
PathStyle fill(QRgb argb) { return PathStyle{FillStyle::fromColor(QColor::fromRgba(argb)), std::nullopt}; }
PathStyle stroke(QRgb argb, double w) { return PathStyle{std::nullopt, StrokeStyle::fromColor(QColor::fromRgba(argb), w)}; }

// PNG is lossless, so a test can compare a decoded pixel exactly with the colour given here. The
// buffer has to be open for writing before save, and it writes straight into bytes.
QByteArray png(int w, int h, QRgb argb) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(QColor::fromRgba(argb));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Same classes in the same order at every level; shapes with the same box and style; images with
// the same box and pixels.
void expectSameTree(const LayerData& written, const LayerData& read, const QString& where = "root") {
    // The path of child indexes, such as root/1/2, is added to failures raised inside this call,
    // which tells the recursion levels apart.
    SCOPED_TRACE(where.toStdString());
    // Equal sizes are what make indexing read.children by i safe below. A fatal failure returns
    // from this call only, so after a mismatch in a nested group the caller still goes on to the
    // next sibling.
    ASSERT_EQ(written.children.size(), read.children.size());
    for (std::size_t i = 0; i < written.children.size(); ++i) {
        const LayerData& w = *written.children[i];
        const LayerData& r = *read.children[i];
        const QString here = where + "/" + QString::number(i);
        if (auto* ws = dynamic_cast<const ShapeLayer*>(&w)) {
            auto* rs = dynamic_cast<const ShapeLayer*>(&r);
            // The cast alone would also accept a subclass, so typeid insists that a plain
            // ShapeLayer was read back.
            ASSERT_TRUE(rs && typeid(*rs) == typeid(ShapeLayer)) << here.toStdString();
            EXPECT_TRUE(near(*ws->boundingBox(), *rs->boundingBox(), 0.001)) << here.toStdString();
            EXPECT_EQ(ws->pathStyle.fill, rs->pathStyle.fill) << here.toStdString();
            EXPECT_EQ(ws->pathStyle.stroke.has_value(), rs->pathStyle.stroke.has_value()) << here.toStdString();
            // The check above does not stop the test when only one side has a stroke, so this
            // guard keeps an empty optional from being dereferenced.
            if (ws->pathStyle.stroke && rs->pathStyle.stroke) {
                EXPECT_EQ(ws->pathStyle.stroke->toUiColor(), rs->pathStyle.stroke->toUiColor());
                EXPECT_DOUBLE_EQ(ws->pathStyle.stroke->width, rs->pathStyle.stroke->width);
            }
        } else if (w.isImageLayer()) {
            ASSERT_TRUE(r.isImageLayer()) << here.toStdString();
            EXPECT_TRUE(near(*w.boundingBox(), *r.boundingBox(), 0.001)) << here.toStdString();
            // One pixel is enough for the single-colour images that png makes; an image with a
            // pattern would need more.
            EXPECT_EQ(static_cast<const ImageLayer&>(w).image.pixel(0, 0),
                      static_cast<const ImageLayer&>(r).image.pixel(0, 0));
        } else {
            // Whatever is neither a shape nor an image must be exactly a GroupLayer on both sides.
            // An empty group passes the recursion because both child counts are 0.
            ASSERT_EQ(typeid(w), typeid(GroupLayer)) << here.toStdString();
            ASSERT_EQ(typeid(r), typeid(GroupLayer)) << here.toStdString();
            expectSameTree(w, r, here);
        }
        // Each level compares with its own parent's ancestor id. Once the root is known to carry
        // its own id, which the caller checks, a pass at all levels means the whole tree carries
        // the root's id.
        EXPECT_EQ(r.ancestorId, read.ancestorId) << here.toStdString();
    }
}

}  // namespace

TEST_F(SvgParseTest, WrittenDesignImportsBackToTheSameTree) {
    auto root = std::make_shared<FolderLayer>();
    root->addChild(square(10, 10, 40, fill(0xFFFF0000)));
    auto group = std::make_shared<GroupLayer>();
    group->addChild(square(100, 20, 30, fill(0x8000FF00)));
    auto stroked = square(5, 120, 50, stroke(0xFF0000FF, 3));
    // The point is the centre of the square: 5 + 50 / 2 = 30 and 120 + 50 / 2 = 145.
    stroked->transform(LayerMixin::effectiveTransform(Matrix4::rotationZ(0.5), QPointF(30, 145)));
    group->addChild(stroked);
    auto inner = std::make_shared<GroupLayer>();
    Path curve;
    curve.moveTo(200, 200);
    curve.cubicTo(250, 150, 300, 250, 350, 200);
    curve.close();
    inner->addChild(std::make_shared<ShapeLayer>(curve, fill(0xFF123456)));
    group->addChild(inner);
    root->addChild(group);
    auto image = std::make_shared<ImageLayer>(QImage::fromData(png(16, 8, 0xFF00FFFF)), png(16, 8, 0xFF00FFFF));
    // The factors, the offsets and the sides of the image all differ between the axes, so a mix-up
    // of x and y on the way out or back would change the box.
    image->transform(Matrix4::scaling(2, 3));
    image->transform(Matrix4::translation(400, 500));
    root->addChild(image);
    root->addChild(std::make_shared<GroupLayer>());  // an empty group survives too

    const SvgParseResponse r = tree(DesignSvg::designDocument(*root));
    ASSERT_NE(r.code, -1);
    ASSERT_TRUE(r.root);
    // The root is its own ancestor, which is the starting point for the id comparison in
    // expectSameTree.
    EXPECT_EQ(r.root->ancestorId, r.root->id);
    EXPECT_EQ(kinds(*r.root), "ShapeLayer,GroupLayer,ImageLayer,GroupLayer");
    expectSameTree(*root, *r.root);
    // Writing the import again gives the same document.
    EXPECT_EQ(DesignSvg::designDocument(*r.root), DesignSvg::designDocument(*root));
}

TEST_F(SvgParseTest, TreeLiftsOnlyTheRootGroupAndFlatImportListsNodesInOrder) {
    const QString svg = svgDoc(
        "<g><path d=\"M0 0 L10 0 L10 10 Z\"/><path d=\"M20 0 L30 0 L30 10 Z\"/><path d=\"M40 0 L50 0 L50 10 Z\"/></g>");
    const SvgParseResponse t = tree(svg);
    ASSERT_TRUE(t.root);
    EXPECT_EQ(kinds(*t.root), "GroupLayer");
    EXPECT_EQ(kinds(*t.root->children[0]), "ShapeLayer,ShapeLayer,ShapeLayer");
    // A shape inside a group refers to the root as its ancestor, not to the group that holds it.
    EXPECT_EQ(t.root->children[0]->children[2]->ancestorId, t.root->id);

    // With true, the group shows up as a childless GroupLayer just ahead of its three shapes,
    // which become its siblings. With false it leaves no trace.
    const SvgParseResponse withGroups = flat(svg, true);
    ASSERT_TRUE(withGroups.root);
    EXPECT_EQ(kinds(*withGroups.root), "GroupLayer,ShapeLayer,ShapeLayer,ShapeLayer");
    EXPECT_TRUE(withGroups.root->children[0]->children.empty());
    const SvgParseResponse noGroups = flat(svg, false);
    ASSERT_TRUE(noGroups.root);
    EXPECT_EQ(kinds(*noGroups.root), "ShapeLayer,ShapeLayer,ShapeLayer");
    for (const LayerPtr& c : noGroups.root->children) EXPECT_EQ(c->ancestorId, noGroups.root->ancestorId);
    // The same shapes in the same order either way.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(*noGroups.root->children[i]->boundingBox(), *t.root->children[0]->children[i]->boundingBox());
}

TEST_F(SvgParseTest, NestedGroupsKeepTheirPlaceInBothWalks) {
    // The left edges 0, 2, 4 and 6 identify the rects, the first one being at 0 because it has no
    // x. The trailing empty group checks that a group without content is not lost.
    const QString svg = svgDoc(
        "<rect width=\"1\" height=\"1\"/>"
        "<g><rect x=\"2\" width=\"1\" height=\"1\"/><g><rect x=\"4\" width=\"1\" height=\"1\"/></g><g/></g>"
        "<rect x=\"6\" width=\"1\" height=\"1\"/>");
    const SvgParseResponse t = tree(svg);
    ASSERT_TRUE(t.root);
    EXPECT_EQ(kinds(*t.root), "ShapeLayer,GroupLayer,ShapeLayer");
    EXPECT_EQ(kinds(*t.root->children[1]), "ShapeLayer,GroupLayer,GroupLayer");
    EXPECT_EQ(kinds(*t.root->children[1]->children[1]), "ShapeLayer");
    EXPECT_EQ(t.root->children[1]->children[1]->children[0]->ancestorId, t.root->id);
    // Document order, one level deep; an empty group marks each group but the outermost.
    EXPECT_EQ(kinds(*flat(svg, true).root), "ShapeLayer,GroupLayer,ShapeLayer,GroupLayer,ShapeLayer,GroupLayer,ShapeLayer");
    const SvgParseResponse f = flat(svg, false);
    EXPECT_EQ(kinds(*f.root), "ShapeLayer,ShapeLayer,ShapeLayer,ShapeLayer");
    std::vector<double> lefts;
    for (const LayerPtr& c : f.root->children) lefts.push_back(c->boundingBox()->left());
    // Exact comparison works here because these small whole numbers have exact double values.
    EXPECT_EQ(lefts, (std::vector<double>{0, 2, 4, 6}));
}

TEST_F(SvgParseTest, StylesAndTransformsBecomeDesignGeometry) {
    const QString svg = svgDoc(
        "<g transform=\"translate(10 20)\">"
        "<rect x=\"0\" y=\"0\" width=\"10\" height=\"5\" fill=\"#ff0000\" fill-rule=\"nonzero\" transform=\"scale(2)\"/>"
        "<circle cx=\"50\" cy=\"50\" r=\"10\" fill=\"none\" stroke=\"#00ff00\" stroke-width=\"4\" stroke-opacity=\"0.5\"/>"
        "</g>");
    // Both imports must give the same geometry, so the group's translation has to reach the shapes
    // even when flat import drops the group.
    for (const SvgParseResponse& r : {tree(svg), flat(svg, false)}) {
        ASSERT_TRUE(r.root);
        LayerList shapes;
        // In the tree the shapes are found one level down, inside the group. In the flat result
        // the children are the shapes themselves and have no children, so either way two shapes
        // are collected in document order.
        for (const LayerPtr& c : r.root->children) {
            if (isExactly<ShapeLayer>(c)) shapes.push_back(c);
            for (const LayerPtr& cc : c->children) shapes.push_back(cc);
        }
        ASSERT_EQ(shapes.size(), 2u);
        auto* rect = static_cast<ShapeLayer*>(shapes[0].get());
        // The rect's own scale applies first, making 10 by 5 into 20 by 10, and then the group
        // moves it to (10, 20).
        EXPECT_TRUE(near(*rect->boundingBox(), QRectF(10, 20, 20, 10)));
        ASSERT_TRUE(rect->pathStyle.fill);
        EXPECT_EQ(rect->pathStyle.fill->fillType, PathFillType::EvenOdd);  // nonzero imports as even-odd
        EXPECT_EQ(rect->pathStyle.fill->toUiColor(), QColor(255, 0, 0));
        EXPECT_FALSE(rect->pathStyle.stroke);
        EXPECT_DOUBLE_EQ(*rect->width, 20);  // properties follow the transform
        auto* circle = static_cast<ShapeLayer*>(shapes[1].get());
        // The circle spans 40 to 60 on both axes, and the group's shift of (10, 20) puts its
        // corner at (50, 60). The box leaves out the stroke, which would add 2 on each side. The
        // wider tolerance allows for a circle built from curves.
        EXPECT_TRUE(near(*circle->boundingBox(), QRectF(50, 60, 20, 20), 0.05));
        EXPECT_FALSE(circle->pathStyle.fill);
        ASSERT_TRUE(circle->pathStyle.stroke);
        // The opacity becomes the colour's alpha: 0.5 * 255 = 127.5, rounded to 128.
        EXPECT_EQ(circle->pathStyle.stroke->toUiColor(), QColor(0, 255, 0, 128));
        EXPECT_DOUBLE_EQ(circle->pathStyle.stroke->width, 4);
    }
}

TEST_F(SvgParseTest, ImagesNeedDeliveredBytesThatDecode) {
    const QString good = QStringLiteral("<image x=\"0\" y=\"0\" width=\"4\" height=\"4\" xlink:href=\"data:image/png;base64,") +
                         QString::fromLatin1(png(4, 4, 0xFFFF00FF).toBase64()) + "\" transform=\"translate(7 9)\"/>";
    const QString external = QStringLiteral("<image width=\"4\" height=\"4\" xlink:href=\"picture.png\"/>");
    const QString doc = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">") +
                        good + external + "</svg>";
    const SvgParseResponse r = tree(doc);
    ASSERT_TRUE(r.root);
    ASSERT_EQ(kinds(*r.root), "ImageLayer");  // the file reference delivers no bytes: no layer
    auto* image = static_cast<ImageLayer*>(r.root->children[0].get());
    EXPECT_EQ(image->image.pixel(1, 1), 0xFFFF00FFu);
    EXPECT_TRUE(near(*image->boundingBox(), QRectF(7, 9, 4, 4)));
    EXPECT_EQ(kinds(*flat(doc).root), "ImageLayer");

    // Bytes that are no image make the whole import fail with the codec's error.
    const QString broken = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
                                          "<rect width=\"5\" height=\"5\"/>"
                                          "<image width=\"4\" height=\"4\" xlink:href=\"data:image/png;base64,AAAABBBBCCCC\"/></svg>");
    // An undecodable image throws, while unparsable SVG returns code -1, so a caller has to deal
    // with both. The valid rect ahead of the image shows that no partial result is handed back.
    EXPECT_THROW(tree(broken), ImageDecodeError);
    EXPECT_THROW(flat(broken), ImageDecodeError);
    // The library is left in a usable state.
    EXPECT_EQ(kinds(*tree(svgDoc("<rect width=\"5\" height=\"5\"/>")).root), "ShapeLayer");
}

TEST_F(SvgParseTest, UnparsableSvgGivesMinusOneAndLeavesTheCallerAlone) {
    auto board = std::make_shared<FolderLayer>();
    board->addChild(square(0, 0, 10, fill(0xFF000000)));
    // The written document serves as a snapshot of the board, so any added layer would show up as
    // a text difference at the end.
    const QString before = DesignSvg::designDocument(*board);
    // 8 KB whose <use> copies reach 340 hidden elements 100,000 times: refused by the library's
    // work limit like any unreadable file.
    QString copies = QStringLiteral("<svg><defs><g id=\"l0\">") + QStringLiteral("<rect display=\"none\"/>").repeated(340) +
                     QStringLiteral("</g>");
    // Each level refers ten times to the one below, so l5 reaches l0 10^5 = 100,000 times, and
    // with 340 rects in l0 that makes 34 million elements. The loop starts at 1 because l0 is
    // already defined above.
    for (int i = 1; i <= 5; ++i)
        copies += QStringLiteral("<g id=\"l%1\">").arg(i) + QStringLiteral("<use href=\"#l%1\"/>").arg(i - 1).repeated(10) +
                  QStringLiteral("</g>");
    // Content of defs is not drawn by itself; this one reference outside it is what sets off the
    // expansion.
    copies += QStringLiteral("</defs><use href=\"#l5\"/></svg>");
    // The four inputs are a mismatched tag, plain text, a null string and the multiplying copies.
    // All must fail in the same way through both walks.
    for (const QString& bad : {QString("<svg><g></svg>"), QString("not svg at all"), QString(), copies}) {
        SCOPED_TRACE(bad.toStdString());
        for (const SvgParseResponse& r : {tree(bad), flat(bad), flat(bad, false)}) {
            EXPECT_EQ(r.code, -1);
            EXPECT_FALSE(r.root);
            // What a caller does with it: nothing is added.
            if (r.code != -1 && r.root)
                for (const LayerPtr& c : r.root->children) board->addChild(c);
        }
    }
    EXPECT_EQ(DesignSvg::designDocument(*board), before);
}

TEST_F(SvgParseTest, EveryShapeAssetImportsAsOneFilledShape) {
    for (NVShape shape : {NVShape::hexagon, NVShape::rect, NVShape::circle, NVShape::star, NVShape::heart, NVShape::arch,
                          NVShape::banner1, NVShape::banner2, NVShape::diamond, NVShape::oval, NVShape::triangle,
                          NVShape::rectangle, NVShape::semicircle}) {
        const QString file = *ShapeExt::file(shape);
        SCOPED_TRACE(file.toStdString());
        const SvgParseResponse r = tree(asset(file));
        ASSERT_NE(r.code, -1);
        ASSERT_TRUE(r.root);
        ASSERT_EQ(kinds(*r.root), "ShapeLayer");
        auto* s = static_cast<ShapeLayer*>(r.root->children[0].get());
        ASSERT_TRUE(s->pathStyle.fill);
        EXPECT_EQ(s->pathStyle.fill->a, 255);
        const QRectF b = *s->boundingBox();
        // The assets share a frame that starts at the origin and is 100 wide, within half a unit.
        // Heights differ from shape to shape, so only a lower bound is checked.
        EXPECT_NEAR(b.left(), 0, 0.5);
        EXPECT_NEAR(b.top(), 0, 0.5);
        EXPECT_NEAR(b.width(), 100, 0.5);
        EXPECT_GT(b.height(), 40);
        EXPECT_TRUE(s->path.isLastContourClosed());
    }
    // A line has no asset file, which is why it is absent from the list above, where the result of
    // file is dereferenced unchecked.
    EXPECT_FALSE(ShapeExt::file(NVShape::line));
}

TEST_F(SvgParseTest, MarkAssetsHoldTheFourPrintedMarks) {
    // The page the print document shows: eight bars in two groups (left marks, right marks).
    const SvgParseResponse marks = tree(asset("assets/svg/patrol_print.svg"));
    ASSERT_TRUE(marks.root);
    EXPECT_EQ(kinds(*marks.root), "GroupLayer,GroupLayer");
    // The far edges come from the outermost bars: 561 + 2 = 563 on the right and 709.5 + 2 = 711.5
    // at the bottom.
    const QRectF expected = LayerMixin::rectFromLTRB(31.2, 31.2, 563, 711.5);
    EXPECT_TRUE(near(*marks.root->boundingBox(), expected, 0.001));
    // Entries are x, y, width and height, in document order, with the four left bars first. Two
    // bars, 113.4 long and 2 thick, form one corner mark; the lower left one ends at 598.1 + 113.4
    // = 711.5, level with its horizontal bar.
    const std::vector<QRectF> bars = {{31.2, 31.2, 2, 113.4},    {31.2, 31.2, 113.4, 2},  {31.2, 709.5, 113.4, 2},
                                      {31.2, 598.1, 2, 113.4},   {561, 598.1, 2, 113.4},  {449.6, 709.5, 113.4, 2},
                                      {449.6, 31.2, 113.4, 2},   {561, 31.2, 2, 113.4}};
    // The index runs on across both groups, so the order of the bars counts as well as their
    // boxes. The check inside the loop catches surplus bars before indexing, and the one after it
    // catches missing bars.
    std::size_t i = 0;
    for (const LayerPtr& g : marks.root->children)
        for (const LayerPtr& bar : g->children) {
            ASSERT_LT(i, bars.size());
            EXPECT_TRUE(near(*bar->boundingBox(), bars[i], 0.001)) << i;
            auto* s = static_cast<ShapeLayer*>(bar.get());
            ASSERT_TRUE(s->pathStyle.fill);  // SVG default: solid black
            EXPECT_EQ(s->pathStyle.fill->toUiColor(), QColor(Qt::black));
            ++i;
        }
    EXPECT_EQ(i, bars.size());

    // The preview keeps all marks in its first child, the part the preview scales by the zoom.
    const SvgParseResponse pre = tree(asset("assets/svg/pre_patrol_print.svg"));
    ASSERT_TRUE(pre.root);
    EXPECT_EQ(kinds(*pre.root), "GroupLayer");
    // Here the eight bars are direct children of a single group instead of being split over two,
    // yet they cover the same area as on the printed page.
    EXPECT_EQ(pre.root->children[0]->children.size(), 8u);
    EXPECT_TRUE(near(*pre.root->children[0]->boundingBox(), expected, 0.001));
}
