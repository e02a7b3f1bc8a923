// The stand-in SVG library through its C interface: tree shape, segments, transforms, styles,
// images and texts of the fixtures.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "native_graphic.h"

using namespace graphictest;

namespace {

std::vector<int> kinds(const TNode& n) {
  std::vector<int> out;
  for (const TNode& c : n.children) out.push_back(c.kind);
  return out;
}

std::vector<const TNode*> ofKind(const TNode& root, int kind) {
  std::vector<const TNode*> all, out;
  root.flatten(all);
  for (const TNode* n : all)
    if (n->kind == kind) out.push_back(n);
  return out;
}

std::string verbs(const TNode& n) {
  std::string v;
  for (const Seg& s : n.segs) v.push_back(s.verb);
  return v;
}

void expectTransform(const TNode& n, std::array<double, 6> want) {
  EXPECT_EQ(n.transformCalls, 1);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(n.transform[i], want[i], 1e-9) << "entry " << i;
}

void expectPoint(const Seg& s, size_t at, double x, double y) {
  ASSERT_GE(s.pts.size(), at + 2);
  EXPECT_NEAR(s.pts[at], x, 1e-9);
  EXPECT_NEAR(s.pts[at + 1], y, 1e-9);
}

}  // namespace

TEST(GraphicNative, GroupsKeepEmptyGroupsAndSkipNonRenderedContent) {
  Parsed p = parseSvg(readFixture("groups.svg"));
  ASSERT_EQ(p.code, 0);
  ASSERT_TRUE(p.root);
  EXPECT_FALSE(p.error);
  const TNode& root = *p.root;
  EXPECT_EQ(root.kind, 0);
  // outer g, polygon, polyline, ellipse, a, switch; defs, clip paths, masks, markers, patterns,
  // a bare symbol and display:none are not rendered.
  EXPECT_EQ(kinds(root), (std::vector<int>{0, 1, 1, 1, 0, 0}));
  const TNode& outer = root.children[0];
  EXPECT_EQ(kinds(outer), (std::vector<int>{1, 0, 0}));
  EXPECT_TRUE(outer.children[1].children.empty());
  EXPECT_EQ(kinds(outer.children[2]), (std::vector<int>{1, 1}));
  // The flat walk reports the same nodes in document order, the root group first.
  EXPECT_EQ(p.flatKinds, (std::vector<int>{0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1}));

  const TNode& rect = outer.children[0];
  EXPECT_EQ(verbs(rect), "MLLLZ");
  expectPoint(rect.segs[0], 0, 1, 2);
  expectPoint(rect.segs[2], 0, 11, 22);
  const TNode& circle = outer.children[2].children[0];
  EXPECT_EQ(verbs(circle), "MCCCCZ");
  expectPoint(circle.segs[0], 0, 10, 5);
  expectPoint(circle.segs[2], 4, 0, 5);
  const TNode& line = outer.children[2].children[1];
  EXPECT_EQ(verbs(line), "ML");
  expectPoint(line.segs[1], 0, 3, 4);
  EXPECT_EQ(verbs(root.children[1]), "MLLZ");  // polygon closes
  EXPECT_EQ(verbs(root.children[2]), "MLL");   // polyline does not
  EXPECT_EQ(verbs(root.children[3]), "MCCCCZ");
  expectPoint(root.children[3].segs[0], 0, 14, 20);
  // switch renders its first child only
  ASSERT_EQ(root.children[5].children.size(), 1u);
  expectPoint(root.children[5].children[0].segs[1], 0, 3, 0);
}

