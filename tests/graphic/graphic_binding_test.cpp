// The binding `Graphic` over the stand-in library loaded from the build tree.
#include <gtest/gtest.h>

#include <QFile>

#include "core/graphic/style/path_style.h"
#include "graphic_plugin_ffi/graphic.h"
#include "flat_nodes.h"
#include "native_graphic.h"
#include "support/build_paths.h"

namespace {

// Points the binding at the built library and keeps what flatNodes hands out, so that a test may
// leave early through a failed ASSERT and its handles are still released.
class GraphicBinding : public ::testing::Test {
protected:
    // Set again before each test because the library path outlives a test, and one test below
    // replaces it.
    void SetUp() override { GraphicBindings::setLibraryPath(build_paths::graphicLibrary()); }

    static QString fixture(const char* name) { return QString::fromUtf8(graphictest::readFixture(name)); }

    // Parses and returns the flat node list; the tree and the nodes are released at the end of the test.
    std::vector<std::shared_ptr<NodeKind>> flatNodes(const QString& svg) {
        // The checks here are EXPECT because an ASSERT cannot be used in a function that returns a
        // value.
        SvgParseResult r = Graphic::parseSvgFromString(svg);
        EXPECT_NE(r.code, -1);
        EXPECT_NE(r.tree, nullptr);
        // Stored before the walk, so that TearDown frees the tree even if the walk throws.
        _trees.push_back(r.tree);
        std::vector<std::shared_ptr<NodeKind>> nodes = Graphic::iterSvgTreeNode(r.tree);
        // The fixture shares ownership of the wrappers, which also keeps the raw pointers from
        // handlesOf valid until TearDown.
        _nodes.insert(_nodes.end(), nodes.begin(), nodes.end());
        return nodes;
    }

    // Picks the nodes of one wrapper class and keeps their order, so an index into the result
    // counts only that class. The pointers are borrowed from the list and must not be deleted.
    template <typename T>
    std::vector<T*> handlesOf(const std::vector<std::shared_ptr<NodeKind>>& nodes) {
        std::vector<T*> out;
        for (const auto& n : nodes)
            if (auto* typed = dynamic_cast<T*>(n.get()))
                out.push_back(typed);
        return out;
    }

    void TearDown() override {
        // Node handles go first and the trees they came from last.
        graphictest::releaseFlatNodes(_nodes);
        for (ResvgRenderTree* t : _trees)
            Graphic::freeTreePtr(t);
    }

    std::vector<ResvgRenderTree*> _trees;
    std::vector<std::shared_ptr<NodeKind>> _nodes;
};

// Gives the six numbers in the order of an SVG matrix(a b c d e f): the two columns of the linear
// part, then the translation from the last column.
std::array<double, 6> affine(const Matrix4& m) {
    return {m.at(0, 0), m.at(1, 0), m.at(0, 1), m.at(1, 1), m.at(0, 3), m.at(1, 3)};
}

}  // namespace

TEST_F(GraphicBinding, MalformedSvgGivesMinusOneAndNoTree) {
    SvgParseResult r = Graphic::parseSvgFromString(QStringLiteral("<svg><g></svg>"));
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.tree, nullptr);
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(r.error);
    EXPECT_FALSE(r.error->isEmpty());
    EXPECT_FALSE(r.overLimit);
    // The slots are reset for the next parse.
    SvgParseResult ok = Graphic::parseSvgFromString(QStringLiteral("<svg/>"));
    // An empty but well-formed document still yields a tree, which the test has to free itself,
    // since it does not go through flatNodes.
    EXPECT_NE(ok.code, -1);
    EXPECT_FALSE(ok.error);
    ASSERT_NE(ok.tree, nullptr);
    Graphic::freeTreePtr(ok.tree);
}

TEST_F(GraphicBinding, ARefusalAtTheNodeLimitIsToldFromAMalformedText) {
    const QString threeRects = QStringLiteral("<svg>") + QStringLiteral("<rect width=\"1\" height=\"1\"/>").repeated(3) +
                               QStringLiteral("</svg>");
    // Three rectangles need a limit of 4, so 3 is refused and 4 below is accepted.
    const SvgParseResult refused = Graphic::parseSvgFromString(threeRects, 3);
    EXPECT_EQ(refused.code, -1);
    // The code is -1 for a malformed text as well; only this flag tells the two apart.
    EXPECT_TRUE(refused.overLimit);
    // Neither the next malformed text nor the same text within its limit is over the limit.
    EXPECT_FALSE(Graphic::parseSvgFromString(QStringLiteral("<svg><g></svg>")).overLimit);
    const SvgParseResult ok = Graphic::parseSvgFromString(threeRects, 4);
    EXPECT_NE(ok.code, -1);
    EXPECT_FALSE(ok.overLimit);
    ASSERT_NE(ok.tree, nullptr);
    Graphic::freeTreePtr(ok.tree);
}

