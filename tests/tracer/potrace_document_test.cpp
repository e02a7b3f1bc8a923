// The traced document of small pictures: size, kept and dropped outlines, holes, ambiguous corners,
// the ink test, and the exact text of a 2 x 2 block.
#include <gtest/gtest.h>

#include "foundation/utils/potrace.h"
#include "tracer_fixtures.h"

using namespace tracertest;

namespace {

// Compares what the tracer gives for small pictures with answers worked out by hand. The table of
// cases goes through potrace to SVG text, from which the helpers read the size and count the
// subpaths. Two further tests pin the path text itself, the decomposition tests stop at the grid
// paths before any curve is fitted, and the last test looks only at the ink threshold. Nothing is
// shared between tests, so a case can be added or removed alone.
struct DocumentCase {
    const char* name;
    QImage image;
    // Holes count as well as outlines: a ring gives 2.
    int subpaths;
    // Null skips the size check. Otherwise the text must match, decimal included: "4.0", not "4".
    const char* width = nullptr;
    const char* height = nullptr;
};

// Filling through a QColor built with fromRgba keeps the alpha and lets Qt convert the colour to
// each format; a raw pixel value would mean different things in RGBA8888 and Grayscale8.
QImage filled(int w, int h, QImage::Format format, QRgb argb) {
    QImage img(w, h, format);
    img.fill(QColor::fromRgba(argb));
    return img;
}

// Areas of 1 and 2 are dropped and 3 is kept, for ink and holes alike. The plain colour cases are
// therefore 3 x 1: large enough to be kept, so a count of 0 can only come from the ink test. The
// transparent cases show that alpha plays no part in that test.
std::vector<DocumentCase> documentCases() {
    return {
        {"AllWhite", art({"....", "....", "...."}), 0, "4.0", "3.0"},
        {"OneInkPixelDropped", art({"...", ".#.", "..."}), 0},
        {"TwoInkPixelsDropped", art({"....", ".##.", "...."}), 0},
        {"ThreeInARowKept", art({".....", ".###.", "....."}), 1},
        {"OnePixelHoleFilled", art({"###", "#.#", "###"}), 1},
        {"TwoPixelHoleFilled", art({"####", "#..#", "####"}), 1},
        {"ThreePixelHoleKept", art({"#####", "#...#", "#####"}), 2},
        {"Grey127IsInk", filled(3, 1, QImage::Format_RGB32, 0xFF7F7F7F), 1},
        {"Grey128IsNotInk", filled(3, 1, QImage::Format_RGB32, 0xFF808080), 0},
        {"TransparentBlackIsInk", filled(3, 1, QImage::Format_ARGB32, 0x00000000), 1},
        {"TransparentWhiteIsNotInk", filled(3, 1, QImage::Format_RGBA8888, 0x00FFFFFF), 0},
        {"GreyscaleImageRead", filled(3, 1, QImage::Format_Grayscale8, 0xFF101010), 1},
        {"InkOnTheWholeBorder", art({"###", "###"}), 1, "3.0", "2.0"},
        {"InkBlocksTouchingAtACornerJoin", art({"......", ".##...", ".##...", "...##.", "...##.", "......"}), 1},
        {"WhiteBlocksTouchingAtACornerJoin",
         art({"######", "#..###", "#..###", "###..#", "###..#", "######"}), 2},
        {"FourByFourBlocksTieAtEveryRadiusJoin",
         art({"..........", ".####.....", ".####.....", ".####.....", ".####.....", ".....####.",
              ".....####.", ".....####.", ".....####.", ".........."}),
         1},
        {"RingIsOutlineAndHole", art({"#####", "#...#", "#...#", "#...#", "#####"}), 2},
        {"NoPixelData", QImage(), 0, "0.0", "0.0"},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DocumentCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const DocumentCase& c, std::ostream* os) { *os << c.name; }

class TracedDocument : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(TracedDocument, KeepsTheExpectedOutlines) {
    const DocumentCase& c = GetParam();
    const QString svg = potrace(c.image);
    EXPECT_EQ(subpaths(svg), c.subpaths) << svg.toStdString();
    if (c.width) {
        EXPECT_EQ(attribute(svg, "width"), c.width);
    }
    if (c.height) {
        EXPECT_EQ(attribute(svg, "height"), c.height);
    }
    // With no outlines the path data must be empty, without even the space that otherwise ends it.
    if (c.subpaths == 0) {
        EXPECT_EQ(pathData(svg), QString());
    } else {
        EXPECT_TRUE(pathData(svg).endsWith(u' '));
    }
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TracedDocument, ::testing::ValuesIn(documentCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Each curve runs between edge midpoints, its control points 0.55 of the way to the corner: from
// (0,1) towards (0,2) gives 1 + 0.55 = 1.550.
TEST(TracedDocumentText, TwoByTwoInkIsTheWholeDocumentByteForByte) {
    EXPECT_EQ(potrace(art({"##", "##"})).toStdString(),
              R"(<svg id="svg" version="1.1" width="2.0" height="2.0" xmlns="http://www.w3.org/2000/svg">)"
              R"(<path d="M0.000 1.000 C 0.000 1.550,0.450 2.000,1.000 2.000 C 1.550 2.000,2.000 1.550,2.000 1.000 )"
              R"(C 2.000 0.450,1.550 0.000,1.000 0.000 C 0.450 0.000,0.000 0.450,0.000 1.000 " stroke="none" )"
              R"(fill="black" fill-rule="evenodd"/></svg>)");
}

TEST(TracedDocumentText, ASquareWithAHoleHasCornersOutsideAndCurvesInside) {
    // The 8 x 8 outline has dd exactly 4 at each vertex (corners); the 4 x 4 hole dd 2 (curves),
    // walked in the opposite sense.
    QStringList rows(12, QString(12, u'.'));
    // Ink fills rows and columns 2 to 9 except 4 to 7, so on the grid the outline spans 2 to 10
    // and the hole 4 to 8.
    for (int y = 2; y < 10; ++y)
        for (int x = 2; x < 10; ++x)
            if (x < 4 || x >= 8 || y < 4 || y >= 8) rows[y][x] = u'#';
    // An L gives the corner, then the middle of the next edge. In the hole, control points lie two
    // thirds of the way from midpoint to corner: 6 + 2 * 2/3 = 7.333.
    EXPECT_EQ(pathData(potrace(art(rows))).toStdString(),
              "M2.000 6.000 L 2.000 10.000 6.000 10.000 L 10.000 10.000 10.000 6.000 L 10.000 2.000 6.000 2.000 "
              "L 2.000 2.000 2.000 6.000 "
              "M8.000 6.000 C 8.000 7.333,7.333 8.000,6.000 8.000 C 4.667 8.000,4.000 7.333,4.000 6.000 "
              "C 4.000 4.667,4.667 4.000,6.000 4.000 C 7.333 4.000,8.000 4.667,8.000 6.000 ");
}

TEST(Decomposition, TwoByTwoBlockIsOnePathOfEightPoints) {
    using namespace PotraceStages;
    const auto paths = decompose(art({"##", "##"}));
    ASSERT_EQ(paths.size(), 1u);
    const _Path& p = paths[0];
    EXPECT_EQ(p.sign, '+');
    EXPECT_EQ(p.area, 4);
    EXPECT_EQ(p.maxX, 2);
    // Points are grid corners, one per unit step even along straight edges, going down from the
    // top left. The start is not repeated at the end, so a perimeter of 8 gives 8 points.
    const std::vector<_Point> expected = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}};
    EXPECT_EQ(p.pt, expected);
}