TEST(GraphicNative, UseSymbolAndNestedSvgBecomeGroupsWithTheirPlacement) {
  Parsed p = parseSvg(readFixture("use.svg"));
  ASSERT_EQ(p.code, 0);
  const TNode& root = *p.root;
  EXPECT_EQ(kinds(root), (std::vector<int>{0, 0, 0, 0, 0}));
  const TNode& box = root.children[0].children.at(0);
  EXPECT_EQ(box.kind, 1);
  expectTransform(box, {1, 0, 0, 1, 20, 30});
  ASSERT_TRUE(box.fill);
  EXPECT_EQ(box.fill->r, 255);
  // use -> symbol group -> circle, scaled from the symbol's 10x10 view box to 20x20
  const TNode& symbol = root.children[1].children.at(0);
  EXPECT_EQ(symbol.kind, 0);
  const TNode& circle = symbol.children.at(0);
  expectTransform(circle, {2, 0, 0, 2, 100, 0});
  ASSERT_TRUE(circle.fill);
  EXPECT_EQ(circle.fill->b, 255);  // inherits fill from the use element
  EXPECT_TRUE(root.children[2].children.empty());  // missing reference
  // a use that references its own ancestor renders nothing instead of recursing
  ASSERT_EQ(root.children[3].children.size(), 1u);
  EXPECT_TRUE(root.children[3].children[0].children.empty());
  const TNode& nested = root.children[4].children.at(0);
  expectTransform(nested, {10, 0, 0, 10, 50, 60});
}

TEST(GraphicNative, UseWithoutSizeFillsTheViewportAndAByteOrderMarkIsAccepted) {
  // The symbol's 10x10 view box meets the 100x50 viewport: scale 5, centred horizontally.
  Parsed p = parseSvg(
      "\xEF\xBB\xBF<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\"><defs>"
      "<symbol id=\"s\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\"/></symbol></defs>"
      "<use href=\"#s\"/></svg>");
  ASSERT_EQ(p.code, 0);
  auto paths = ofKind(*p.root, 1);
  ASSERT_EQ(paths.size(), 1u);
  expectTransform(*paths[0], {5, 0, 0, 5, 25, 0});
}

TEST(GraphicNative, ArcsAndQuadraticsBecomeCubicsAndRelativeCommandsResolve) {
  Parsed p = parseSvg(readFixture("arcs.svg"));
  ASSERT_EQ(p.code, 0);
  const auto& c = p.root->children;
  ASSERT_EQ(c.size(), 5u);

  // Half circle of radius 40 around (50, 50), clockwise on screen: through (50, 10).
  const TNode& arc = c[0];
  EXPECT_EQ(verbs(arc), "MCC");
  expectPoint(arc.segs[1], 4, 50, 10);
  expectPoint(arc.segs[2], 4, 90, 50);
  for (size_t i = 1; i < arc.segs.size(); ++i) {
    const auto& prev = arc.segs[i - 1].pts;
    const auto& q = arc.segs[i].pts;
    const double x0 = prev[prev.size() - 2], y0 = prev[prev.size() - 1];
    for (double t : {0.25, 0.5, 0.75}) {
      const double u = 1 - t;
      const double x = u * u * u * x0 + 3 * u * u * t * q[0] + 3 * u * t * t * q[2] + t * t * t * q[4];
      const double y = u * u * u * y0 + 3 * u * u * t * q[1] + 3 * u * t * t * q[3] + t * t * t * q[5];
      EXPECT_NEAR(std::hypot(x - 50, y - 50), 40, 0.05);
    }
  }

  const TNode& quad = c[1];
  EXPECT_EQ(verbs(quad), "MCC");
  expectPoint(quad.segs[1], 0, 20, 40);
  expectPoint(quad.segs[1], 2, 40, 40);
  expectPoint(quad.segs[2], 0, 80, -40);  // T reflects the control point (90, -60)
  expectPoint(quad.segs[2], 2, 100, -40);
  expectPoint(quad.segs[2], 4, 120, 0);

  const TNode& rel = c[2];
  EXPECT_EQ(verbs(rel), "MLLLZMCC");
  expectPoint(rel.segs[3], 0, 10, 30);
  expectPoint(rel.segs[5], 0, 50, 10);  // relative to the closed subpath's start
  expectPoint(rel.segs[6], 0, 50, 20);
  expectPoint(rel.segs[7], 0, 60, 0);   // S reflects the previous control point
  expectPoint(rel.segs[7], 4, 70, 10);

  const TNode& compact = c[3];  // flags written without separators
  EXPECT_EQ(compact.segs.front().verb, 'M');
  EXPECT_EQ(compact.segs.back().verb, 'Z');
  EXPECT_EQ(std::count_if(compact.segs.begin(), compact.segs.end(), [](const Seg& s) { return s.verb == 'M'; }), 1);
  expectPoint(compact.segs[compact.segs.size() - 2], 4, 0, 0);

  EXPECT_EQ(verbs(c[4]), "ML");  // path data error: what came before is kept
}

