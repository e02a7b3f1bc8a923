// The contour operations: silhouette and outline, growing and shrinking, tracing, failures and
// concurrent calls.
#include <gtest/gtest.h>

#include <QPainter>
#include <QtConcurrent>

#include "core/graphic/common/layer_mixin.h"
#include "foundation/log/logger_manager.h"
#include "pages/image_conversion/image_conversion_utils.h"
#include "platform/image_codec.h"
#include "support/test_util.h"
#include "support/tracer_pictures.h"
#include "tracer_fixtures.h"

using namespace tracertest;

namespace {

// The two values a mask consists of: an opaque contour colour for inside and transparent white for
// background. Comparisons in these tests use all four channels unless noted.
constexpr QRgb kInside = 0xFF1ECAD3;
constexpr QRgb kBackground = 0x00FFFFFF;

// Decodes and brings the picture to one pixel format, so that pixel values can be compared
// directly. Bytes that do not decode record a failure and give a null image, and the test goes on.
QImage decoded(const QByteArray& bytes) {
    auto img = ImageCodec::decode(bytes);
    EXPECT_TRUE(img.has_value());
    return img ? img->convertToFormat(QImage::Format_ARGB32) : QImage();
}

// Counts exact matches, alpha included, so a half-transparent contour pixel would not be counted.
int count(const QImage& img, QRgb value) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == value;
    return n;
}

// A grey background with a dark-red ring (outer radius 30, inner 12) around a background-coloured
// centre that no background path reaches.
QImage ringPicture() {
    QImage img(100, 80, QImage::Format_RGB32);
    img.fill(QColor(240, 240, 240));
    // Antialiasing is off by default and there is no pen, so the picture holds exactly two
    // colours. The second ellipse paints the centre back in the background colour.
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 20, 20));
    p.drawEllipse(QPointF(50, 40), 30, 30);
    p.setBrush(QColor(240, 240, 240));
    p.drawEllipse(QPointF(50, 40), 12, 12);
    return img;
}

TEST(ExtractContour, SilhouetteCoversTheSubjectAndKeepsItsEnclosedHole) {
    const auto [preview, maskBytes] = ImageConversionUtils::extractContour(ImageCodec::encodePng(ringPicture()));
    const QImage mask = decoded(maskBytes);
    ASSERT_EQ(mask.size(), QSize(100, 80));
    // The two counts add up to the whole picture, which proves that the mask has no in-between
    // values from smoothing.
    EXPECT_EQ(count(mask, kInside) + count(mask, kBackground), 100 * 80);
    EXPECT_EQ(mask.pixel(50, 40), kInside);  // the enclosed hole
    // This pixel is 25 above the centre, between the radii 12 and 30. The one checked at y = 74 is
    // 34 below it and so outside the ring.
    EXPECT_EQ(mask.pixel(50, 15), kInside);  // the ring
    EXPECT_EQ(mask.pixel(5, 5), kBackground);
    EXPECT_EQ(mask.pixel(50, 74), kBackground);
    // The outline straddles the silhouette's edge and leaves the far background as it was.
    const QImage outlined = decoded(preview);
    EXPECT_EQ(outlined.pixel(5, 5), 0xFFF0F0F0);
    int ring = 0;
    // The middle row crosses the silhouette's edge twice, near x = 20 and x = 80. Between 4 and 10
    // outline pixels in total means a line about 2 to 5 wide at each crossing.
    for (int x = 0; x < 100; ++x) ring += outlined.pixel(x, 40) == kInside;
    EXPECT_GE(ring, 4);
    EXPECT_LE(ring, 10);
    EXPECT_EQ(outlined.pixel(50, 40), 0xFFF0F0F0);  // the hole is inside: no outline there
}

