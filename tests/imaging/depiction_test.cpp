// Colour depiction: regions, palette, main colours, specks, frame and transparency, and the traced
// per-colour SVGs.
#include <gtest/gtest.h>

#include <QPainter>
#include <QtConcurrent>

#include "core/graphic/common/layer_mixin.h"
#include "pages/image_conversion/image_conversion_utils.h"
#include "platform/image_codec.h"
#include "support/test_util.h"

namespace {

// Opaque light grey expected in the outermost ring of pixels wherever the source is opaque there.
// The alpha byte is FF, so it compares directly with what pixel() returns for an ARGB32 image.
constexpr QRgb kFrameColour = 0xFFF2F3F5;

// Vertical stripes of the given colours and widths, inside a one-pixel border of the first colour.
QImage depictStripes(const QList<QRgb>& colours, const QList<int>& widths, int height) {
    // The border takes one column on each side, hence the start value of 2. Widths {9, 9} give 20
    // columns: 0 and 19 are border, 1 to 9 the first stripe and 10 to 18 the second.
    int width = 2;
    for (int wdt : widths) width += wdt;
    QImage img(width, height, QImage::Format_ARGB32);
    // The loops below paint rows 1 to height - 2 inside the border columns, so this fill is what
    // colours the border. colours must not be empty, and widths needs an entry for each colour.
    img.fill(colours.first());
    int x = 1;
    for (qsizetype i = 0; i < colours.size(); ++i) {
        for (int c = 0; c < widths[i]; ++c, ++x)
            for (int y = 1; y + 1 < height; ++y) img.setPixel(x, y, colours[i]);
    }
    return img;
}

// The expectation does not stop the test, so a failed decode yields a null image. Converting to
// ARGB32 lets callers compare pixels with qRgb and qRgba values, alpha included.
QImage depictDecoded(const QByteArray& bmp) {
    auto img = ImageCodec::decode(bmp);
    EXPECT_TRUE(img.has_value());
    return img ? img->convertToFormat(QImage::Format_ARGB32) : QImage();
}

// Takes the picture through bytes in both directions: PNG in, BMP out, decoded again. Pixels
// checked by the tests have therefore survived the BMP encoding too. "BM" is the signature that
// opens a BMP file.
std::pair<QImage, QList<QRgb>> depictRun(const QImage& picture) {
    const auto [bmp, colours] = ImageConversionUtils::doDepicting(ImageCodec::encodePng(picture));
    EXPECT_TRUE(bmp.startsWith("BM"));
    return {depictDecoded(bmp), colours};
}

// Each stripe fills 9 x 10 = 90 interior pixels, which makes the tie. The frame points are two
// corners, one on the left edge and one on the top edge.
TEST(Depiction, FlatAreasBecomeTheirOwnAverageInCreationOrder) {
    const QRgb red = qRgb(200, 0, 0), blue = qRgb(0, 0, 200);
    const auto [w, colours] = depictRun(depictStripes({red, blue}, {9, 9}, 12));
    EXPECT_EQ(colours, (QList<QRgb>{red, blue}));  // equal counts: the earlier entry first
    EXPECT_EQ(w.pixel(5, 5), red);
    EXPECT_EQ(w.pixel(15, 5), blue);
    for (QPoint frame : {QPoint(0, 0), QPoint(19, 11), QPoint(0, 6), QPoint(10, 0)})
        EXPECT_EQ(w.pixel(frame), kFrameColour) << frame.x() << "," << frame.y();
}

TEST(Depiction, AnAreaWithin30OfAnEarlierOneSharesItsEntryAndColour) {
    // c differs from a by 20, 10 and 29, so each channel stays below 30 although the differences
    // add up to 59. Comparing the sum with 30 would keep the two areas apart.
    const QRgb a = qRgb(200, 0, 0), b = qRgb(0, 0, 200), c = qRgb(220, 10, 29);
    const auto [w, colours] = depictRun(depictStripes({a, b, c}, {5, 8, 5}, 12));
    // a and c together (100 px) outnumber b (80 px).
    EXPECT_EQ(colours, (QList<QRgb>{a, b}));
    // Column 16 lies in the third stripe (14 to 18). It shows a itself, not c and not a mean of
    // the two.
    EXPECT_EQ(w.pixel(16, 5), a);
}

TEST(Depiction, ElevenEntriesGiveTenMainColoursAndTheRestTakeTheNearest) {
    // Any two of these differ by at least 100 in some channel, so none shares an entry with
    // another and eleven entries arise.
    const QList<QRgb> colours = {qRgb(0, 0, 0),     qRgb(100, 0, 0),   qRgb(200, 0, 0),   qRgb(0, 100, 0),
                                 qRgb(0, 200, 0),   qRgb(0, 0, 100),   qRgb(0, 0, 200),   qRgb(100, 100, 0),
                                 qRgb(200, 200, 0), qRgb(0, 100, 100), qRgb(200, 0, 180)};
    // Ten interior rows make 50 pixels for each of the first ten stripes and 30 for the last,
    // which is still enough for an entry of its own.
    QList<int> widths(10, 5);
    widths.append(3);  // the last stripe has the smallest count
    const auto [w, main] = depictRun(depictStripes(colours, widths, 12));
    EXPECT_EQ(main, colours.mid(0, 10));
    // (200, 0, 180) lies 180 from (200, 0, 0) and 220 from (0, 0, 200).
    EXPECT_EQ(w.pixel(52, 5), qRgb(200, 0, 0));
    // The loops leave out the one-pixel frame, whose grey is not a main colour.
    for (int y = 1; y < 11; ++y)
        for (int x = 1; x < w.width() - 1; ++x) ASSERT_TRUE(main.contains(w.pixel(x, y))) << x << "," << y;
}

TEST(Depiction, SpecksTakeATypicalNeighbourAndALonePixelTheColourAbove) {
    const QRgb grey = qRgb(100, 100, 100), blue = qRgb(0, 0, 200);
    QImage img(20, 20, QImage::Format_ARGB32);
    img.fill(grey);
    for (int y = 8; y < 10; ++y)
        for (int x = 8; x < 10; ++x) img.setPixel(x, y, blue);  // a 4-pixel speck
    // Row 0 belongs to the frame, so the pixel above this one has the frame colour and is copied
    // down. The lone pixel at (12, 12) has grey above it and turns grey.
    img.setPixel(5, 1, blue);                                  // a lone pixel under the frame
    img.setPixel(12, 12, blue);                                // a lone pixel inside the grey
    const auto [w, colours] = depictRun(img);
    // Neither the speck nor the lone pixels leave a trace in the palette.
    EXPECT_EQ(colours, QList<QRgb>{grey});
    EXPECT_EQ(w.pixel(8, 8), grey);
    EXPECT_EQ(w.pixel(9, 9), grey);
    EXPECT_EQ(w.pixel(5, 1), kFrameColour);
    EXPECT_EQ(w.pixel(12, 12), grey);
}

TEST(Depiction, TransparentPixelsAndFrameBecomeTransparentGreyThroughTheBmp) {
    QImage img(20, 12, QImage::Format_ARGB32);
    img.fill(qRgb(0, 150, 0));
    // Columns 0 to 5 are cleared over the full height, so the transparent part includes a piece of
    // the frame as well as interior pixels.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 6; ++x) img.setPixel(x, y, qRgba(0, 0, 0, 0));
    const auto [w, colours] = depictRun(img);
    // The comparison covers alpha, so the BMP has to carry an alpha channel, and the 22s must
    // survive under alpha 0.
    EXPECT_EQ(w.pixel(0, 0), qRgba(22, 22, 22, 0));
    EXPECT_EQ(w.pixel(3, 5), qRgba(22, 22, 22, 0));
    EXPECT_EQ(w.pixel(19, 0), kFrameColour);
    EXPECT_EQ(w.pixel(12, 5), qRgb(0, 150, 0));
    // Checks for membership, not for the whole list, so whether the transparent area adds an entry
    // is left open.
    EXPECT_TRUE(colours.contains(qRgb(0, 150, 0)));
}

TEST(Depiction, ARegionAveragingTheWaitingColourIsRepaintedLikeAWaitingPixel) {
    const QRgb grey = qRgb(100, 100, 100);
    QImage img(20, 20, QImage::Format_ARGB32);
    img.fill(grey);
    // The square has 25 pixels, over the limit of 20, so it earns a palette entry. Its colour is
    // also the mark for waiting pixels, which is why the area ends up grey while the list still
    // names the colour.
    for (int y = 6; y < 11; ++y)
        for (int x = 6; x < 11; ++x) img.setPixel(x, y, qRgb(250, 5, 5));
    const auto [w, colours] = depictRun(img);
    EXPECT_EQ(colours, (QList<QRgb>{grey, qRgb(250, 5, 5)}));
    for (int y = 6; y < 11; ++y)
        for (int x = 6; x < 11; ++x) ASSERT_EQ(w.pixel(x, y), grey) << x << "," << y;
}

TEST(Depiction, NoRegionOver20PixelsGivesNoColours) {
    QImage img(6, 6, QImage::Format_RGB32);  // 16 interior pixels
    img.fill(qRgb(10, 20, 30));
    const auto [w, colours] = depictRun(img);
    EXPECT_TRUE(colours.isEmpty());
    // An empty colour list yields an empty list of SVGs and no error.
    EXPECT_TRUE(ImageConversionUtils::importOriginalForDepict(ImageCodec::encodePng(img), colours).isEmpty());
}

TEST(Depiction, OneSvgPerColourFilledWithItAndAnUnmatchedColourHasNoArea) {
    const QRgb red = qRgb(200, 0, 0), blue = qRgb(0, 0, 200);
    const auto [bmp, colours] = ImageConversionUtils::doDepicting(ImageCodec::encodePng(depictStripes({red, blue}, {9, 9}, 12)));
    // The third colour does not occur in the picture but still gets an SVG, so a result's index
    // matches the index of its colour.
    const QStringList svgs = ImageConversionUtils::importOriginalForDepict(bmp, {red, blue, qRgb(1, 2, 3)});
    ASSERT_EQ(svgs.size(), 3);
    // 200 is c8 in hexadecimal, so the fill must be the requested colour, and no "black" may
    // remain in the text.
    EXPECT_TRUE(svgs[0].contains(QStringLiteral("fill=\"#c80000\""))) << svgs[0].toStdString();
    EXPECT_TRUE(svgs[1].contains(QStringLiteral("fill=\"#0000c8\""))) << svgs[1].toStdString();
    EXPECT_FALSE(svgs[0].contains(QStringLiteral("black")));
    EXPECT_TRUE(svgs[2].contains(QStringLiteral("d=\"\""))) << svgs[2].toStdString();
}

TEST(Depiction, HexTextIsLowerCaseAndPadded) {
    // 30 is 1e, 202 is ca and 211 is d3. In the next case 0 and 5 need a leading zero to keep two
    // digits per channel.
    EXPECT_EQ(ImageConversionUtils::rgbToHex(30, 202, 211), QStringLiteral("#1ecad3"));
    EXPECT_EQ(ImageConversionUtils::rgbToHex(0, 5, 255), QStringLiteral("#0005ff"));
}

TEST(Depiction, UndecodableBytesEndTheWorkersFutureWithAnError) {
    QFuture<std::pair<QByteArray, QList<QRgb>>> f =
        QtConcurrent::run([] { return ImageConversionUtils::doDepicting(QByteArray("not a picture")); });
    // QtConcurrent stores what the worker throws, and waitForFinished rethrows it on this thread.
    // Code waiting on the future can therefore catch the decode error by its type.
    EXPECT_THROW(f.waitForFinished(), ImageDecodeError);
    EXPECT_THROW(ImageConversionUtils::importOriginalForDepict(QByteArray("junk"), {qRgb(1, 1, 1)}), ImageDecodeError);
}

}  // namespace