TEST_F(GraphicBinding, TreeWalkReleasesEveryHandleAsTheImporterDoes) {
    SvgParseResult r = Graphic::parseSvgFromString(fixture("groups.svg"));
    ASSERT_NE(r.tree, nullptr);
    int groups = 0, paths = 0, segments = 0;
    // A std::function, because the lambda calls itself by name. Each call takes over its node and
    // releases it at the end, so a caller must not use a child after walking it.
    std::function<void(ResvgRenderNode*)> walk = [&](ResvgRenderNode* node) {
        ResvgNodeKind* kind = Graphic::getNodeKind(node);
        const int k = Graphic::getNodeKindKind(kind);
        // Kind 0 is handled as a group and 1 as a path. Other kinds have nothing to read here, but
        // their handles are still released below.
        if (k == 0) {
            ++groups;
            for (ResvgRenderNode* child : Graphic::iterNodeChildren(node))
                walk(child);
        } else if (k == 1) {
            ++paths;
            ResvgRenderPath* path = Graphic::getPathByNodeKind(kind);
            // The segments are counted at once, because the next path overwrites the shared
            // working path.
            segments += int(Graphic::iterSvgTreeNodePathSegment(path).segments().size());
            Graphic::freePathNodePtr(path);
        }
        // Released only now, after the children or the path obtained through this kind are
        // finished with.
        Graphic::freeNodeKindPtr(kind);
        Graphic::freeRenderNodePtr(node);
    };
    walk(Graphic::getTreeRoot(r.tree));
    // The tree goes last, once no node handle is left.
    Graphic::freeTreePtr(r.tree);
    EXPECT_EQ(groups, 6);
    EXPECT_EQ(paths, 8);
    EXPECT_GT(segments, 30);
}

TEST_F(GraphicBinding, FlatWalkGivesWrapperClassesInDocumentOrder) {
    auto nodes = flatNodes(fixture("text.svg"));
    ASSERT_EQ(nodes.size(), 5u);  // root group, text, group, text, text
    // The list is flat: a group comes before its contents, and nothing but the order shows the
    // nesting.
    EXPECT_TRUE(dynamic_cast<GroupNode*>(nodes[0].get()));
    EXPECT_TRUE(dynamic_cast<TextNode*>(nodes[1].get()));
    EXPECT_TRUE(dynamic_cast<GroupNode*>(nodes[2].get()));
    EXPECT_TRUE(dynamic_cast<TextNode*>(nodes[3].get()));
    EXPECT_TRUE(dynamic_cast<TextNode*>(nodes[4].get()));
}

TEST_F(GraphicBinding, PathSegmentsShareTheWorkingPathAndStylesAndMatricesConvert) {
    auto nodes = flatNodes(fixture("styles.svg"));
    auto paths = handlesOf<PathNode>(nodes);
    ASSERT_EQ(paths.size(), 9u);

    // Held as references on purpose. Copies would have different addresses and would hide that the
    // second call replaces the contents of the first.
    const Path& first = Graphic::iterSvgTreeNodePathSegment(paths[0]->handle);
    const Path& second = Graphic::iterSvgTreeNodePathSegment(paths[2]->handle);
    EXPECT_EQ(&first, &second);  // the same working path, now holding the second path only
    EXPECT_EQ(second.verbs(), (std::vector<PathVerb>{PathVerb::Move, PathVerb::Line}));

    // A nonzero fill comes back even-odd; the stroke has no join.
    PathStyle rect = PathStyle::fromGraphic(Graphic::getPathStyle(paths[0]->handle));
    // The fill's opacity arrives as a byte, 128 of 255, like the colour channels.
    ASSERT_TRUE(rect.fill);
    EXPECT_EQ(rect.fill->fillType, PathFillType::EvenOdd);
    EXPECT_EQ(rect.fill->r, 255);
    EXPECT_EQ(rect.fill->g, 165);
    EXPECT_EQ(rect.fill->a, 128);
    ASSERT_TRUE(rect.stroke);
    EXPECT_DOUBLE_EQ(rect.stroke->width, 3);
    EXPECT_FALSE(rect.stroke->join);
    // Neither fill nor stroke: both absent, not left over from the previous call.
    PathStyle none = PathStyle::fromGraphic(Graphic::getPathStyle(paths[6]->handle));
    EXPECT_FALSE(none.fill);
    EXPECT_FALSE(none.stroke);

    const Matrix4 scaled = Graphic::getPathProperties(paths[8]->handle);
    // A uniform scale of 4 without translation, which the mapped point confirms: (1, 1) goes to
    // (4, 4).
    EXPECT_EQ(affine(scaled), (std::array<double, 6>{4, 0, 0, 4, 0, 0}));
    double x, y;
    scaled.mapPoint(1, 1, &x, &y);
    EXPECT_DOUBLE_EQ(x, 4);
    EXPECT_DOUBLE_EQ(y, 4);
}

