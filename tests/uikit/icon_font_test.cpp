// The icon font holds every code point of the kit and draws each as a distinct, visible glyph.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <set>

#include "theme/icon_font.h"
#include "theme/theme_data.h"

namespace {

QImage drawGlyph(char16_t cp) {
    QImage img(48, 48, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(IconFont::font(40));
    p.setPen(Qt::black);
    p.drawText(img.rect(), Qt::AlignCenter, IconFont::glyph(cp));
    return img;
}

int inkPixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += qGray(img.pixel(x, y)) < 128;
    return n;
}

}  // namespace

TEST(IconFont, FileHoldsEveryCodePointOfTheKit) {
    QRawFont raw(QStringLiteral(":/assets/fonts/iconfont.ttf"), 24);
    ASSERT_TRUE(raw.isValid());
    EXPECT_EQ(raw.familyName(), QStringLiteral("iconfont"));
    for (char16_t cp : IconFont::codePoints()) {
        EXPECT_TRUE(raw.supportsCharacter(QChar(cp))) << "missing glyph 0x" << std::hex << int(cp);
    }
    // The code points that callers name in decimal.
    for (int cp : {58989, 58975, 58977, 59000, 59001, 59017, 58965, 58961, 59078, 59079, 58941}) {
        EXPECT_TRUE(raw.supportsCharacter(QChar(char16_t(cp)))) << cp;
    }
}

TEST(IconFont, IsRegisteredWithTheApplicationFonts) {
    EXPECT_TRUE(AppFonts::registerApplicationFonts().contains(QStringLiteral("iconfont")));
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("iconfont")));
}

TEST(IconFont, EachGlyphDrawsItsOwnVisibleShape) {
    std::set<QByteArray> seen;
    for (char16_t cp : IconFont::codePoints()) {
        const QImage img = drawGlyph(cp);
        EXPECT_GT(inkPixels(img), 40) << "glyph 0x" << std::hex << int(cp) << " draws (almost) nothing";
        const QByteArray bits(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes());
        EXPECT_TRUE(seen.insert(bits).second) << "glyph 0x" << std::hex << int(cp) << " looks like another one";
    }
    // A code point the font lacks draws nothing (no fallback box from another font).
    EXPECT_EQ(inkPixels(drawGlyph(0xE000)), 0);
}