TEST(ExtractContour, AllBackgroundGivesAnEmptyMaskNoOutlineAndNoPath) {
    // A picture of small steps: each channel stays within a range of 29 values, so no pixel is
    // more than 28 away from the corner's in any channel. The extraction must still take it all as
    // background.
    QImage img(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) img.setPixel(x, y, qRgb(100 + (x + y) % 29, 150 - x % 29, 50 + y % 29));
    const QByteArray input = ImageCodec::encodePng(img);
    const auto [preview, maskBytes] = ImageConversionUtils::extractContour(input);
    EXPECT_EQ(count(decoded(maskBytes), kBackground), 40 * 30);
    EXPECT_TRUE(decoded(preview) == img.convertToFormat(QImage::Format_ARGB32));
    // Tracing a mask without any inside gives an empty path, not an error.
    EXPECT_EQ(pathData(ImageConversionUtils::importOriginal(maskBytes)), QString());
}

TEST(ExtractContour, OneTransparentBorderPixelLetsAlphaAloneDecide) {
    QImage img(90, 90, QImage::Format_ARGB32);
    img.fill(QColor(10, 10, 10));  // everything like the corner colour
    // A single transparent pixel on the border switches the rule: from then on alpha decides and
    // colour is ignored. Without it this evenly coloured area would match its own corner.
    img.setPixel(89, 45, 0x00000000);
    for (int y = 25; y < 65; ++y)
        for (int x = 25; x < 65; ++x) img.setPixel(x, y, 0x00FFFFFF);  // a transparent hole inside
    const QImage mask = decoded(ImageConversionUtils::extractContour(ImageCodec::encodePng(img)).second);
    EXPECT_EQ(mask.pixel(5, 5), kInside);        // colour is not compared
    // The opposite of the ring picture, where an enclosed area in the background colour counts as
    // inside. With alpha deciding, an enclosed area does not need a path to the border to be
    // background.
    EXPECT_EQ(mask.pixel(45, 45), kBackground);  // the enclosed transparent hole is background
}

TEST(ExtractContour, ASeedOnASubjectTouchingTheBorderEndsInside) {
    // The subject fills the left columns; border entries 0, 5, 10 ... of the first column are seeds
    // there and are marked background alone, which the blur and the threshold take back.
    QImage img(60, 40, QImage::Format_RGB32);
    img.fill(QColor(250, 250, 250));
    QPainter p(&img);
    p.fillRect(QRect(0, 5, 25, 30), QColor(20, 90, 160));
    // Ends the painter before the picture is changed directly and encoded.
    p.end();
    img.setPixel(0, 0, qRgb(250, 250, 250));
    const QImage mask = decoded(ImageConversionUtils::extractContour(ImageCodec::encodePng(img)).second);
    // These rows are multiples of 5 and lie within the subject's rows 5 to 34, so they are the
    // very seed pixels that were first marked as background.
    for (int y : {10, 15, 20, 25}) EXPECT_EQ(mask.pixel(0, y), kInside) << y;
    EXPECT_EQ(mask.pixel(50, 20), kBackground);
}

TEST(ExtractContour, UnderThreePixelsHighOrWideThePreviewIsTheInput) {
    for (QSize size : {QSize(2, 40), QSize(40, 2), QSize(1, 1)}) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::white);
        // One pixel of another colour keeps the picture from being uniform. The 1 x 1 case has no
        // room for a second colour and is made black.
        if (size.width() > 1) img.setPixel(size.width() / 2, 0, qRgb(200, 0, 0));
        else img.setPixel(0, 0, qRgb(0, 0, 0));
        const QImage preview = decoded(ImageConversionUtils::extractContour(ImageCodec::encodePng(img)).first);
        EXPECT_TRUE(preview == img.convertToFormat(QImage::Format_ARGB32)) << size.width() << "x" << size.height();
    }
}

