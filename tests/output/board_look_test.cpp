#include "output_fixture.h"

#include "core/graphic/layer/feature/nv_cut_pad_material_layer.h"

namespace {

// Ink of a mark bar; a bar about one pixel wide is anti-aliased to mid grey, the grid lines stay light.
bool isDark(QRgb px) { return qGray(px) < 0xA0; }

// The mark sheet's corner bars (A4 points), one point on each of the four L marks.
const QPointF kMarkPoints[] = {{32.2, 80}, {80, 32.2}, {500, 32.2}, {562, 650}, {80, 710.5}, {32.2, 650}};

}  // namespace

TEST_F(OutputStateTest, boardShowsTheA4MarksInPrintThenCutAndTheBareMatOtherwise) {
    openPage();
    makeBoard();
    hub().updateCutMode(kPrintCutMode());
    const QImage printed = paint();
    keep(printed, "print_then_cut");
    const QRectF a4 = *board->cutPadWorkLayer->materialAreaBounds();
    EXPECT_NEAR(a4.height() / a4.width(), 11.692913385826772 / 8.267716535433072, 0.01);
    const double k = a4.width() / 595.3;
    // A bar is about one pixel wide here: look at the pixel and its eight neighbours.
    const auto darkNear = [&](const QImage& img, const QPointF& p) {
        const int x = int(a4.left() + p.x() * k), y = int(a4.top() + p.y() * k);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (isDark(img.pixel(x + dx, y + dy))) return true;
        return false;
    };
    for (const QPointF& p : kMarkPoints) EXPECT_TRUE(darkNear(printed, p)) << p.x() << "," << p.y();
    EXPECT_FALSE(darkNear(printed, QPointF(300, 400))) << "the sheet between the marks is clear";

    hub().updateCutMode(kCutMode());
    const QImage standard = paint();
    keep(standard, "standard_cut");
    const QRectF mat = *board->cutPadWorkLayer->materialAreaBounds();
    EXPECT_NEAR(mat.width(), mat.height(), 0.5) << "the 12 x 12 mat";
    int dark = 0;
    for (const QPointF& p : kMarkPoints) dark += darkNear(standard, p) ? 1 : 0;
    EXPECT_EQ(dark, 0) << "no marks without print then cut";
}