TEST(GraphicNative, PathsReportAbsoluteTransformsIncludingTheViewBox) {
  Parsed p = parseSvg(readFixture("transforms.svg"));
  ASSERT_EQ(p.code, 0);
  auto paths = ofKind(*p.root, 1);
  ASSERT_EQ(paths.size(), 2u);
  const double k = 96 / 25.4;  // 200 mm wide for a 200 unit view box
  expectTransform(*paths[0], {0, 2 * k, -2 * k, 0, 10 * k, 20 * k});
  expectTransform(*paths[1], {k, 0, k, k, 5 * k, 6 * k});
}

// A length in in, cm, mm, pt or pc is its size in inches times the options' units per inch, wherever
// it stands (shape, stroke, font size, word spacing, the outermost size that carries the view box);
// px and plain numbers stay one user unit whatever the options say.
TEST(GraphicNative, AbsoluteLengthsFollowTheUnitsPerInchOfTheOptions) {
  struct Case {
    const char* length;
    double inches;  // 0: a plain number of user units
    double units;
  };
  const Case cases[] = {{"2in", 2, 0},     {"5.08cm", 2, 0}, {"50.8mm", 2, 0}, {"144pt", 2, 0},
                        {"12pc", 2, 0},    {"30px", 0, 30},  {"30", 0, 30}};
  for (double perInch : {72.0, 10808.0 / 150, 96.0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.length) + " at " + std::to_string(perInch) + " an inch");
      const double want = c.inches != 0 ? c.inches * perInch : c.units;
      const std::string l = c.length;
      const std::string doc = "<svg xmlns='http://www.w3.org/2000/svg'><rect width='" + l +
                              "' height='1' stroke='#000' stroke-width='" + l + "'/><text font-size='" + l +
                              "' word-spacing='" + l + "'>a b</text></svg>";
      Parsed p = parseSvg(QByteArray::fromStdString(doc), 0, perInch);
      ASSERT_EQ(p.code, 0);
      const TNode& rect = *ofKind(*p.root, 1).at(0);
      double right = 0;
      for (const Seg& s : rect.segs)
        if (!s.pts.empty()) right = std::max(right, s.pts[0]);
      EXPECT_NEAR(right, want, 1e-9 * want);
      ASSERT_TRUE(rect.stroke);
      EXPECT_NEAR(rect.stroke->width, want, 1e-9 * want);
      const TNode& text = *ofKind(*p.root, 3).at(0);
      EXPECT_NEAR(text.fontSize, want, 1e-9 * want);
      EXPECT_NEAR(text.wordSpace, want, 1e-9 * want);
    }
    // 100 mm wide for a view box 100 across: one view box unit is a millimetre.
    Parsed framed = parseSvg("<svg xmlns='http://www.w3.org/2000/svg' width='100mm' height='50mm' "
                             "viewBox='0 0 100 50'><rect width='100' height='50'/></svg>",
                             0, perInch);
    ASSERT_EQ(framed.code, 0);
    const double k = perInch / 25.4;
    expectTransform(*ofKind(*framed.root, 1).at(0), {k, 0, 0, k, 0, 0});
  }
  // Options that say nothing, or nothing usable, count as CSS does.
  for (double perInch : {0.0, -5.0, std::nan("")}) {
    Parsed p = parseSvg("<svg xmlns='http://www.w3.org/2000/svg'><rect width='1in' height='1'/></svg>", 0, perInch);
    ASSERT_EQ(p.code, 0);
    EXPECT_NEAR(ofKind(*p.root, 1).at(0)->segs.at(1).pts.at(0), 96, 1e-9);
  }
}

