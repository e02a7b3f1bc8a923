#include "platform/path/path_ops.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Paints a boolean result as a user sees it and checks pixels inside, outside and in the hole.
TEST(PathPaint, BooleanResultPaintsWithItsHole) {
    // A ring from the difference of two circles, united with a bar across it.
    const Path ring = PathOps::combine(Path().addOval(QRectF(10, 10, 80, 80)), Path().addOval(QRectF(30, 30, 40, 40)),
                                       PathOp::Difference);
    const Path shape = PathOps::combine(ring, Path().addRect(QRectF(0, 45, 100, 10)), PathOp::Union);
    QImage img(100, 100, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(shape.toPainterPath(), Qt::black);
    }
    struct Probe {
        const char* what;
        int x, y;
        bool black;
    };
    const std::vector<Probe> probes = {
        {"ring body", 20, 50 - 20, true},  {"ring body below", 50, 85, true}, {"hole", 50, 35, false},
        {"hole below the bar", 50, 65, false}, {"bar in the hole", 50, 50, true}, {"bar outside the ring", 3, 50, true},
        {"outside corner", 5, 5, false},   {"outside near ring", 88, 12, false},
    };
    for (const Probe& pr : probes) {
        SCOPED_TRACE(pr.what);
        const QColor c = img.pixelColor(pr.x, pr.y);
        EXPECT_EQ(c.lightness() < 60, pr.black) << c.lightness();
    }
}

}  // namespace
