/*
 * Checks the theme's colours, text styles, fonts and enumeration texts, first as plain values and
 * then as pixels. The value tests compare colours as 0xAARRGGBB, so a leading FF means opaque. The
 * drawing tests grab widgets into an image and look for exact colours or dark pixels, which shows
 * that the palette, style sheet and font really reach the screen. The default text style also
 * depends on the language stored in the global preferences, so its test installs preferences of
 * its own and removes them again.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "foundation/config/global_instance.h"
#include "theme/app_constants.h"
#include "theme/theme_data.h"

TEST(Theme, LightThemeValues) {
    const ThemeData& t = kLightThemeData();
    EXPECT_EQ(t.brightness, ThemeData::Brightness::light);
    EXPECT_EQ(t.primaryColor.rgba(), 0xFF1ECAD3u);
    EXPECT_EQ(t.primaryColorDark.rgba(), 0xFF131A20u);
    EXPECT_EQ(t.primaryColorLight.rgba(), 0xFFEDFDFFu);
    EXPECT_EQ(t.scaffoldBackgroundColor.rgba(), 0xFFF7F8FAu);
    // Every entry of both text themes is the same style, so a change to one of them alone fails
    // here.
    for (const auto& s : t.textTheme) EXPECT_EQ(s, t.bodyMedium());
    for (const auto& s : t.primaryTextTheme) EXPECT_EQ(s, t.bodyMedium());
    // The palette must carry the theme's own colours: the page background as Window and the
    // primary colour as Highlight.
    EXPECT_EQ(t.palette().color(QPalette::Window).rgba(), 0xFFF7F8FAu);
    EXPECT_EQ(t.palette().color(QPalette::Highlight).rgba(), 0xFF1ECAD3u);
    EXPECT_EQ(kDarkThemeData().scaffoldBackgroundColor.rgba(), 0xFF1B1B2Au);
}

// getCurrentTextStyle() has to read the stored language on each call, since the same process sees
// three answers in a row. For "zh" it names no font family; the colour is the same as for "fr".
TEST(Theme, DefaultTextStyleFollowsTheStoredLanguage) {
    auto& g = GlobalInstance::instance();
    QTemporaryDir dir;
    g.setPreferences(std::make_unique<Preferences>(dir.filePath("p.json")));
    EXPECT_EQ(getCurrentTextStyle().fontFamily, QString("OpenSans"));  // nothing stored
    g.preferences()->setString("local_selected_language_key", "zh");
    EXPECT_FALSE(getCurrentTextStyle().fontFamily.has_value());
    EXPECT_EQ(getCurrentTextStyle().color.rgba(), 0xFF5C636Au);
    EXPECT_EQ(getCurrentTextStyle().fontWeight, 400);
    g.preferences()->setString("local_selected_language_key", "fr");
    EXPECT_EQ(getCurrentTextStyle().fontFamily, QString("OpenSans"));
    EXPECT_EQ(getCurrentTextStyle().color.rgba(), 0xFF5C636Au);
    // Dropped while `dir` still exists, as the preferences refer to a file inside it.
    g.setPreferences(nullptr);
}

// Each row pairs a colour function with its value in the light theme; the loop calls the same
// function with the dark theme too.
TEST(Theme, NamedColours) {
    const struct {
        QColor (*fn)(const ThemeData&);
        QRgb light;
    } cases[] = {
        {ThemeDataExtension::primaryColor10, 0xFFEDFDFF},     {ThemeDataExtension::primaryColor20, 0xFFBAF6F1},
        {ThemeDataExtension::primaryColor40, 0xFF13A4B1},     {ThemeDataExtension::primaryBlue, 0xFF3183FF},
        {ThemeDataExtension::primaryBlue10, 0xFFF4F9FF},      {ThemeDataExtension::primaryBlue20, 0xFFC3E3FF},
        {ThemeDataExtension::primaryRed, 0xFFD32029},         {ThemeDataExtension::primaryGreen, 0xFF00B42A},
        {ThemeDataExtension::primaryYellow, 0xFFF7BA1E},      {ThemeDataExtension::primaryTextColor, 0xFF131A20},
        {ThemeDataExtension::primaryTextColor20, 0xFFC9CDD4}, {ThemeDataExtension::primaryTextColor30, 0xFF92979E},
        {ThemeDataExtension::primaryTextColor40, 0xFF5C636A}, {ThemeDataExtension::primaryBorderColor, 0xFF86909C},
        {ThemeDataExtension::primaryBorderColor20, 0xFFF2F3F5}, {ThemeDataExtension::primaryBorderColor30, 0xFFE5E6EB},
        {ThemeDataExtension::primaryFillColor10, 0xFFF7F8FA}, {ThemeDataExtension::primaryFillColor20, 0xFFF1F5F6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.fn(kLightThemeData()).rgba(), c.light);
        EXPECT_EQ(c.fn(kDarkThemeData()).rgba(), 0xFFFFFFFFu);  // a dark theme gives white
    }
    EXPECT_EQ(ThemeDataExtension::primaryWhite(kLightThemeData()).rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(ThemeDataExtension::primaryWhite(kDarkThemeData()).rgba(), 0xFFFFFFFFu);
}

TEST(Theme, TextDefaultStyleAndButtonStyle) {
    // Each field differs from the defaults, so the checks show which ones are taken over. Size 20
    // and weight 700 give way to 12 and 400, and black to the grey default; only the line height
    // of 1.5 is inherited, unless the caller passes one.
    TextStyle ambient{QString("OpenSans"), QColor(Qt::black), 700, 20, 1.5};
    const TextStyle onlyColour = Styles::textDefaultStyle(ambient, QColor(0xFFD32029));
    EXPECT_EQ(onlyColour.fontSize, 12);
    EXPECT_EQ(onlyColour.fontWeight, 400);
    EXPECT_EQ(onlyColour.color.rgba(), 0xFFD32029u);
    EXPECT_EQ(onlyColour.height, 1.5);  // unchanged
    EXPECT_EQ(Styles::textDefaultStyle(ambient).color.rgba(), 0xFF5C636Au);
    EXPECT_EQ(Styles::textDefaultStyle(ambient, {}, 16, 500, 2.0).height, 2.0);

    // The argument of foreground() and background() says whether the button is hovered. At rest
    // the background is fully transparent, so whatever lies behind shows through.
    const PelButtonStyle on = PelTextButtonStyle::buttonStyle();
    const PelButtonStyle off = PelTextButtonStyle::buttonStyle(false);
    EXPECT_EQ(on.foreground(false).rgba(), 0xFF5C636Au);
    EXPECT_EQ(on.foreground(true).rgba(), 0xFF131A20u);
    EXPECT_EQ(off.foreground(false).rgba(), 0xFFC9CDD4u);
    EXPECT_EQ(off.foreground(true).rgba(), 0xFFC9CDD4u);  // grey also while hovered
    EXPECT_EQ(on.background(true).rgba(), 0xFFF1F5F6u);
    EXPECT_EQ(on.background(false).alpha(), 0);
    EXPECT_EQ(on.cornerRadius, 4);
    EXPECT_EQ(on.iconSize, 24);
}

TEST(Theme, BundledOpenSansDrawsText) {
    // Registration has to come first: without the bundled family, Qt would silently pick another
    // font for the label.
    const QStringList families = AppFonts::registerApplicationFonts();
    EXPECT_TRUE(families.contains("Open Sans")) << families.join(", ").toStdString();
    QFont f = curStyleEN().toFont();
    f.setPixelSize(24);
    // QFontInfo reports the font actually matched, while the QFont would only repeat the family
    // that was asked for.
    EXPECT_TRUE(QFontInfo(f).family().startsWith("Open Sans")) << QFontInfo(f).family().toStdString();

    // A themed label on the page background shows dark text pixels.
    QLabel label("Penwick");
    label.setFont(f);
    label.setPalette(kLightThemeData().palette());
    label.setAutoFillBackground(true);
    label.resize(160, 40);
    const QImage img = label.grab().toImage();
    // Counts pixels clearly darker than the page, whose grey value is about 247. The limit of 50
    // is low, so small differences in how glyph edges are smoothed don't matter.
    int ink = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 160) ++ink;
    EXPECT_GT(ink, 50);
    // Two pixels in from the bottom right corner, away from the text, the page colour must be
    // exact.
    EXPECT_EQ(img.pixel(img.width() - 2, img.height() - 2), 0xFFF7F8FAu);
}

// The text is the type name, a dot and the enumerator exactly as spelled in the code, so renaming
// an enumerator changes it.
TEST(Theme, SharedEnumerationTexts) {
    EXPECT_EQ(enumText(LoginStatus::wait), "LoginStatus.wait");
    EXPECT_EQ(enumText(RegisterErrorStatus::agreenError), "RegisterErrorStatus.agreenError");
    EXPECT_EQ(enumText(UserInfoMenuType::logout), "UserInfoMenuType.logout");
}

TEST(Theme, AppliedThemeDrawsRadioButtonsInItsColours) {
    QWidget w;
    w.setPalette(kLightThemeData().palette());
    w.setStyleSheet(kLightThemeData().styleSheet());
    w.setAutoFillBackground(true);
    // Both buttons are children of `w`, so grabbing `w` draws them and its destructor deletes
    // them.
    auto* on = new QRadioButton("On", &w);
    auto* off = new QRadioButton("Off", &w);
    on->setChecked(true);
    on->setGeometry(10, 10, 80, 24);
    off->setGeometry(10, 40, 80, 24);
    w.resize(120, 80);
    const QImage img = w.grab().toImage();
    // Counts exact matches in the 40 leftmost columns, from row y0 up to but not including y1. The
    // rows 10 to 33 belong to "On" and 40 to 63 to "Off". Smoothed edge pixels have mixed colours
    // and don't count.
    auto count = [&](QRgb c, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 40; ++x)
                if (img.pixel(x, y) == c) ++n;
        return n;
    };
    EXPECT_GT(count(0xFF1ECAD3, 10, 34), 10);  // the selected ring in the accent colour
    EXPECT_EQ(count(0xFF1ECAD3, 40, 64), 0);
    EXPECT_GT(count(0xFFE5E6EB, 40, 64), 10);  // the unselected ring in light grey
    // Both buttons end before x = 90 and y = 64, so this point shows the bare page.
    EXPECT_EQ(img.pixel(110, 75), 0xFFF7F8FAu);  // page background
}
