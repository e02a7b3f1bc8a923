// devcloud's captcha picture: a PNG the application can show, drawing its code.
#include <gtest/gtest.h>

#include <QImage>

#include "captcha_picture.h"

namespace {
int darkPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += qGray(img.pixel(x, y)) < 0x60;
    return n;
}
QImage picture(const std::string& code, std::uint32_t seed = 7) {
    const std::string png = devcloud::captchaPng(code, seed);
    return QImage::fromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG");
}
}  // namespace

TEST(CaptchaPicture, IsAPngOfTheBoxSizeThatDrawsItsCode) {
    const QImage img = picture("7KQ2");
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(135, 40));
    EXPECT_GT(darkPixels(img), 4 * 12 * 16);  // four characters of at least twelve 4 x 4 cells
    EXPECT_EQ(darkPixels(picture("")), 0);
    EXPECT_NE(picture("7KQ2"), picture("7KQ3"));
    EXPECT_EQ(picture("7KQ2", 1), picture("7KQ2", 1));
}