TEST(Decomposition, ARingGivesItsOutlineThenItsHole) {
    const auto paths = decompose(art({"#####", "#...#", "#...#", "#...#", "#####"}));
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0].sign, '+');
    // The outline's area includes its hole; the ink is 25 - 9 = 16. The hole's area stays positive
    // and only its sign marks it.
    EXPECT_EQ(paths[0].area, 25);
    EXPECT_EQ(paths[1].sign, '-');
    EXPECT_EQ(paths[1].area, 9);
    EXPECT_EQ(paths[1].pt[0], (PotraceStages::_Point{1, 1}));
}

TEST(Decomposition, AHoleComesAfterOutlinesThatStartAboveIt) {
    // The ring's hole is first met on row 1, so the block starting on row 0 to its right comes first.
    const auto paths = decompose(art({"#####..###", "#...#..###", "#...#..###", "#####....."}));
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0].sign, '+');
    EXPECT_EQ(paths[1].sign, '+');
    EXPECT_EQ(paths[1].pt[0], (PotraceStages::_Point{7, 0}));
    EXPECT_EQ(paths[2].sign, '-');
}

TEST(Decomposition, EveryPixelOfTheWorkingCopyEndsCleared) {
    using namespace PotraceStages;
    const QImage img = art({"#.#.##", ".#..#.", "######", "#....#", "#.##.#", "######"});
    const _Bitmap bm = _Bitmap::fromImg(img);
    // The run clears its own copy, as bm is const. The picture mixes diagonal contacts with an
    // enclosed white area, where a wrongly cleared path would leave pixels set.
    _BitmapToPathlist d(bm, bm.copy());
    d.run();
    for (uint8_t b : d.working().pixels) EXPECT_EQ(b, 0);
}

// Green 179 gives 128.04 and is white, 178 gives 127.32 and is ink. Grey 128 sums to exactly 128
// on paper, so adding in another order could round it just below the cut and turn it into ink.
TEST(InkBitmap, LumaIsComputedLeftToRightAndCutAt128) {
    using namespace PotraceStages;
    // (0.2126*R + 0.7153*G) + 0.0721*B for a few colours around the cut.
    const struct {
        QRgb rgb;
        uint8_t ink;
    } rows[] = {{qRgb(255, 0, 255), 1},    {qRgb(0, 179, 0), 0},  {qRgb(0, 178, 0), 1},
                {qRgb(255, 103, 0), 1},    {qRgb(255, 104, 0), 0}, {qRgb(127, 128, 128), 1},
                {qRgb(128, 128, 128), 0}};
    for (const auto& r : rows) {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setPixel(0, 0, r.rgb);
        EXPECT_EQ(_Bitmap::fromImg(img).pixels[0], r.ink) << std::hex << r.rgb;
    }
}

}  // namespace
