// Text layers: outlines laid out in the bundled font, rebuilt in place, copied, written and painted.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QPainterPath>
#include <cmath>
#include <numbers>

#include "core/graphic/layer/nv_text_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "graphic_plugin_ffi/graphic.h"
#include "graphic_plugin_ffi/graphic_bindings.h"
#include "localization/string_ext.h"
#include "platform/path/path_svg.h"
#include "flat_nodes.h"
#include "support/build_paths.h"
#include "support/outline_compare.h"

namespace {

// Checks text layers by comparing outlines. A test lays text out with Graphic::parseFontPath,
// wraps the outline in a TextLayer, changes its matrix, text, font, size or alignment, and
// measures the new path against the old path, Qt's own result or the written SVG. The fixture's
// SetUp loads the library and the font before each test body, and newText and importText build the
// layers from that font. Most rebuild checks rest on one rule: the top-left corner of the tight
// bounds stays put while the outline inside it is replaced. NVTextLayer labels are checked through
// their single text child.
QByteArray bundledFont() {
    QFile f(QStringLiteral(":/assets/fonts/Aclonica.ttf"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Gives an empty array when the file cannot be opened; SetFontNamesAndRelaysOut stops on that
// before it uses the bytes.
QByteArray dejaVuFont() {
    QFile f(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

PathStyle blackFill() {
    PathStyle s;
    s.fill = FillStyle::fromColor(Qt::black);
    return s;
}

Matrix4 rotationDeg(double deg) { return LayerMixin::computeRotation(deg / 180 * std::numbers::pi); }

// Reads the centre from the layer's present bounds, so call it again for each transform: after a
// move the old centre no longer fits. The layer must have bounds, since the optional is
// dereferenced unchecked.
Matrix4 aboutCenter(const Matrix4& m, const TextLayer& layer) {
    return LayerMixin::effectiveTransform(m, layer.boundingBox()->center());
}

using testutil::maxPointDistance;

class TextLayers : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the test body, whose first layout already goes through Graphic. The
        // assertion on the font is fatal, so a missing asset skips the body instead of failing
        // every comparison in it.
        GraphicBindings::setLibraryPath(build_paths::graphicLibrary());
        font = bundledFont();
        ASSERT_FALSE(font.isEmpty()) << "the default font asset is not in the resources";
    }

    // A new text as the text command makes it: laid out at 64, font size 64, line space 1.
    std::shared_ptr<TextLayer> newText(const QString& text) {
        TextLayer::Options o;
        o.fontStyle = QString();
        o.wordSpace = 0;
        o.lineSpace = 1;
        Path outline = Graphic::parseFontPath(font, text, 64, 0, 0, 0, TextLayoutAlign::Left);
        auto layer = std::make_shared<TextLayer>(outline, blackFill(), font, QStringLiteral("Aclonica"), 64, text, o);
        // Set by hand because transforming a layer does not record origin bounds.
        layer->originBounds = layer->boundingBox();
        return layer;
    }

    // An SVG text element imported as the importer does it: laid out at the reported size, then
    // transformed by translate(x, y) * M.
    std::shared_ptr<TextLayer> importText(const QString& svg) {
        // A fatal assertion needs a function returning void, so a failed parse is only noted here.
        // With no text element the result stays null, and the caller must check it.
        SvgParseResult r = Graphic::parseSvgFromString(svg);
        EXPECT_NE(r.code, -1);
        std::shared_ptr<TextLayer> layer;
        const auto nodes = Graphic::iterSvgTreeNode(r.tree);
        for (const auto& node : nodes) {
            auto* t = dynamic_cast<TextNode*>(node.get());
            // Elements other than text are passed over. Each text element replaces the layer of
            // the one before it, so the last one is returned.
            if (!t) continue;
            const TextProperties p = Graphic::getTextProperties(t->handle);
            Path outline = Graphic::parseFontPath(font, p.text, p.fontSize, p.wordSpace, 0, p.lineSpace,
                                                  TextLayoutAlign::Left);
            TextLayer::Options o;
            // Converts the word space from the text's own size to the layout size, keeping its
            // proportion: a space of 12 at font size 24 becomes half of kLayoutFontSize. Zero
            // leaves blankSpace at its default.
            if (p.wordSpace != 0) o.blankSpace = p.wordSpace * TextLayer::kLayoutFontSize / p.fontSize;
            o.lineSpace = p.lineSpace;
            layer = std::make_shared<TextLayer>(outline, PathStyle::fromGraphic(p.pathStyle), font, p.fontName, p.fontSize,
                                                p.text, o);
            layer->transform(Matrix4::translation(p.x, p.y) * p.matrix);
        }
        // Releasing comes after the loop because the loop reads the text through each node's
        // handle. The nodes go first and the tree they were taken from last.
        graphictest::releaseFlatNodes(nodes);
        Graphic::freeTreePtr(r.tree);
        return layer;
    }

    QByteArray font;
};

}  // namespace

// The letter T has a flat foot and no descender, so the bottom of its bounds can stand for the
// baseline.
TEST_F(TextLayers, LaidOutTextHasTheBoundsOfTheFontsGlyphs) {
    // Qt's own font engine as an independent reference for the outline of "T" at 64.
    QRawFont raw(font, 64, QFont::PreferNoHinting);
    const QRectF glyph = raw.pathForGlyph(raw.glyphIndexesForString(QStringLiteral("T")).at(0)).boundingRect();

    auto t = newText(QStringLiteral("T"));
    const QRectF b = *t->boundingBox();
    EXPECT_NEAR(b.left(), glyph.left(), 0.5);
    EXPECT_NEAR(b.top(), glyph.top(), 0.5);
    EXPECT_NEAR(b.width(), glyph.width(), 0.5);
    EXPECT_NEAR(b.height(), glyph.height(), 0.5);
    EXPECT_NEAR(b.bottom(), 0, 2);  // the baseline is y = 0
    EXPECT_TRUE(t->isTextLayer());
    EXPECT_EQ(t->matrix, Matrix4());  // laid out at 64: no scale of its own

    // A mat label is laid out at 10.
    NVTextLayer label(font, blackFill(), QStringLiteral("T"));
    const QRectF lb = *label.boundingBox();
    // Outline sizes grow in proportion to the font size: a glyph 48 units high at 64 would be 7.5
    // units high at 10.
    EXPECT_NEAR(lb.height(), glyph.height() * 10 / 64, 0.1);
    EXPECT_NEAR(lb.width(), glyph.width() * 10 / 64, 0.1);
}

// Each case puts the layer under a different matrix, then changes the text away and back. Any
// scale, rotation or mirroring lost or applied twice in a rebuild would show as a distance between
// the points of the two outlines.
TEST_F(TextLayers, RebuildKeepsCornerScaleAndRotation) {
    struct Case {
        const char* name;
        std::vector<Matrix4> moves;  // applied about the layer's centre, in order
    };
    const std::vector<Case> cases = {
        {"moved", {Matrix4::translation(120, 80)}},
        {"scaled 2 and rotated 30", {Matrix4::scaling(2, 2), rotationDeg(30)}},
        {"rotated 30 then scaled 2 x 0.5", {rotationDeg(30), Matrix4::scaling(2, 0.5)}},
        {"mirrored", {Matrix4::scaling(-1, 1), Matrix4::translation(40, -5)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = newText(QStringLiteral("Text"));
        // The centre is taken anew for each move, so the second one turns or scales about where
        // the first one left the layer.
        for (const Matrix4& m : c.moves) t->transform(aboutCenter(m, *t));
        const Path before = t->path;

        // The same text again gives the same outline in the same place.
        t->setText(QStringLiteral("Text"));
        EXPECT_LT(maxPointDistance(t->path, before), 0.02);

        // Another text starts at the same corner; going back restores the outline.
        t->setText(QStringLiteral("Other words"));
        // The differing segment count proves that the outline was really replaced; without it the
        // corner checks below would also pass if setText did nothing.
        EXPECT_NE(t->path.segments().size(), before.segments().size());
        EXPECT_NEAR(t->path.tightBounds().left(), before.tightBounds().left(), 1e-3);
        EXPECT_NEAR(t->path.tightBounds().top(), before.tightBounds().top(), 1e-3);
        t->setText(QStringLiteral("Text"));
        EXPECT_LT(maxPointDistance(t->path, before), 0.02);
    }
}

// Only width and height are compared, because the reference is laid out at the origin and never
// moved to the layer's corner.
TEST_F(TextLayers, ScaleAndRotationSurviveSetText) {
    auto t = newText(QStringLiteral("Text"));
    t->transform(aboutCenter(Matrix4::scaling(2, 2), *t));
    t->transform(aboutCenter(rotationDeg(30), *t));
    t->setText(QStringLiteral("Hi"));
    // Compare with "Hi" laid out fresh, scaled 2 and rotated 30 degrees by Qt's own transform.
    QTransform q;
    // Qt applies the call made last to the points first, so they are scaled and then rotated. With
    // the same factor on both axes the order makes no difference to the result.
    q.rotate(30);
    q.scale(2, 2);
    // The path itself is mapped before its bounds are taken. Mapping the upright bounds instead
    // would give the box around a rotated rectangle, which can be larger than the box around the
    // rotated glyphs.
    const QRectF want = q.map(Graphic::parseFontPath(font, QStringLiteral("Hi"), 64, 0, 0, 1, TextLayoutAlign::Left)
                                  .toPainterPath())
                            .boundingRect();
    const QRectF got = t->path.tightBounds();
    EXPECT_NEAR(got.width(), want.width(), 0.5);
    EXPECT_NEAR(got.height(), want.height(), 0.5);
}

TEST_F(TextLayers, ImportedTextKeepsItsSizeOnTheFirstEdit) {
    // The size on screen comes from a different place in each case: the font size alone, a
    // transform on the element, and a viewBox 400 units wide shown at 200, which halves a font
    // size of 40 to 20.
    const std::vector<QString> svgs = {
        QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg'><text x='10' y='40' font-size='24'>Hello</text></svg>"),
        QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg'><text x='30' y='60' font-size='18' "
                       "transform='rotate(20) scale(1.5)'>Hello</text></svg>"),
        QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100' viewBox='0 0 400 200'>"
                       "<text x='50' y='90' font-size='40'>Hello</text></svg>"),
    };
    for (const QString& svg : svgs) {
        SCOPED_TRACE(svg.toStdString());
        auto t = importText(svg);
        ASSERT_TRUE(t);
        const Path before = t->path;
        ASSERT_FALSE(before.isEmpty());
        t->setText(QStringLiteral("Hello"));
        // The first outline was laid out by importText at the reported size, this one by the layer
        // itself. Equal points mean that the switch between the two does not make the text jump.
        EXPECT_LT(maxPointDistance(t->path, before), 0.02);

        // A font-size change scales from the size it is drawn at.
        ASSERT_TRUE(t->changeFontSize(2 * t->fontSize(1), 1));
        EXPECT_NEAR(t->path.tightBounds().width(), 2 * before.tightBounds().width(), 0.05);
        EXPECT_NEAR(t->path.tightBounds().height(), 2 * before.tightBounds().height(), 0.05);
    }
}

// A single line has no wider line to be aligned against, so its corner has to stay. Only the
// two-line text further down can show a difference between the alignments.
TEST_F(TextLayers, AlignmentChangeOfOneLineKeepsTheCorner) {
    auto t = newText(QStringLiteral("Text"));
    t->transform(Matrix4::translation(50, 70));
    const QRectF before = t->path.tightBounds();
    for (LayerTextAlign a : {LayerTextAlign::Center, LayerTextAlign::Right, LayerTextAlign::Left}) {
        t->changeTextAlign(a);
        EXPECT_EQ(t->align, a);
        EXPECT_NEAR(t->path.tightBounds().left(), before.left(), 1e-3);
        EXPECT_NEAR(t->path.tightBounds().top(), before.top(), 1e-3);
    }
    // Two lines: the short line moves right as the alignment goes to the right.
    t->setText(QStringLiteral("Wide line\nI"));
    const QRectF left = t->path.tightBounds();
    t->changeTextAlign(LayerTextAlign::Right);
    // The long line sets both the left edge and the width of the whole, so neither changes while
    // the short line moves inside them.
    EXPECT_NEAR(t->path.tightBounds().left(), left.left(), 1e-3);
    EXPECT_NEAR(t->path.tightBounds().width(), left.width(), 1e-3);
    const Path rightAligned = t->path;
    t->changeTextAlign(LayerTextAlign::Left);
    // Both outlines hold the same glyphs, and the long line lies in the same place in both, so the
    // largest distance is the way the short line travelled.
    EXPECT_GT(maxPointDistance(rightAligned, t->path), 50);

    // Line space spreads the lines.
    const double h = t->path.tightBounds().height();
    t->changeFontWordsLineSpace(2);
    EXPECT_EQ(t->lineSpace, 2);
    // Two lines have one gap between them, so going from line space 1 to 2 widens just that gap,
    // here by more than 40 units.
    EXPECT_GT(t->path.tightBounds().height(), h + 40);
}

// An empty outline has no bounds to read a corner from. The layer therefore has to remember the
// last corner it had, or the next text would fall back to the place where it was laid out.
TEST_F(TextLayers, EmptyOutlineKeepsThePreviousAnchor) {
    auto t = newText(QStringLiteral("Text"));
    t->transform(Matrix4::translation(300, 200));
    const QRectF placed = t->path.tightBounds();
    t->setText(QString());
    EXPECT_TRUE(t->path.segments().empty());
    t->setText(QStringLiteral("Back"));
    EXPECT_NEAR(t->path.tightBounds().left(), placed.left(), 1e-3);
    EXPECT_NEAR(t->path.tightBounds().top(), placed.top(), 1e-3);

    // An empty layer without anchor takes its origin bounds; without either it stays where laid out.
    TextLayer bare(Path(), blackFill(), font, QStringLiteral("Aclonica"), 64, QString());
    // With no outline and no earlier corner, the origin bounds are the remaining source, and the
    // top-left corner of the new outline lands on (500, 400).
    bare.originBounds = QRectF(500, 400, 10, 10);
    bare.setText(QStringLiteral("A"));
    EXPECT_NEAR(bare.path.tightBounds().left(), 500, 1e-3);
    EXPECT_NEAR(bare.path.tightBounds().top(), 400, 1e-3);
    TextLayer loose(Path(), blackFill(), font, QStringLiteral("Aclonica"), 64, QString());
    loose.setText(QStringLiteral("A"));
    // Nothing gives a corner here, so the letter keeps standing on the baseline y = 0 of the
    // layout.
    EXPECT_NEAR(loose.path.tightBounds().bottom(), 0, 2);
}

TEST_F(TextLayers, TransformAccumulatesAndMovesTheOutline) {
    auto t = newText(QStringLiteral("Text"));
    const QRectF b = t->path.tightBounds();
    t->transform(std::nullopt);
    EXPECT_EQ(t->matrix, Matrix4());
    EXPECT_EQ(t->path.tightBounds(), b);
    // A matrix holding NaN has to be dropped whole: once multiplied in, the NaN would stay in the
    // accumulated matrix through every later transform.
    Matrix4 nan = Matrix4::translation(std::nan(""), 0);
    t->transform(nan);
    EXPECT_EQ(t->matrix, Matrix4());

    t->transform(Matrix4::translation(10, 0));
    EXPECT_EQ(t->matrix, Matrix4::translation(10, 0));
    EXPECT_NEAR(t->path.tightBounds().left(), b.left() + 10, 1e-3);
    // These properties are optional, so they are tested before being read. After a transform they
    // follow the bounds of the moved outline.
    ASSERT_TRUE(t->x && t->width);
    EXPECT_NEAR(*t->x, b.left() + 10, 1e-3);
    EXPECT_NEAR(*t->width, b.width(), 1e-3);

    // Right-multiplied: the matrix is the product in the order the transforms came.
    const Matrix4 r = rotationDeg(90), s = Matrix4::scaling(2, 3);
    t->transform(r);
    t->transform(s);
    EXPECT_EQ(t->matrix, Matrix4::translation(10, 0) * r * s);

    // updateProperties never records origin bounds.
    TextLayer fresh(Paths::from(t->path), blackFill(), font, QStringLiteral("Aclonica"), 64, QStringLiteral("x"));
    fresh.transform(Matrix4::translation(1, 1));
    EXPECT_FALSE(fresh.originBounds);
}

// The style is the family up to its hyphen, so "OpenSans-Regular" gives "OpenSans", while a family
// without a hyphen is kept whole. A missing name or family gives "unknown". The infinite distance
// shows that the glyphs were exchanged, though the corner stayed.
TEST_F(TextLayers, SetFontNamesAndRelaysOut) {
    struct Case {
        std::optional<QString> name, family;
        QString wantName, wantStyle;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, "unknown", "unknown"},
        {QStringLiteral("Open Sans"), QStringLiteral("OpenSans-Regular"), "Open Sans", "OpenSans"},
        {QStringLiteral("DejaVu"), QStringLiteral("DejaVuSans"), "DejaVu", "DejaVuSans"},
    };
    const QByteArray other = dejaVuFont();
    ASSERT_FALSE(other.isEmpty());
    for (const Case& c : cases) {
        auto t = newText(QStringLiteral("Text"));
        t->transform(Matrix4::translation(20, 30));
        const Path before = t->path;
        t->setFont(other, c.name, c.family);
        EXPECT_EQ(t->fontName, c.wantName);
        EXPECT_EQ(t->fontStyle, c.wantStyle);
        EXPECT_EQ(t->fontBytes, other);
        EXPECT_EQ(maxPointDistance(t->path, before), std::numeric_limits<double>::infinity());  // other glyphs
        EXPECT_NEAR(t->path.tightBounds().left(), before.tightBounds().left(), 1e-3);
        EXPECT_NEAR(t->path.tightBounds().top(), before.tightBounds().top(), 1e-3);
    }
}

// A recolour touches only the parts the style already has: a filled layer gains no stroke, and a
// stroked one gains no fill.
TEST_F(TextLayers, RecolouringNeverAddsAFill) {
    auto filled = newText(QStringLiteral("A"));
    filled->setPathStyleColor(Qt::red, true);
    EXPECT_EQ(filled->pathStyle.fill->toUiColor(), QColor(Qt::red));
    EXPECT_EQ(filled->fillColor, QColor(Qt::red));
    EXPECT_FALSE(filled->pathStyle.stroke);

    TextLayer stroked(Path(), PathStyle{std::nullopt, StrokeStyle::fromColor(Qt::black, 3)}, font, "A", 64, "A");
    // Differs from the style's width of 3, so that copying either width over the other during the
    // recolour would be noticed.
    stroked.strokeWidth = 7;
    stroked.setPathStyleColor(Qt::blue, true);
    EXPECT_FALSE(stroked.pathStyle.fill);
    EXPECT_EQ(stroked.pathStyle.stroke->toUiColor(), QColor(Qt::blue));
    EXPECT_EQ(stroked.pathStyle.stroke->width, 3);
    EXPECT_EQ(stroked.strokeColor, QColor(Qt::blue));
    EXPECT_EQ(stroked.strokeWidth, 7);
}

// The layer is rotated, centred and resized before it is copied, so a copy that drops one of these
// settings differs at once or when it is rebuilt.
TEST_F(TextLayers, CopyIsIndependentAndRebuildsTheSame) {
    auto t = newText(QStringLiteral("Text"));
    t->transform(aboutCenter(rotationDeg(30), *t));
    t->changeTextAlign(LayerTextAlign::Center);
    ASSERT_TRUE(t->changeFontSize(32, 1));
    t->layerName = QStringLiteral("title");
    t->fillColor = QColor(Qt::black);

    for (bool reserveId : {false, true}) {
        auto c = std::dynamic_pointer_cast<TextLayer>(t->copyWith(reserveId));
        ASSERT_TRUE(c);
        EXPECT_EQ(c->id == t->id, reserveId);
        EXPECT_EQ(c->path, t->path);
        EXPECT_EQ(c->pathStyle, t->pathStyle);
        EXPECT_EQ(c->matrix, t->matrix);
        EXPECT_EQ(c->originBounds, t->originBounds);
        EXPECT_EQ(c->fontBytes, t->fontBytes);
        EXPECT_EQ(c->text, t->text);
        EXPECT_EQ(c->fontName, t->fontName);
        EXPECT_DOUBLE_EQ(c->fontSize(1), 32);
        EXPECT_EQ(c->lineSpace, t->lineSpace);
        EXPECT_EQ(c->layerName, t->layerName);
        EXPECT_EQ(c->toString(), StringExt::localString(QStringLiteral("TEXT_LAYER")));

        // The copy is changed through its style and its path, the two parts that would still be
        // shared if the copy were shallow; the original must stay black and in place.
        c->pathStyle.fill->setColor(Qt::green);
        c->transform(Matrix4::translation(5, 5));
        EXPECT_EQ(t->pathStyle.fill->toUiColor(), QColor(Qt::black));
        EXPECT_NE(c->path, t->path);

        // Both rebuild the same way (alignment and rotation carried).
        auto again = std::dynamic_pointer_cast<TextLayer>(t->copyWith(reserveId));
        again->setText(QStringLiteral("Two\nlines"));
        t->setText(QStringLiteral("Two\nlines"));
        EXPECT_LT(maxPointDistance(again->path, t->path), 1e-3);
        // Puts the first text back, so the second round starts from the same layer as the first.
        t->setText(QStringLiteral("Text"));
    }
}

// Text is written as its outline, so the letters themselves must not appear in the SVG, and
// reading it back needs no font.
TEST_F(TextLayers, SvgIsThePathOfTheOutline) {
    auto t = newText(QStringLiteral("Hi"));
    t->transform(Matrix4::translation(100, 100));
    const QString svg = *t->toSvgString();
    EXPECT_EQ(svg, QStringLiteral("<path ") + *t->pathStyle.toSvgStyleString() + QStringLiteral(" d=\"") +
                       PathSvg::toPathData(t->path) + QStringLiteral("\"/>"));
    EXPECT_FALSE(svg.contains(QStringLiteral("Hi")));

    // Read back by the library, it is the same outline.
    SvgParseResult r = Graphic::parseSvgFromString(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg'>") + svg +
                                                   QStringLiteral("</svg>"));
    ASSERT_NE(r.code, -1);
    // Counts the path elements, because the bounds checks sit inside the loop and would be skipped
    // unnoticed if the tree held none.
    int paths = 0;
    const auto nodes = Graphic::iterSvgTreeNode(r.tree);
    for (const auto& node : nodes) {
        if (auto* p = dynamic_cast<PathNode*>(node.get())) {
            ++paths;
            const QRectF back = Graphic::iterSvgTreeNodePathSegment(p->handle).tightBounds();
            const QRectF want = t->path.tightBounds();
            EXPECT_NEAR(back.left(), want.left(), 0.01);
            EXPECT_NEAR(back.top(), want.top(), 0.01);
            EXPECT_NEAR(back.right(), want.right(), 0.01);
            EXPECT_NEAR(back.bottom(), want.bottom(), 0.01);
        }
    }
    graphictest::releaseFlatNodes(nodes);
    Graphic::freeTreePtr(r.tree);
    EXPECT_EQ(paths, 1);

    t->setVisible(false);
    // A hidden layer still returns a value, namely an empty string, so callers can append it
    // without a special case.
    EXPECT_EQ(*t->toSvgString(), QString());
    LayerSvgOptions all;
    // With this option the hidden layer is written just as it was while visible.
    all.ignoreInVisible = true;
    EXPECT_EQ(*t->toSvgString(all), svg);

    // A label writes its child's path and no element of its own.
    NVTextLayer label(font, blackFill(), QStringLiteral("12"));
    EXPECT_EQ(*label.toSvgString(), *label.textLayer()->toSvgString());
    EXPECT_TRUE(label.toSvgString()->startsWith(QStringLiteral("<path ")));
    label.setVisible(false);
    EXPECT_EQ(*label.toSvgString(), QString());
}

TEST_F(TextLayers, PaintsTheGlyphsInItsColour) {
    auto t = newText(QStringLiteral("T"));
    t->setPathStyleColor(QColor(200, 0, 0));
    const QRectF b0 = *t->boundingBox();
    // Brings the top-left corner of the bounds to (20, 20) whatever offset the glyph has: a left
    // edge at 1.5 is moved by 18.5.
    t->transform(Matrix4::translation(20 - b0.left(), 20 - b0.top()));
    const QRectF b = *t->boundingBox();

    QImage img(160, 120, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels of the image are read.
        QPainter p(&img);
        t->paint(p, img.size());
    }
    const QRect inside = b.toAlignedRect();
    int red = 0, strayOutside = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Leaves out the blended pixels at the edges. Red at half cover over white has green
            // and blue near 128, well above 60, so a pixel counts only when it is covered by more
            // than about three quarters.
            const bool isRed = c.red() > 150 && c.green() < 60 && c.blue() < 60;
            if (!isRed) continue;
            // The box is already rounded outwards to whole pixels; one more pixel on each side
            // allows for smoothing at the edge.
            if (inside.adjusted(-1, -1, 1, 1).contains(x, y))
                ++red;
            else
                ++strayOutside;
        }
    EXPECT_EQ(strayOutside, 0);
    // A box of 40 by 50 pixels, for example, would need more than 400 red ones.
    EXPECT_GT(red, inside.width() * inside.height() / 5);  // a solid capital, not a hairline
    // The crossbar of the T spans its top; below it, the corners beside the stem stay white.
    EXPECT_EQ(img.pixelColor(inside.center().x(), inside.top() + 3).red(), 200);
    EXPECT_EQ(img.pixelColor(inside.left() + 2, inside.bottom() - 3), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(inside.right() - 2, inside.bottom() - 3), QColor(Qt::white));
    EXPECT_EQ(t->fillColor, QColor(200, 0, 0));

    // Hidden: nothing. A hidden label paints nothing either; a visible one paints its child.
    QImage blank(160, 120, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    // QImage shares its pixels until one side is written to, so painting on blank later leaves
    // this reference white.
    const QImage white = blank;
    t->setVisible(false);
    NVTextLayer label(font, blackFill(), QStringLiteral("88"));
    // The label is laid out on the baseline y = 0, where its glyphs would lie above the top edge
    // of the picture. Without this move, painting it could leave the picture white even when
    // visible.
    label.transform(Matrix4::translation(50, 50));
    label.setVisible(false);
    {
        QPainter p(&blank);
        t->paint(p, blank.size());
        label.paint(p, blank.size());
    }
    EXPECT_EQ(blank, white);
    label.setVisible(true);
    {
        QPainter p(&blank);
        label.paint(p, blank.size());
    }
    EXPECT_NE(blank, white);
    ASSERT_TRUE(label.width && label.x);  // its properties come from its bounds after painting
    EXPECT_NEAR(*label.x, label.boundingBox()->left(), 1e-6);
}

// The label and its child each hold names, style and position of their own. After each change both
// are checked, since an update reaching only one of them would leave them out of step.
TEST_F(TextLayers, LabelBuildsOneSmallTextChild) {
    PathStyle style = blackFill();
    style.stroke = StrokeStyle::fromColor(Qt::blue, 1);
    NVTextLayer label(font, style, QStringLiteral("10"), QStringLiteral("Aclonica"), QString());
    ASSERT_EQ(label.children.size(), 1u);
    auto child = label.textLayer();
    ASSERT_TRUE(child);
    EXPECT_TRUE(label.isTextLayer());
    EXPECT_EQ(child->pathStyle, label.pathStyle);
    EXPECT_DOUBLE_EQ(child->fontSize(1), 10);
    EXPECT_EQ(child->text, QStringLiteral("10"));
    EXPECT_EQ(child->ancestorId, label.id);
    EXPECT_EQ(label.ancestorId, label.id);
    EXPECT_EQ(label.fillColor, QColor(Qt::black));
    EXPECT_EQ(label.strokeColor, QColor(Qt::blue));
    EXPECT_EQ(child->originBounds, label.boundingBox());
    EXPECT_EQ(label.toString(), StringExt::localString(QStringLiteral("TEXT_FILES")));

    // Moving it moves the child and folds the matrix in, even while a drag would snapshot a folder.
    label.fakePaint = true;
    const QRectF b = *label.boundingBox();
    label.transform(Matrix4::translation(30, 40));
    EXPECT_EQ(label.matrix, Matrix4::translation(30, 40));
    EXPECT_NEAR(child->path.tightBounds().left(), b.left() + 30, 1e-3);
    EXPECT_NEAR(*label.y, b.top() + 40, 1e-3);
    label.transform(std::nullopt);
    EXPECT_EQ(label.matrix, Matrix4::translation(30, 40));

    // A new font re-lays the label out at its own size and corner.
    const QRectF before = child->path.tightBounds();
    // The family is cut at its hyphen here too, so "DejaVu-Sans" gives the style "DejaVu" on both
    // the label and its child.
    label.setFont(dejaVuFont(), QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu-Sans"));
    EXPECT_EQ(label.fontName, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(label.fontStyle, QStringLiteral("DejaVu"));
    EXPECT_EQ(child->fontName, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(child->fontStyle, QStringLiteral("DejaVu"));
    const QRectF after = child->path.tightBounds();
    EXPECT_NEAR(after.left(), before.left(), 1e-3);
    EXPECT_NEAR(after.top(), before.top(), 1e-3);
    // Two fonts differ somewhat in height at the same size, hence the wide range. A layout at 64
    // instead of 10 would be about 6.4 times as high and fall well outside it.
    EXPECT_LT(after.height(), 2 * before.height());  // still label size, not 64
    EXPECT_GT(after.height(), before.height() / 2);

    // Recolouring keeps the label's style equal to its child's.
    label.setPathStyleColor(Qt::red);
    EXPECT_EQ(child->pathStyle.fill->toUiColor(), QColor(Qt::red));
    EXPECT_EQ(label.pathStyle, child->pathStyle);
}

TEST_F(TextLayers, LabelCopiesHoldCopiesOfTheChildren) {
    // The last argument false keeps the constructor from building the text child, which leaves the
    // label without a text layer and without bounds.
    NVTextLayer empty(font, blackFill(), QStringLiteral("5"), QStringLiteral("Aclonica"), QString(), false);
    EXPECT_TRUE(empty.children.empty());
    EXPECT_FALSE(empty.textLayer());
    EXPECT_FALSE(empty.boundingBox());

    NVTextLayer label(font, blackFill(), QStringLiteral("5"));
    label.layerName = QStringLiteral("ruler");
    for (bool reserveId : {false, true}) {
        auto c = std::dynamic_pointer_cast<NVTextLayer>(label.copyWith(reserveId));
        ASSERT_TRUE(c);
        ASSERT_EQ(c->children.size(), 1u);
        // Compares the pointers: the copy has to own another child object, even when the ids are
        // kept.
        EXPECT_NE(c->children[0], label.children[0]);
        EXPECT_EQ(c->textLayer()->path, label.textLayer()->path);
        EXPECT_EQ(c->id == label.id, reserveId);
        EXPECT_EQ(c->textLayer()->id == label.textLayer()->id, reserveId);
        // The child must belong to the copy it sits in, so its ancestor is compared with the
        // copy's and not with the label's.
        EXPECT_EQ(c->textLayer()->ancestorId, c->ancestorId);
        EXPECT_EQ(c->text, label.text);
        EXPECT_EQ(c->fontName, label.fontName);
        EXPECT_EQ(c->layerName, label.layerName);
        EXPECT_EQ(c->pathStyle, label.pathStyle);
        c->transform(Matrix4::translation(10, 0));
        EXPECT_NE(c->textLayer()->path, label.textLayer()->path);
    }
}