TEST_F(GraphicBinding, PathMatrixMapsLikeTheDocument) {
    auto nodes = flatNodes(fixture("transforms.svg"));
    auto paths = handlesOf<PathNode>(nodes);
    ASSERT_EQ(paths.size(), 2u);
    // Pixels per millimetre at 96 to the inch, about 3.78.
    const double k = 96 / 25.4;
    const auto m = affine(Graphic::getPathProperties(paths[1]->handle));
    // A shear in x plus a shift, all scaled by k: the point (1, 1) maps to x = k + k + 5k = 7k and
    // y = k + 6k = 7k.
    const std::array<double, 6> want{k, 0, k, k, 5 * k, 6 * k};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(m[i], want[i], 1e-9);
}

TEST_F(GraphicBinding, ImagePropertiesGiveBytesOnlyWhenEmbedded) {
    auto nodes = flatNodes(fixture("images.svg"));
    auto images = handlesOf<ImageNode>(nodes);
    ASSERT_EQ(images.size(), 4u);
    ImageProperties png = Graphic::getImageProperties(images[0]->handle);
    ASSERT_TRUE(png.bytes);
    // The escape ends at the P, which is not a hex digit, so this is the byte 0x89 followed by the
    // letters PNG.
    EXPECT_TRUE(png.bytes->startsWith("\x89PNG"));
    // The matrix scales the image by 10 and places its corner at (10, 20).
    EXPECT_EQ(affine(png.matrix), (std::array<double, 6>{10, 0, 0, 10, 10, 20}));
    // The fourth image has no embedded data, so the optional is empty rather than holding an empty
    // array.
    ImageProperties remote = Graphic::getImageProperties(images[3]->handle);
    EXPECT_FALSE(remote.bytes);
}

TEST_F(GraphicBinding, TextPropertiesUseDefaultsAndAlwaysABlackFill) {
    auto nodes = flatNodes(
        QStringLiteral("<svg><g transform=\"scale(2)\"><text x=\"3\" y=\"4\" font-size=\"20\" fill=\"red\" "
                       "stroke=\"blue\" font-family=\"Serif\">Hi</text></g></svg>"));
    auto texts = handlesOf<TextNode>(nodes);
    ASSERT_EQ(texts.size(), 1u);
    TextProperties t = Graphic::getTextProperties(texts[0]->handle);
    EXPECT_EQ(t.text, QStringLiteral("Hi"));
    EXPECT_EQ(t.fontName, QStringLiteral("Serif"));
    EXPECT_DOUBLE_EQ(t.fontSize, 20);
    EXPECT_DOUBLE_EQ(t.extra, 200);  // the library reports 0: the default stays
    // The position already includes the group's scale, 3 * 2 and 4 * 2, while the font size stays
    // 20 and the matrix still holds the scale. Applying the matrix to x and y would scale them
    // twice.
    EXPECT_DOUBLE_EQ(t.x, 6);
    EXPECT_DOUBLE_EQ(t.y, 8);
    EXPECT_EQ(affine(t.matrix), (std::array<double, 6>{2, 0, 0, 2, 0, 0}));
    ASSERT_TRUE(t.pathStyle.fill);
    // The document asks for red, yet the fill comes back opaque black; the blue stroke below is
    // kept.
    EXPECT_EQ(t.pathStyle.fill->r, 0);
    EXPECT_EQ(t.pathStyle.fill->a, 255);
    EXPECT_EQ(t.pathStyle.fill->fillType, PathFillType::EvenOdd);
    ASSERT_TRUE(t.pathStyle.stroke);
    EXPECT_EQ(t.pathStyle.stroke->b, 255);
    EXPECT_DOUBLE_EQ(t.pathStyle.stroke->width, 2);  // width 1 under scale 2
}

