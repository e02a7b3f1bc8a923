// Traced documents as the application uses them: imported through the SVG library into one even-odd
// shape, and rendered over the picture they came from (the images are kept for a person to look at).
#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QSvgRenderer>

#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/layer/utils/svg_parse.h"
#include "foundation/utils/potrace.h"
#include "pages/image_conversion/image_conversion_utils.h"
#include "platform/image_codec.h"
#include "support/graphic_library_environment.h"
#include "support/tracer_pictures.h"
#include "tracer_fixtures.h"
#include "support/build_paths.h"

using namespace tracertest;

namespace {

const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new BuiltGraphicLibrary(build_paths::graphicLibrary()));

// The bounding box of the ink pixels.
QRectF inkBounds(const QImage& img) {
    const PotraceStages::_Bitmap bm = PotraceStages::_Bitmap::fromImg(img);
    int x0 = bm.width, y0 = bm.height, x1 = -1, y1 = -1;
    for (int y = 0; y < bm.height; ++y)
        for (int x = 0; x < bm.width; ++x)
            if (bm.set(x, y)) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    return QRectF(QPointF(x0, y0), QPointF(x1 + 1, y1 + 1));
}

TEST(TracedImport, ADocumentImportsAsOneEvenOddShapeOverTheInk) {
    // Line art with corners (L commands) and curves, 640 pixels wide so the width reads "640.0".
    QImage img(640, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(QRect(20, 30, 200, 120), Qt::black);
    p.fillRect(QRect(60, 60, 80, 50), Qt::white);
    p.setBrush(Qt::black);
    p.drawEllipse(QRect(300, 20, 300, 160));
    p.end();
    const QString svg = potrace(img);
    ASSERT_EQ(attribute(svg, "width"), "640.0");
    ASSERT_TRUE(pathData(svg).contains(QStringLiteral("L ")));

    const SvgParseResponse r = SvgParse().parseToFlatTree(svg, false).result();
    ASSERT_NE(r.code, -1);
    ASSERT_TRUE(r.root);
    std::vector<const ShapeLayer*> shapes;
    for (const LayerPtr& c : r.root->children)
        if (auto* s = dynamic_cast<const ShapeLayer*>(c.get())) shapes.push_back(s);
    ASSERT_EQ(shapes.size(), 1u);
    ASSERT_TRUE(shapes[0]->pathStyle.fill.has_value());
    EXPECT_EQ(shapes[0]->pathStyle.fill->fillType, PathFillType::EvenOdd);
    const QRectF box = shapes[0]->path.tightBounds();
    const QRectF ink = inkBounds(img);
    EXPECT_NEAR(box.left(), ink.left(), 0.5);
    EXPECT_NEAR(box.top(), ink.top(), 0.5);
    EXPECT_NEAR(box.right(), ink.right(), 0.5);
    EXPECT_NEAR(box.bottom(), ink.bottom(), 0.5);
    // The hole of the frame is empty under the even-odd rule.
    EXPECT_FALSE(shapes[0]->path.contains(100, 85, PathFillType::EvenOdd));
    EXPECT_TRUE(shapes[0]->path.contains(40, 85, PathFillType::EvenOdd));
}

// The fill rendered in translucent red over the picture; also the share of pixels where fill and
// ink disagree.
double overlay(const QImage& picture, const QString& svg, const QString& file) {
    QImage fill(picture.size(), QImage::Format_ARGB32);
    fill.fill(Qt::transparent);
    QSvgRenderer renderer(svg.toUtf8());
    QPainter fp(&fill);
    renderer.render(&fp, QRectF(QPointF(0, 0), picture.size()));
    fp.end();
    QImage shown = picture.convertToFormat(QImage::Format_ARGB32);
    const PotraceStages::_Bitmap ink = PotraceStages::_Bitmap::fromImg(picture);
    int disagree = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const bool filled = qAlpha(fill.pixel(x, y)) >= 128;
            disagree += filled != ink.set(x, y);
            if (filled) {
                const QColor c = shown.pixelColor(x, y);
                shown.setPixelColor(x, y, QColor((c.red() + 255) / 2, c.green() / 2, c.blue() / 2));
            }
        }
    QDir().mkpath(build_paths::tracerOutputDir());
    shown.save(build_paths::tracerOutputDir() + QStringLiteral("/") + file);
    return double(disagree) / (picture.width() * picture.height());
}

TEST(TracedLook, AScannedPageIsCoveredButForItsEdges) {
    // Kept under the SVG renderer's limit of elements in one path.
    const QImage page = tracerpictures::scanPage(600, 450, 11, 18);
    EXPECT_LT(overlay(page, potrace(page), QStringLiteral("scan-page.png")), 0.03);
}

TEST(TracedLook, APhotosContourMaskIsCoveredButForItsEdges) {
    QDir().mkpath(build_paths::tracerOutputDir());
    const QByteArray photo = ImageCodec::encodePng(tracerpictures::photo(480, 360, 5));
    const auto [preview, maskBytes] = ImageConversionUtils::extractContour(photo);
    ImageCodec::decode(preview)->save(build_paths::tracerOutputDir() + QStringLiteral("/photo-outlined.png"));
    const QImage mask = *ImageCodec::decode(maskBytes);
    QImage blackOnWhite(mask.size(), QImage::Format_RGB32);
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            blackOnWhite.setPixel(x, y, qRed(mask.pixel(x, y)) == 30 ? 0xFF000000 : 0xFFFFFFFF);
    const QString svg = ImageConversionUtils::importOriginal(maskBytes);
    EXPECT_LT(overlay(blackOnWhite, QString(svg).replace("#FFFFFF", "black"), QStringLiteral("photo-mask.png")), 0.01);
}

}  // namespace
