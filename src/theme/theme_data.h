#pragma once
// The application's one visible theme (light, turquoise accent), its named colours, the flat text
// button style, the display's pixel ratio and the bundled fonts.
#include <QColor>
#include <QPalette>
#include <QString>
#include <array>

#include "theme/text_style.h"

class QApplication;

struct ThemeData {
    enum class Brightness { light, dark };
    Brightness brightness = Brightness::light;
    QColor primaryColor;
    QColor primaryColorDark;
    QColor primaryColorLight;
    QColor scaffoldBackgroundColor;
    // The fifteen slots (display, headline, title, body, label x large, medium, small) of the
    // normal and of the primary text set.
    std::array<TextStyle, 15> textTheme;
    std::array<TextStyle, 15> primaryTextTheme;
    QColor radioSelected;
    QColor radioUnselected;

    const TextStyle& bodyMedium() const { return textTheme[10]; }

    // The theme as Qt widgets use it.
    QPalette palette() const;
    QString styleSheet() const;
    // Palette, style sheet and default font of the whole application.
    void applyTo(QApplication& app) const;
};

// Built once, on first use (so a language change reaches the text font at the next start).
const ThemeData& kLightThemeData();
// Defined, never shown.
const ThemeData& kDarkThemeData();

// The named colours: their light value under a light theme, white under a dark one.
namespace ThemeDataExtension {
QColor primaryColor10(const ThemeData& t = kLightThemeData());
QColor primaryColor20(const ThemeData& t = kLightThemeData());
QColor primaryColor40(const ThemeData& t = kLightThemeData());
QColor primaryBlue(const ThemeData& t = kLightThemeData());
QColor primaryBlue10(const ThemeData& t = kLightThemeData());
QColor primaryBlue20(const ThemeData& t = kLightThemeData());
QColor primaryRed(const ThemeData& t = kLightThemeData());
QColor primaryGreen(const ThemeData& t = kLightThemeData());
QColor primaryYellow(const ThemeData& t = kLightThemeData());
QColor primaryWhite(const ThemeData& t = kLightThemeData());
QColor primaryTextColor(const ThemeData& t = kLightThemeData());
QColor primaryTextColor20(const ThemeData& t = kLightThemeData());
QColor primaryTextColor30(const ThemeData& t = kLightThemeData());
QColor primaryTextColor40(const ThemeData& t = kLightThemeData());
QColor primaryBorderColor(const ThemeData& t = kLightThemeData());
QColor primaryBorderColor20(const ThemeData& t = kLightThemeData());
QColor primaryBorderColor30(const ThemeData& t = kLightThemeData());
QColor primaryFillColor10(const ThemeData& t = kLightThemeData());
QColor primaryFillColor20(const ThemeData& t = kLightThemeData());
}  // namespace ThemeDataExtension

// The flat text buttons of menus and tool bars.
struct PelButtonStyle {
    int padding = 0;
    int cornerRadius = 4;
    int fontSize = 14;
    int fontWeight = 400;
    int iconSize = 24;
    bool enabled = true;

    QColor foreground(bool hovered) const;
    QColor background(bool hovered) const;  // transparent when none
    QColor overlay() const { return QColor(0xFFF1F5F6); }
    // A style sheet for a QPushButton/QToolButton with this look.
    QString styleSheet() const;
};

namespace PelTextButtonStyle {
PelButtonStyle buttonStyle(bool enable = true);
}  // namespace PelTextButtonStyle

// Physical pixels per logical pixel of the main screen, read once.
double kDevicePixelRatio();

namespace AppFonts {
// Debian's fallback fonts for the characters the bundled fonts lack: WenQuanYi Micro Hei
// (fonts-wqy-microhei: Chinese, Japanese, Korean and the full-width punctuation) and Droid Sans
// Fallback (fonts-droid-fallback: the few it misses, such as the wave dash). Fallbacks only: the
// styles' families stay first.
inline constexpr const char* kFallbackFontPaths[] = {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                                                     "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"};
// Registers every font under ":/assets/fonts/" and maps the styles' "OpenSans" to it, then the
// fallback fonts that are installed; returns the families registered. Safe to call more than once.
QStringList registerApplicationFonts();
// The fallback fonts' families (empty when none is installed); registers the fonts first.
QStringList fallbackFamilies();
}  // namespace AppFonts
