// Every character of every translation has a glyph in a font the application registers, and the
// application's own text font reaches it: no text shows boxes, whatever fonts the desktop has.
// ctest runs these tests with a font configuration that knows no font (extra.cmake), as the
// desktop's own fonts would draw the texts whether or not the application registered any.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <algorithm>
#include <iterator>
#include <string>

#include "localization/locale_manager.h"
#include "localization/properties.h"
#include "theme/text_style.h"
#include "theme/theme_data.h"

namespace {

// The distinct characters (code points) of every text of one translation file.
QList<char32_t> charactersOf(const QString& assetPath) {
    auto p = Properties::fromString(LocaleManager::loadAssetString(assetPath));
    QSet<char32_t> seen;
    for (const QString& key : p->keys())
        for (char32_t c : p->get(key)->toUcs4()) seen.insert(c);
    QList<char32_t> out(seen.begin(), seen.end());
    std::sort(out.begin(), out.end());
    return out;
}

QString hex(char32_t c) { return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper(); }

bool drawable(char32_t c) { return QChar::category(c) != QChar::Other_Control && c != U'\n' && c != U'\t'; }

// The families in reach that the application did not register, aside from the generic names Qt
// always lists (they stand for whatever fontconfig resolves them to).
std::string systemFamilies(const QStringList& registered) {
    const QStringList generic{QStringLiteral("Serif"), QStringLiteral("Sans Serif"), QStringLiteral("Monospace")};
    QStringList system;
    for (const QString& family : QFontDatabase::families())
        if (!registered.contains(family) && !generic.contains(family)) system << family;
    return system.join(QStringLiteral(", ")).toStdString();
}
constexpr const char* kNoSystemFonts =
    "the desktop's fonts are in reach (ctest points PENWICK_TEST_FONTCONFIG_FILE at a configuration without fonts)";

class FontCoverage : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override {
        families = AppFonts::registerApplicationFonts();
        ASSERT_EQ(systemFamilies(families), "") << kNoSystemFonts;
        ASSERT_FALSE(AppFonts::fallbackFamilies().isEmpty())
            << "no fallback font (scripts/install-deps.sh installs fonts-wqy-microhei and fonts-droid-fallback)";
    }
    QStringList families;
};

TEST_P(FontCoverage, EveryCharacterHasAGlyphInARegisteredFont) {
    // Each registered family on its own, without Qt's merging from system fonts.
    QList<QFontMetrics> own;
    for (const QString& family : families) {
        QFont f(family);
        f.setStyleStrategy(QFont::NoFontMerging);
        own << QFontMetrics(f);
    }
    // The styles' text font as the widgets use it, with merging: it must reach the fallback.
    QFont text = curStyleEN().toFont();
    text.setPixelSize(14);
    const QFontMetrics shown(text);

    QStringList uncovered, unreached;
    for (char32_t c : charactersOf(GetParam())) {
        if (!drawable(c)) continue;
        if (std::none_of(own.begin(), own.end(), [c](const QFontMetrics& m) { return m.inFontUcs4(c); })) uncovered << hex(c);
        if (!shown.inFontUcs4(c)) unreached << hex(c);
    }
    EXPECT_TRUE(uncovered.isEmpty()) << "no registered font has " << uncovered.join(' ').toStdString();
    EXPECT_TRUE(unreached.isEmpty()) << "the text font does not reach " << unreached.join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Translations, FontCoverage, ::testing::ValuesIn(LocaleManager::assetPaths()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             QString name = info.param.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
                             return name.remove(QStringLiteral("panel_")).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
                         });

// What a user sees: a Korean and a Chinese line in the text font draw as many different glyph
// shapes as they have characters, not one box repeated.
TEST(FontFallback, CjkTextDrawsDistinctGlyphsNotBoxes) {
    ASSERT_TRUE(std::any_of(std::begin(AppFonts::kFallbackFontPaths), std::end(AppFonts::kFallbackFontPaths),
                            [](const char* path) { return QFileInfo::exists(QString::fromLatin1(path)); }))
        << "no fallback font (scripts/install-deps.sh installs fonts-wqy-microhei and fonts-droid-fallback)";
    ASSERT_EQ(systemFamilies(AppFonts::registerApplicationFonts()), "") << kNoSystemFonts;
    QFont text = curStyleEN().toFont();
    text.setPixelSize(24);
    auto glyphImage = [&text](const QString& s) {
        QImage img(40, 40, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setFont(text);
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, 40, 40), Qt::AlignCenter, s);
        return img;
    };
    for (const QString& line : {QStringLiteral("연결할 수"), QStringLiteral("无法连接："), QStringLiteral("接続できない")}) {
        SCOPED_TRACE(line.toStdString());
        QList<QImage> seen;
        for (const QChar ch : line) {
            if (ch.isSpace()) continue;
            const QImage img = glyphImage(ch);
            EXPECT_FALSE(seen.contains(img)) << "two characters drew the same shape";
            seen << img;
        }
    }
}

}  // namespace
