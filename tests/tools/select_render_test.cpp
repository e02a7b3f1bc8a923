// The board as a user sees it after the select tool moved, scaled and rotated a shape: rendered
// offscreen and read back pixel by pixel. Set PENWICK_TEST_OUTPUT to a folder to keep the images.
#include <QDir>
#include <cmath>

#include "tools_fixture.h"

using tfx::ToolsTest;

namespace render_test {

constexpr QRgb kRed = 0xFFFF0000;

bool near(QRgb a, QRgb b, int tolerance = 40) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

class SelectRenderTest : public ToolsTest {
protected:
    QImage render(const char* name) {
        QImage image(1000, 800, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            board->paint(painter, QSizeF(1000, 800));
        }
        if (const QByteArray dir = qgetenv("PENWICK_TEST_OUTPUT"); !dir.isEmpty())
            image.save(QDir(QString::fromUtf8(dir)).filePath(QString("select_%1.png").arg(name)));
        return image;
    }
    bool red(const QImage& image, QPointF p) { return near(image.pixel(p.toPoint()), kRed); }
    // Whether the frame's accent stroke crosses the short vertical run around the point.
    bool frameAt(const QImage& image, QPointF p) {
        // The stroke is one unit wide and blends with the grid: a cyan tint, not the exact colour.
        for (int dy = -2; dy <= 2; ++dy) {
            const QRgb c = image.pixel(p.toPoint() + QPoint(0, dy));
            if (qGreen(c) - qRed(c) > 30 && qBlue(c) - qRed(c) > 30) return true;
        }
        return false;
    }
};

TEST_F(SelectRenderTest, MovedScaledAndRotatedShapesAndTheirFrameShowWhereExpected) {
    placeBoardAt({20, 20});
    board->ratioLocked = true;
    auto s = fx::square(200, 200, 100, fx::fillStyle(kRed));
    put({s});

    // Click and drag by (150, 100).
    drag({250, 250}, {400, 350}, 6);
    QImage moved = render("moved");
    EXPECT_TRUE(red(moved, {400, 350})) << "the square's new centre";
    EXPECT_FALSE(red(moved, {250, 250})) << "its old place is empty";
    EXPECT_TRUE(frameAt(moved, {375, 299})) << "the frame's top edge, one unit above the square";
    EXPECT_FALSE(frameAt(moved, {225, 199}));

    // The bottom-right handle (450, 400) to (550, 500): twice the size about the top-left (350, 300).
    drag({450, 400}, {550, 500}, 5);
    QImage scaled = render("scaled");
    EXPECT_TRUE(red(scaled, {540, 490}));
    EXPECT_TRUE(red(scaled, {360, 310}));
    EXPECT_FALSE(red(scaled, {560, 510}));
    EXPECT_TRUE(frameAt(scaled, {400, 299}));

    // Just outside the top-left corner, a quarter of the way round the centre (450, 400): 45 degrees.
    const QPointF corner(339, 289);
    const QPointF centre(450, 400);
    const double a = std::numbers::pi / 4;
    const QPointF r = corner - centre;
    const QPointF turned = centre + QPointF(r.x() * std::cos(a) - r.y() * std::sin(a), r.x() * std::sin(a) + r.y() * std::cos(a));
    hover(corner);
    ASSERT_EQ(app->hoverMode, MouseHoverMode::rotateTopLeft);
    press(corner);
    moveTo(turned, 6);
    release();
    QImage rotated = render("rotated");
    EXPECT_TRUE(red(rotated, centre));
    EXPECT_TRUE(red(rotated, {450, 400 - 135})) << "a tip of the diamond above the old top edge";
    EXPECT_FALSE(red(rotated, {360, 310})) << "the old corner is uncovered";
    const double half = 100 * std::sqrt(2.0);  // half the diamond's width
    EXPECT_TRUE(frameAt(rotated, {420, 400 - half - 1})) << "the frame fits the turned square's box";
    EXPECT_EQ(provider().undoStack.size(), 3u) << "one record per gesture";
}

}  // namespace render_test
