// Colour cleaning: connected and whole-picture removal, refused clicks, scaling and old erased pixels.
#include <gtest/gtest.h>

#include "core/graphic/common/layer_mixin.h"
#include "pages/image_conversion/image_conversion_utils.h"
#include "platform/image_codec.h"

namespace {

// Checks colour cleaning on a small picture whose areas lie at known colour distances from each
// other. A request carries the encoded picture, the clicked point, the height at which it is shown
// and a removal type; doColorCleaning returns new image bytes, or no value when the click is
// refused. The tests decode those bytes and sample one pixel of each area.
const QRgb kLeft = qRgb(10, 10, 10);
const QRgb kRight = qRgb(20, 10, 10);  // 10 away from kLeft
const QRgb kIsland = qRgb(10, 10, 12);  // 2 from kLeft, 12 from kRight, inside the right area
const QRgb kRemoved = qRgba(255, 254, 253, 0);

// 20 x 10: left half kLeft, right half kRight with a kIsland pixel at (15, 5); (18, 8) transparent
// and (17, 2) already carrying the erased colour.
QImage cleaningPicture() {
    QImage img(20, 10, QImage::Format_ARGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) img.setPixel(x, y, x < 10 ? kLeft : kRight);
    img.setPixel(15, 5, kIsland);
    // Alpha 0 makes this pixel a refused starting point, although its colour differs from the
    // erased one.
    img.setPixel(18, 8, qRgba(40, 40, 40, 0));
    img.setPixel(17, 2, qRgb(255, 254, 253));
    return img;
}

// The shown height defaults to the picture's own 10 rows, so click coordinates are pixel
// coordinates unless a case passes another height.
ColorCleaningRequest cleaningRequest(double x, double y, int type, double imgHeight = 10) {
    return {ImageCodec::encodePng(cleaningPicture()), x, y, imgHeight, 10, type};
}

// A refused or undecodable result becomes a null image, whose size fails the check before any
// pixel is read. The conversion gives every result the same pixel format, so alpha can be compared
// too.
QImage cleaned(const std::optional<QByteArray>& bmp) {
    if (!bmp) return {};
    auto img = ImageCodec::decode(*bmp);
    return img ? img->convertToFormat(QImage::Format_ARGB32) : QImage();
}

struct CleaningCase {
    const char* name;
    ColorCleaningRequest request;
    bool leftRemoved, rightRemoved, islandRemoved;
};

class Cleaning : public ::testing::TestWithParam<CleaningCase> {};

// The island tells the modes apart: at distance 2 from the left colour it goes with the left area
// only in whole-picture removal, as the right area separates them. At distance 12 from the right
// colour it survives a click beside it.
TEST_P(Cleaning, RemovesExactlyTheExpectedAreas) {
    const CleaningCase& c = GetParam();
    const QImage out = cleaned(ImageConversionUtils::doColorCleaning(c.request));
    ASSERT_EQ(out.size(), QSize(20, 10));
    EXPECT_EQ(out.pixel(3, 4), c.leftRemoved ? kRemoved : kLeft);
    EXPECT_EQ(out.pixel(12, 7), c.rightRemoved ? kRemoved : kRight);
    EXPECT_EQ(out.pixel(15, 5), c.islandRemoved ? kRemoved : kIsland);
    // The old erased pixel vanishes at any successful call; transparent stays transparent.
    EXPECT_EQ(out.pixel(17, 2), kRemoved);
    EXPECT_EQ(qAlpha(out.pixel(18, 8)), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Cleaning,
    ::testing::Values(CleaningCase{"ConnectedOnly", cleaningRequest(3, 4, 1), true, false, false},
                      CleaningCase{"WholePicture", cleaningRequest(3, 4, 0), true, false, true},
                      CleaningCase{"RightArea", cleaningRequest(12, 7, 1), false, true, false},
                      // Shown at half size: the height ratio scales both axes (6, 3.5) -> (12, 7).
                      CleaningCase{"HalfSizeClick", cleaningRequest(6, 3.5, 1, 5), false, true, false},
                      CleaningCase{"OtherTypeSelectsNothing", cleaningRequest(3, 4, 2), false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CleaningRefused, ClicksOnNothingToCleanOrOutsideThePictureGiveNothing) {
    // The right and bottom limits are exclusive: column 20 is already outside a picture 20 wide.
    // The click at -0.5 needs a check of its own, since cutting off the fraction would turn it
    // into column 0.
    const struct {
        const char* name;
        ColorCleaningRequest request;
    } cases[] = {
        {"transparent start", cleaningRequest(18, 8, 1)},
        {"erased start", cleaningRequest(17, 2, 1)},
        {"right of the picture", cleaningRequest(20, 4, 1)},
        {"below the picture", cleaningRequest(3, 10, 1)},
        {"left of the picture", cleaningRequest(-0.5, 4, 1)},
        {"zero height", cleaningRequest(3, 4, 1, 0)},
        {"negative height", cleaningRequest(3, 4, 1, -10)},
    };
    for (const auto& c : cases) EXPECT_FALSE(ImageConversionUtils::doColorCleaning(c.request).has_value()) << c.name;
}

TEST(CleaningRefused, AnAreaRemovedBeforeCannotBeRemovedAgain) {
    const std::optional<QByteArray> first = ImageConversionUtils::doColorCleaning(cleaningRequest(3, 4, 1));
    ASSERT_TRUE(first.has_value());
    ColorCleaningRequest again = cleaningRequest(3, 4, 1);
    // Feeds the first result back in, so the same click now starts on a pixel that is already
    // erased.
    again.imageData = *first;
    EXPECT_FALSE(ImageConversionUtils::doColorCleaning(again).has_value());
}

// Bytes that are no picture throw, unlike a refused click, which returns no value; callers have to
// handle both.
TEST(CleaningRefused, UndecodableBytesRaiseTheDecodeError) {
    ColorCleaningRequest r = cleaningRequest(3, 4, 1);
    r.imageData = QByteArray("junk");
    EXPECT_THROW(ImageConversionUtils::doColorCleaning(r), ImageDecodeError);
}

TEST(CleaningDistance, IsTheSumOfChannelDifferencesWithoutAlpha) {
    // The differences are 10, 20 and 5, which add up to 35; the alphas 0 and 255 add nothing.
    // Black against white gives the largest distance, 3 * 255 = 765.
    EXPECT_EQ(ImageConversionUtils::getColorDistance(qRgba(10, 20, 30, 0), qRgba(0, 40, 25, 255)), 35);
    EXPECT_EQ(ImageConversionUtils::getColorDistance(qRgb(0, 0, 0), qRgb(255, 255, 255)), 765);
}

}  // namespace