TEST_F(GraphicBinding, ParseFontPathGivesAFreshPathAndPassesArgumentsInTheLibraryOrder) {
    const QByteArray font = graphictest::defaultFont();
    Path first = Graphic::parseFontPath(font, QStringLiteral("a b"), 64, 0, 0, 1, TextLayoutAlign::Left);
    // Copied before the second call, so that a result shared between calls would show up as a
    // difference.
    const Path firstCopy = first;
    Path wide = Graphic::parseFontPath(font, QStringLiteral("a b"), 64, 0, 10, 1, TextLayoutAlign::Left);
    EXPECT_EQ(first, firstCopy);  // the second call does not touch the first result
    EXPECT_FALSE(first.isEmpty());
    // Letter spacing of 10 applies after the a and after the blank, which makes 20; the b is last
    // and adds nothing to the width.
    EXPECT_NEAR(wide.tightBounds().width() - first.tightBounds().width(), 20, 1e-3);  // a gap on each side of the blank
    // The space at blanks comes before the letter spacing: one gap, after the blank.
    Path blank = Graphic::parseFontPath(font, QStringLiteral("a b"), 64, 10, 0, 1, TextLayoutAlign::Left);
    EXPECT_NEAR(blank.tightBounds().width() - first.tightBounds().width(), 10, 1e-3);
    // The working path of the tree walk is not disturbed.
    EXPECT_EQ(Graphic::iterSvgTreeNodePathSegment(nullptr).verbs().size(), 0u);

    // The baseline lies at y = 0 and y grows downwards, so the letter's top is negative and its
    // bottom close to 0.
    const Path h = Graphic::parseFontPath(font, QStringLiteral("H"), 64, 0, 0, 0, TextLayoutAlign::Left);
    const QRectF b = h.tightBounds();
    EXPECT_LT(b.top(), -30);
    EXPECT_NEAR(b.bottom(), 0, 2);
    // Quadratic glyph outlines come through as quads.
    const auto& verbs = h.verbs();
    // Either kind of curve will do, as the kind depends on the font's outlines.
    EXPECT_TRUE(std::count(verbs.begin(), verbs.end(), PathVerb::Quad) > 0 ||
                std::count(verbs.begin(), verbs.end(), PathVerb::Cubic) > 0);

    // The lines differ in width, so centring shifts the narrow i and the two paths cannot be
    // equal.
    const Path centred = Graphic::parseFontPath(font, QStringLiteral("WWW\ni"), 64, 0, 0, 1, TextLayoutAlign::Center);
    const Path left = Graphic::parseFontPath(font, QStringLiteral("WWW\ni"), 64, 0, 0, 1, TextLayoutAlign::Left);
    EXPECT_GT(centred.tightBounds().height(), 64);
    EXPECT_NE(centred, left);
}

TEST_F(GraphicBinding, AMissingLibraryOrFunctionFailsAtFirstUse) {
    // Setting a bad path does not fail by itself; the exception comes from the first call that
    // needs the library.
    GraphicBindings::setLibraryPath(QStringLiteral("/nonexistent/libgraphic.so"));
    EXPECT_THROW(Graphic::parseSvgFromString(QStringLiteral("<svg/>")), GraphicLibraryError);
    // A library without these functions.
    GraphicBindings::setLibraryPath(QStringLiteral("libharfbuzz.so.0"));
    // This file can be loaded but lacks the functions, and the failed lookup raises the same
    // exception type as a failed load.
    EXPECT_THROW(Graphic::parseSvgFromString(QStringLiteral("<svg/>")), GraphicLibraryError);
    // Put back inside the test, because TearDown asks for the bindings even when there are no
    // nodes to release. The parse after it shows that the earlier failures do not stick.
    GraphicBindings::setLibraryPath(build_paths::graphicLibrary());
    SvgParseResult r = Graphic::parseSvgFromString(QStringLiteral("<svg/>"));
    EXPECT_EQ(r.code, 0);
    Graphic::freeTreePtr(r.tree);
}

// Needs no library, so it is a plain TEST outside the fixture.
TEST(PathStyleCopy, FillCopiesAreEvenOddAndAbsentPartsStayAbsent) {
    PathStyle style;
    style.fill = FillStyle{};
    style.fill->r = 15;
    style.fill->fillType = PathFillType::NonZero;
    PathStyle copy = style.copyWith();
    ASSERT_TRUE(copy.fill);
    EXPECT_EQ(copy.fill->r, 15);
    EXPECT_EQ(copy.fill->fillType, PathFillType::EvenOdd);
    EXPECT_FALSE(copy.stroke);
}
