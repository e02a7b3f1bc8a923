// A design written the way saving, uploading and MAKE write it and read again keeps what each shape
// paints: above all, a shape the file leaves unpainted does not come back filled black.
#include <gtest/gtest.h>

#include <QFile>
#include <QSvgRenderer>

#include "core/graphic/layer/design_svg.h"
#include "import_fixtures.h"
#include "support/test_util.h"

using namespace importtest;

namespace {

QString readFixture(const QString& name) {
    QFile f(testutil::fixturePath(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

Path unitSquare() {
    Path p;
    p.addRect(QRectF(2, 2, 6, 6));
    return p;
}

// The only shape of a tree import, or null.
std::shared_ptr<ShapeLayer> onlyShape(const SvgParseResponse& r) {
    if (!r.root || r.root->children.size() != 1) return nullptr;
    return std::dynamic_pointer_cast<ShapeLayer>(r.root->children.front());
}

// An SVG text rendered by Qt's renderer, its view box mapped onto a w x h image.
QImage renderSvg(const QString& svg, const QRectF& viewBox, int w, int h) {
    QSvgRenderer renderer(svg.toUtf8());
    renderer.setViewBox(viewBox);
    return render(w, h, [&](QPainter& p) { renderer.render(&p); });
}

// Pixels whose channels differ by more than the tolerance (edge antialiasing may move a little).
int differingPixels(const QImage& a, const QImage& b, int tolerance = 48) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++n;
        }
    return n;
}

const QRgb kWhite = qRgb(255, 255, 255);

}  // namespace

TEST(UnpaintedRoundTripTest, EachStyleCaseWritesItsTextAndReadsBackTheSamePaint) {
    const FillStyle fill = FillStyle::fromColor(QColor::fromRgba(0x80FF000A));
    const StrokeStyle stroke = StrokeStyle::fromColor(QColor::fromRgb(0x0F10FF), 2.5);
    struct Case {
        const char* name;
        PathStyle style;
        const char* element;
    };
    const Case cases[] = {
        {"neither", PathStyle{}, R"(<path  fill="none"  d="M2 2L8 2L8 8L2 8Z"/>)"},
        {"fill only", PathStyle{fill, std::nullopt},
         R"(<path  fill-rule="evenodd" fill="#ff000a" fill-opacity="0.5019607843137255" d="M2 2L8 2L8 8L2 8Z"/>)"},
        {"stroke only", PathStyle{std::nullopt, stroke},
         R"(<path  fill="none"  stroke="#0f10ff" stroke-opacity="1.0" stroke-width="2.5" d="M2 2L8 2L8 8L2 8Z"/>)"},
        {"both", PathStyle{fill, stroke},
         R"(<path  fill-rule="evenodd" fill="#ff000a" fill-opacity="0.5019607843137255" stroke="#0f10ff" )"
         R"(stroke-opacity="1.0" stroke-width="2.5" d="M2 2L8 2L8 8L2 8Z"/>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto shape = std::make_shared<ShapeLayer>(unitSquare(), c.style);
        EXPECT_EQ(shape->toSvgString(), QString::fromUtf8(c.element));

        FolderLayer root;
        root.addChild(shape);
        for (const SvgParseResponse& r : {tree(DesignSvg::designDocument(root)), flat(DesignSvg::designDocument(root), false)}) {
            const auto back = onlyShape(r);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->pathStyle, c.style);
            // And so it writes the same text again.
            EXPECT_EQ(back->toSvgString(), QString::fromUtf8(c.element));
        }
    }
}

TEST(UnpaintedRoundTripTest, FramedIconCoversTheSamePixelsAfterAWriteAndRead) {
    const QString original = readFixture(QStringLiteral("import/framed_icon.svg"));
    ASSERT_FALSE(original.isEmpty());
    const SvgParseResponse imported = tree(original);
    ASSERT_TRUE(imported.root);
    ASSERT_EQ(kinds(*imported.root), "ShapeLayer,ShapeLayer");
    const auto frame = std::dynamic_pointer_cast<ShapeLayer>(imported.root->children.front());
    EXPECT_FALSE(frame->pathStyle.fill || frame->pathStyle.stroke);

    const QString written = DesignSvg::designDocument(*imported.root);
    const QRectF box(0, 0, 24, 24);
    const QImage before = renderSvg(original, box, 96, 96);
    const QImage after = renderSvg(written, box, 96, 96);
    // A corner of the frame is outside the icon: it stays background.
    EXPECT_EQ(before.pixel(2, 2), kWhite);
    EXPECT_EQ(after.pixel(2, 2), kWhite);
    EXPECT_NE(before.pixel(48, 48), kWhite);  // the icon itself is drawn
    EXPECT_EQ(differingPixels(before, after), 0);

    // Read again (a reopened save), written again: nothing changes any more.
    const SvgParseResponse reopened = tree(written);
    ASSERT_TRUE(reopened.root);
    EXPECT_EQ(DesignSvg::designDocument(*reopened.root), written);
}

TEST(UnpaintedRoundTripTest, MakeHandsTheOutputBoardNoBlackSquare) {
    // MAKE writes the design board's root and the output page imports it flat, without groups;
    // a board clipboard copy and a copy of the whole design take the same road.
    const SvgParseResponse imported = tree(readFixture(QStringLiteral("import/framed_icon.svg")));
    ASSERT_TRUE(imported.root);
    auto design = std::make_shared<FolderLayer>();
    for (const LayerPtr& child : imported.root->children) design->addChild(child->copyWith());

    const SvgParseResponse output = flat(DesignSvg::designDocument(*design), false);
    ASSERT_TRUE(output.root);
    ASSERT_EQ(kinds(*output.root), "ShapeLayer,ShapeLayer");
    const QImage board = render(96, 96, [&](QPainter& p) {
        p.scale(4, 4);
        for (const LayerPtr& l : output.root->children) l->paint(p, QSizeF(96, 96));
    });
    const QImage designed = render(96, 96, [&](QPainter& p) {
        p.scale(4, 4);
        for (const LayerPtr& l : design->children) l->paint(p, QSizeF(96, 96));
    });
    EXPECT_EQ(board.pixel(2, 2), kWhite);
    EXPECT_EQ(board.pixel(93, 93), kWhite);
    EXPECT_EQ(differingPixels(board, designed), 0);
}