TEST(GraphicNative, StylesCascadeInheritAndFoldOpacityIntoAlpha) {
  Parsed p = parseSvg(readFixture("styles.svg"));
  ASSERT_EQ(p.code, 0);
  auto paths = ofKind(*p.root, 1);
  ASSERT_EQ(paths.size(), 9u);
  struct Want {
    std::optional<Fill> fill;
    std::optional<Stroke> stroke;
  };
  const Want want[] = {
      {Fill{255, 165, 0, 128, 0}, Stroke{0x12, 0x34, 0x56, 255, 3}},  // class rule + type rule
      {Fill{10, 20, 30, 255, 0}, Stroke{0x12, 0x34, 0x56, 255, 3}},   // id beats class, style="" beats rules
      {Fill{0xaa, 0xbb, 0xcc, 128, 1}, Stroke{255, 0, 0, 128, 2}},     // inherited, group opacity 0.5
      {std::nullopt, Stroke{0, 255, 0, 128, 2}},                       // fill none, currentColor
      {Fill{255, 0, 0, 128, 0}, Stroke{255, 0, 0, 128, 1}},           // first gradient stop, via href
      {Fill{0, 128, 0, 255, 0}, std::nullopt},                         // missing paint server: fallback
      {std::nullopt, std::nullopt},                                    // neither
      {Fill{128, 0, 128, 255, 0}, std::nullopt},                       // compound class selector
      {Fill{0x11, 0x22, 0x33, 128, 0}, Stroke{0, 0, 0, 255, 2}},       // #rrggbbaa; width scaled by 4
  };
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(i);
    const TNode& n = *paths[i];
    EXPECT_LE(n.fillCalls, 1);
    EXPECT_LE(n.strokeCalls, 1);
    ASSERT_EQ(n.fill.has_value(), want[i].fill.has_value());
    if (n.fill) {
      EXPECT_EQ(n.fill->r, want[i].fill->r);
      EXPECT_EQ(n.fill->g, want[i].fill->g);
      EXPECT_EQ(n.fill->b, want[i].fill->b);
      EXPECT_EQ(n.fill->a, want[i].fill->a);
      EXPECT_EQ(n.fill->evenOdd != 0, want[i].fill->evenOdd != 0);
    }
    ASSERT_EQ(n.stroke.has_value(), want[i].stroke.has_value());
    if (n.stroke) {
      EXPECT_EQ(n.stroke->r, want[i].stroke->r);
      EXPECT_EQ(n.stroke->g, want[i].stroke->g);
      EXPECT_EQ(n.stroke->b, want[i].stroke->b);
      EXPECT_EQ(n.stroke->a, want[i].stroke->a);
      EXPECT_NEAR(n.stroke->width, want[i].stroke->width, 1e-9);
    }
  }
}

TEST(GraphicNative, ImagesDeliverDataUriBytesOnlyAndMapPixelsToPlace) {
  const QByteArray svg = readFixture("images.svg");
  Parsed p = parseSvg(svg);
  ASSERT_EQ(p.code, 0);
  const TNode& root = *p.root;
  EXPECT_EQ(kinds(root), (std::vector<int>{2, 2, 2, 2}));

  const TNode& png = root.children[0];
  ASSERT_TRUE(png.raster);
  EXPECT_TRUE(png.raster->startsWith("\x89PNG"));
  QImage pngImage = QImage::fromData(*png.raster);
  ASSERT_FALSE(pngImage.isNull());
  EXPECT_EQ(pngImage.size(), QSize(3, 2));
  expectTransform(png, {10, 0, 0, 10, 10, 20});  // 3x2 pixels into 30x20 at (10, 20)

  // JPEG bytes under a PNG media type pass through unchanged.
  const TNode& jpeg = root.children[1];
  ASSERT_TRUE(jpeg.raster);
  EXPECT_TRUE(jpeg.raster->startsWith("\xFF\xD8"));
  EXPECT_EQ(QImage::fromData(*jpeg.raster).size(), QSize(4, 3));
  expectTransform(jpeg, {1, 0, 0, 1, 0, 0});

  // Files and URLs are never read.
  EXPECT_FALSE(root.children[2].raster);
  EXPECT_FALSE(root.children[3].raster);
}

