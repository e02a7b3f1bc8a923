// The contour-offset preview: painting, transforms and its conversion into a shape.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "core/application/user_interface_session.h"
#include "core/graphic/common/layer_mixin.h"
#include "core/graphic/layer/feature/nv_contour_offset_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "localization/string_ext.h"

namespace {

// As the contour-offset panel makes it.
std::shared_ptr<NvContourOffsetLayer> freshPreview() {
    // The outline starts empty, and tests assign contourPath afterwards. Only the accent stroke is
    // set, so nothing is filled unless a test adds a fill.
    return std::make_shared<NvContourOffsetLayer>(Path(), LayerMixin::accentStrokeStyle());
}

// Each call builds a new path, so a test can compare against ring() even after the preview's own
// outline has been transformed.
Path ring() {
    Path p;
    p.addOval(QRectF(20.5, 20.5, 60, 40));
    return p;
}

}  // namespace

TEST(ContourOffsetPreview, FreshPreviewHasNothingToApply) {
    auto preview = freshPreview();
    EXPECT_EQ(preview->toShapeLayer(), nullptr);
    // A lone move has no contour either.
    preview->contourPath.moveTo(5, 5);
    // The result is null both for an empty path and for one that only moves, so callers must check
    // it before use.
    EXPECT_EQ(preview->toShapeLayer(), nullptr);
    ContourOffsetSession session(preview);
    EXPECT_EQ(session.contourLayer, preview);
}

TEST(ContourOffsetPreview, BecomesABlackEvenOddShapeThatOwnsItsPath) {
    auto preview = freshPreview();
    preview->contourPath = ring();
    const std::shared_ptr<ShapeLayer> shape = preview->toShapeLayer();
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->path.segments(), ring().segments());
    ASSERT_TRUE(shape->pathStyle.fill.has_value());
    EXPECT_EQ(shape->pathStyle.fill->toUiColor(), QColor(Qt::black));
    // Under the even-odd rule a contour nested inside another leaves a hole, whichever way the two
    // run.
    EXPECT_EQ(shape->pathStyle.fill->fillType, PathFillType::EvenOdd);
    // The preview has an accent stroke, but the shape does not take it over: it gets a fill of its
    // own and a new id.
    EXPECT_FALSE(shape->pathStyle.stroke.has_value());
    EXPECT_NE(shape->id, preview->id);
    // Moving the preview afterwards leaves the shape in place.
    preview->transform(Matrix4::translation(100, 0));
    EXPECT_EQ(shape->path.tightBounds(), ring().tightBounds());
    EXPECT_EQ(preview->contourPath.tightBounds(), ring().tightBounds().translated(100, 0));
}

TEST(ContourOffsetPreview, TransformMovesTheOutlineOnlyAndIgnoresNaN) {
    auto preview = freshPreview();
    preview->contourPath = ring();
    // One NaN rejects the whole matrix: the valid shift of 3 in y is not applied either.
    preview->transform(Matrix4::translation(std::nan(""), 3));
    EXPECT_EQ(preview->contourPath, ring());
    preview->transform(std::nullopt);
    EXPECT_EQ(preview->contourPath, ring());
    preview->transform(Matrix4::scaling(2, 2));
    // Scaling is about the origin, so the corner moves too: 20.5 * 2 = 41, and the size 60 x 40
    // becomes 120 x 80.
    EXPECT_EQ(preview->contourPath.tightBounds(), QRectF(41, 41, 120, 80));
    // The transform goes into contourPath's points and is not also kept in matrix.
    EXPECT_TRUE(preview->matrix.isIdentity());
}

TEST(ContourOffsetPreview, IsFurnitureNamedAsTheFrameSelectionLayer) {
    auto preview = freshPreview();
    preview->contourPath = ring();
    // The point lies well inside the ring, so the miss is not a matter of distance: the preview
    // takes no hits at all.
    EXPECT_FALSE(preview->hitTest(QPointF(50, 40)));
    EXPECT_EQ(preview->toSvgString(), std::nullopt);
    EXPECT_EQ(preview->toString(), StringExt::localString(QStringLiteral("FRAME_SELECTION_LAYER")));
}

TEST(ContourOffsetPreviewPixels, PaintsItsOwnStyleWhateverTheViewMode) {
    auto preview = freshPreview();
    Path rect;
    rect.addRect(QRectF(10.5, 10.5, 80, 40));
    preview->contourPath = rect;
    LayerOutlineStyle outline;
    outline.color = QColor(Qt::red);
    QImage img(100, 60, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    preview->paint(p, QSizeF(100, 60), outline);
    p.end();
    // The top edge runs along y = 10.5, the centre of pixel row 10, so the stroke gives the pure
    // accent colour there. The red of the outline argument must not show.
    EXPECT_EQ(img.pixel(50, 10), qRgb(91, 208, 216));
    EXPECT_EQ(img.pixel(50, 30), qRgb(255, 255, 255));

    // With a fill in its style the inside is filled too.
    preview->contourStyle.fill = FillStyle::fromColor(QColor(0, 0, 255));
    // Clears the first drawing, so the blue pixel can only come from the second paint.
    img.fill(Qt::white);
    QPainter p2(&img);
    preview->paint(p2, QSizeF(100, 60));
    p2.end();
    EXPECT_EQ(img.pixel(50, 30), qRgb(0, 0, 255));
}