// Each round feeds its mask into the next, so the change adds up. The count must fall or rise in
// every round, and twelve rounds must be enough to reach an empty or a full mask.
TEST(OutlineEditing, RepeatedShrinkVanishesAndRepeatedGrowFills) {
    const QByteArray picture = ImageCodec::encodePng(ringPicture());
    const QByteArray start = ImageConversionUtils::extractContour(picture).second;
    const int initial = count(decoded(start), kInside);

    QByteArray mask = start;
    int last = initial;
    // Stopping at zero matters: one more round on an empty mask could not make the count smaller,
    // and the strict comparison would fail.
    for (int i = 0; i < 12 && last > 0; ++i) {
        // The result is a pair: the outlined picture at 0 and the new mask at 1. The original
        // picture goes in every time, so outlines do not pile up.
        mask = ImageConversionUtils::imageDeleteTo({picture, mask}).at(1);
        const int now = count(decoded(mask), kInside);
        EXPECT_LT(now, last) << i;
        last = now;
    }
    EXPECT_EQ(last, 0);

    mask = start;
    last = initial;
    for (int i = 0; i < 12 && last < 100 * 80; ++i) {
        mask = ImageConversionUtils::imagePlusTo({picture, mask}).at(1);
        const int now = count(decoded(mask), kInside);
        EXPECT_GT(now, last) << i;
        last = now;
    }
    EXPECT_EQ(last, 100 * 80);
}

TEST(OutlineEditing, OutlineIsDrawnOnAFreshPictureEachTime) {
    const QByteArray picture = ImageCodec::encodePng(ringPicture());
    const QByteArray mask = ImageConversionUtils::extractContour(picture).second;
    // Both calls start from the same picture and the same mask, so their outlines can be compared
    // with each other.
    const QList<QByteArray> grown = ImageConversionUtils::imagePlusTo({picture, mask});
    const QList<QByteArray> shrunk = ImageConversionUtils::imageDeleteTo({picture, mask});
    ASSERT_EQ(grown.size(), 2);
    // The grown outline lies further out than the shrunk one on the middle row.
    auto firstOutline = [](const QImage& img) {
        // Scans the middle row from the left for the first outline pixel. A grown contour meets
        // that row further left, at a smaller x.
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, 40) == kInside) return x;
        return -1;
    };
    EXPECT_LT(firstOutline(decoded(grown[0])), firstOutline(decoded(shrunk[0])));
}

TEST(OutlineEditing, AMaskOfAnotherSizeIsReadAtTheTopLeftAndTheResultHasThePicturesSize) {
    const QByteArray picture = ImageCodec::encodePng(ringPicture());
    // The mask is inside everywhere but covers just the top left 30 x 20 of a 100 x 80 picture.
    // Stretched to the picture's size it would make (90, 70) inside, which the check below
    // excludes.
    QImage small(30, 20, QImage::Format_ARGB32);
    small.fill(kInside);
    const QList<QByteArray> out = ImageConversionUtils::imagePlusTo({picture, ImageCodec::encodePng(small)});
    const QImage mask = decoded(out.at(1));
    EXPECT_EQ(mask.size(), QSize(100, 80));
    EXPECT_EQ(mask.pixel(5, 5), kInside);
    EXPECT_EQ(mask.pixel(90, 70), kBackground);
    // A list without a mask raises the same error as bytes that cannot be decoded.
    EXPECT_THROW(ImageConversionUtils::imagePlusTo({picture}), ImageDecodeError);
}

TEST(ImportOriginal, TracesTheInsideAndReplacesEveryBlack) {
    QImage mask(30, 20, QImage::Format_ARGB32);
    mask.fill(kBackground);
    // Fills a block of 16 x 10 pixels. The three pixels set at x = 25 to 27 do not touch it, so
    // the trace is expected to hold two subpaths.
    for (int y = 5; y < 15; ++y)
        for (int x = 4; x < 20; ++x) mask.setPixel(x, y, kInside);
    mask.setPixel(25, 10, 0x801ECAD3);  // the contour colour at any alpha counts
    mask.setPixel(26, 10, 0x801ECAD3);
    mask.setPixel(27, 10, 0x801ECAD3);
    const QString svg = ImageConversionUtils::importOriginal(ImageCodec::encodePng(mask));
    EXPECT_FALSE(svg.contains(QStringLiteral("black")));
    // The tracer's black is replaced by white, so the word must be gone from the whole document
    // and not just from the first path.
    EXPECT_TRUE(svg.contains(QStringLiteral("fill=\"#FFFFFF\"")));
    EXPECT_EQ(subpaths(svg), 2);
    EXPECT_EQ(attribute(svg, "width"), "30.0");
}