TEST(GraphicNative, TextsReportContentFontAndPositionMappedByTheLinearPart) {
  Parsed p = parseSvg(readFixture("text.svg"));
  ASSERT_EQ(p.code, 0);
  const TNode& root = *p.root;
  EXPECT_EQ(kinds(root), (std::vector<int>{3, 0, 3}));  // the blank text is not a node

  const TNode& hello = root.children[0];
  EXPECT_EQ(hello.textPropCalls, 1);
  EXPECT_EQ(hello.text, "Hello world");
  EXPECT_EQ(hello.fontName, "Open Sans");
  EXPECT_DOUBLE_EQ(hello.fontSize, 24);
  EXPECT_DOUBLE_EQ(hello.wordSpace, 3);
  EXPECT_DOUBLE_EQ(hello.extra, 0);
  EXPECT_DOUBLE_EQ(hello.x, 10);
  EXPECT_DOUBLE_EQ(hello.y, 40);
  expectTransform(hello, {1, 0, 0, 1, 0, 0});
  ASSERT_TRUE(hello.fill);
  EXPECT_EQ(hello.fill->a, 255);

  const TNode& scaled = root.children[1].children.at(0);
  EXPECT_EQ(scaled.text, "Scaled");
  EXPECT_DOUBLE_EQ(scaled.fontSize, 12);
  expectTransform(scaled, {2, 0, 0, 2, 100, 50});
  // translate(x, y) . M places the text where the document does: M (5, 7) = (110, 64).
  EXPECT_DOUBLE_EQ(scaled.x, 10);
  EXPECT_DOUBLE_EQ(scaled.y, 14);
  ASSERT_TRUE(scaled.fill);
  EXPECT_EQ(scaled.fill->r, 255);

  const TNode& lines = root.children[2];
  EXPECT_EQ(lines.text, "One\nTwo");  // positioned tspans start new lines
  EXPECT_DOUBLE_EQ(lines.fontSize, 16);
}

TEST(GraphicNative, HandlesStayValidInAnyReleaseOrder) {
  const NativeGraphic& ng = NativeGraphic::get();
  static ResvgRenderTree* tree;
  static std::vector<ResvgRenderNode*> children;
  tree = nullptr;
  children.clear();
  const QByteArray svg = readFixture("groups.svg");
  ASSERT_EQ(ng.parse(svg.constData(), int(svg.size()), nullptr, [](ResvgRenderTree* t) { tree = t; }, nullptr), 0);
  ResvgRenderNode* root = ng.treeRoot(tree);
  ng.treeDestroy(tree);  // the tree handle first: the nodes keep the data alive
  ng.nodeChildren(root, [](ResvgRenderNode* n) { children.push_back(n); });
  ng.renderNodeDestroy(root);
  ASSERT_EQ(children.size(), 6u);
  ResvgNodeKind* kind = ng.nodeKind(children[1]);
  for (ResvgRenderNode* c : children) ng.renderNodeDestroy(c);
  EXPECT_EQ(ng.nodeKindKind(kind), 1);
  EXPECT_EQ(ng.imageFromKind(kind), nullptr);  // wrong type: no handle
  ResvgRenderPath* path = ng.pathFromKind(kind);
  ng.nodeKindDestroy(kind);
  static int segments;
  segments = 0;
  ng.pathSegments(path, [](double, double) { ++segments; }, [](double, double) { ++segments; }, nullptr,
                  [] { ++segments; });
  ng.pathDestroy(path);
  EXPECT_EQ(segments, 4);  // M L L and Z of the polygon
  // Null handles and callbacks are tolerated.
  EXPECT_EQ(ng.nodeKindKind(nullptr), -1);
  ng.pathStyle(nullptr, nullptr, nullptr);
  ng.iterTree(nullptr, nullptr, nullptr, nullptr, nullptr);
}