TEST(ConversionFailures, UndecodableBytesRaiseTheErrorThroughAFuture) {
    const QByteArray junk("definitely not an image");
    EXPECT_THROW(ImageConversionUtils::extractContour(junk), ImageDecodeError);
    EXPECT_THROW(ImageConversionUtils::importOriginal(junk), ImageDecodeError);
    // The picture is valid here and the mask is not, so the second entry is checked as well as the
    // first.
    EXPECT_THROW(ImageConversionUtils::imagePlusTo({ImageCodec::encodePng(ringPicture()), junk}), ImageDecodeError);
    EXPECT_THROW(ImageConversionUtils::imageDeleteTo({junk}), ImageDecodeError);
    // The exception thrown in the worker is kept in the future and thrown again by
    // waitForFinished(), with its type intact.
    QFuture<std::pair<QByteArray, QByteArray>> f = QtConcurrent::run(&ImageConversionUtils::extractContour, junk);
    EXPECT_THROW(f.waitForFinished(), ImageDecodeError);
}

TEST(ConversionConcurrency, EightCallsAtOnceMatchOneAtATime) {
    std::vector<QByteArray> inputs;
    for (quint32 seed = 0; seed < 8; ++seed) inputs.push_back(ImageCodec::encodePng(tracerpictures::photo(120, 90, seed)));
    // The results of single calls are computed first and serve as the reference. The inputs differ
    // by seed, so state shared between parallel calls would show up as a result that does not
    // match its input.
    std::vector<std::pair<QByteArray, QByteArray>> alone;
    for (const QByteArray& in : inputs) alone.push_back(ImageConversionUtils::extractContour(in));
    QList<QFuture<std::pair<QByteArray, QByteArray>>> futures;
    for (const QByteArray& in : inputs) futures << QtConcurrent::run(&ImageConversionUtils::extractContour, in);
    // result() waits for its call to finish. The comparison covers the encoded bytes of both the
    // preview and the mask.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(futures[i].result() == alone[size_t(i)]) << i;
}

TEST(ConversionLog, EachOperationWritesItsDebugLineAlsoFromAWorker) {
    QTemporaryDir dir;
    LoggerManager& log = LoggerManager::instance();
    // The logger is shared by the whole process, so its output is sent to a temporary directory
    // for this test.
    log.setCacheDir(dir.path());
    const QByteArray picture = ImageCodec::encodePng(ringPicture());
    const QByteArray mask = ImageConversionUtils::extractContour(picture).second;
    ImageConversionUtils::imageDeleteTo({picture, mask});
    // Runs in a worker thread while the other operations ran in this one, so the log must take
    // lines from both.
    QFuture<QString> traced = QtConcurrent::run(&ImageConversionUtils::importOriginal, mask);
    ASSERT_TRUE(testutil::finish(traced));
    testutil::drainEvents();
    // The file is read only after the worker is done, waiting events have run and the logger has
    // been flushed. Otherwise the last line could be missing.
    log.flush();
    const QString text = testutil::linesOf(log.currentFile()).join(u'\n');
    // The logger outlives the test, so it is pointed elsewhere before the temporary directory is
    // deleted. The text has been read by then.
    log.setCacheDir(QString());
    EXPECT_TRUE(text.contains("TAG:ImageConversionUtils ||: extractContour()")) << text.toStdString();
    EXPECT_TRUE(text.contains("TAG:ImageConversionUtils ||: imageDeleteTo() twoImages.length:2")) << text.toStdString();
    EXPECT_TRUE(text.contains("TAG:ImageConversionUtils ||: importOriginal()")) << text.toStdString();
}

}  // namespace
