/*
 * Defines the light and dark themes and puts one on the application as a palette, a default font
 * and a small style sheet. Both themes are built on first use and then shared. Font registration
 * also lives here: it runs once, and the code that needs the fonts calls it first, so callers need
 * not care who came earlier. The named colours and the button styles are computed on request from
 * the theme or style they are given.
 */
#include "theme/theme_data.h"

#include <QApplication>
#include <QDirIterator>
#include <QFontDatabase>
#include <QScreen>

namespace {

ThemeData buildTheme(ThemeData::Brightness b, QColor primary, QColor dark, QColor light, QColor background) {
    ThemeData t;
    t.brightness = b;
    t.primaryColor = primary;
    t.primaryColorDark = dark;
    t.primaryColorLight = light;
    t.scaffoldBackgroundColor = background;
    t.radioSelected = QColor(0xFF1ECAD3);
    t.radioUnselected = QColor(0xFFE5E6EB);
    return t;
}

// Gives "#rrggbb" and drops alpha, so a transparent colour would come out as solid black. Do not
// pass one through it.
QString hex(const QColor& c) { return c.name(QColor::HexRgb); }

// The value counts for the light theme alone; any other brightness gives white. For example,
// primaryTextColor() is #131a20 in the light theme and #ffffff in the dark one.
QColor named(const ThemeData& t, QRgb lightValue) {
    return t.brightness == ThemeData::Brightness::light ? QColor::fromRgba(lightValue) : QColor(Qt::white);
}

}  // namespace

// The text style is read from the stored language at the first call and then kept, so a later
// language change does not alter this object.
const ThemeData& kLightThemeData() {
    static const ThemeData t = [] {
        ThemeData d = buildTheme(ThemeData::Brightness::light, QColor(0xFF1ECAD3), QColor(0xFF131A20),
                                 QColor(0xFFEDFDFF), QColor(0xFFF7F8FA));
        const TextStyle s = getCurrentTextStyle();
        d.textTheme.fill(s);
        d.primaryTextTheme.fill(s);
        return d;
    }();
    return t;
}

// Unlike the light theme it does not look at the language: its text is white in the system font.
const ThemeData& kDarkThemeData() {
    static const ThemeData t = [] {
        ThemeData d = buildTheme(ThemeData::Brightness::dark, QColor(0xFF1ECAD3), QColor(0xFFFFFFFF),
                                 QColor(0xFFEEF5F6), QColor(0xFF1B1B2A));
        TextStyle s{std::nullopt, QColor(Qt::white), 400, 14, std::nullopt};
        d.textTheme.fill(s);
        d.primaryTextTheme.fill(s);
        return d;
    }();
    return t;
}

QPalette ThemeData::palette() const {
    const bool lightMode = brightness == Brightness::light;
    const QColor text = lightMode ? bodyMedium().color : QColor(Qt::white);
    const QColor base = lightMode ? QColor(Qt::white) : QColor(0xFF242436);
    QPalette p;
    p.setColor(QPalette::Window, scaffoldBackgroundColor);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, lightMode ? QColor(0xFFF7F8FA) : QColor(0xFF2A2A3C));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, base);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, primaryColor);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0xFF3183FF));
    p.setColor(QPalette::PlaceholderText, QColor(0xFFC9CDD4));
    p.setColor(QPalette::ToolTipBase, QColor(0xFF131A20));
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Mid, QColor(0xFFE5E6EB));
    p.setColor(QPalette::Dark, QColor(0xFF86909C));
    // The two-argument setColor() calls above write all colour groups, disabled included. This
    // loop must therefore stay after them, or the grey for disabled text would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0xFFC9CDD4));
    return p;
}

// Both states of the indicator take the same space, so selecting a button does not shift its
// label: 10 + 2 × 2 = 14 px unchecked and 6 + 2 × 4 = 14 px checked. The radius of 7 is half of
// that, which makes a circle. Keep the three numbers in step.
QString ThemeData::styleSheet() const {
    // Colours and fonts travel in the palette and the application font, so widgets that set their
    // own palette keep it; the sheet only draws what the palette cannot (the radio indicator).
    return QStringLiteral(
               "QRadioButton::indicator { width: 10px; height: 10px; border-radius: 7px; border: 2px solid %2; "
               "background: white; }\n"
               "QRadioButton::indicator:checked { border: 4px solid %1; width: 6px; height: 6px; }\n")
        .arg(hex(radioSelected), hex(radioUnselected));
}

// Fonts are registered before the default font is set, so that a bundled family named by the text
// style can be found.
void ThemeData::applyTo(QApplication& app) const {
    AppFonts::registerApplicationFonts();
    app.setPalette(palette());
    QFont f = bodyMedium().toFont();
    app.setFont(f);
    app.setStyleSheet(styleSheet());
}

namespace ThemeDataExtension {
QColor primaryColor10(const ThemeData& t) { return named(t, 0xFFEDFDFF); }
QColor primaryColor20(const ThemeData& t) { return named(t, 0xFFBAF6F1); }
QColor primaryColor40(const ThemeData& t) { return named(t, 0xFF13A4B1); }
QColor primaryBlue(const ThemeData& t) { return named(t, 0xFF3183FF); }
QColor primaryBlue10(const ThemeData& t) { return named(t, 0xFFF4F9FF); }
QColor primaryBlue20(const ThemeData& t) { return named(t, 0xFFC3E3FF); }
QColor primaryRed(const ThemeData& t) { return named(t, 0xFFD32029); }
QColor primaryGreen(const ThemeData& t) { return named(t, 0xFF00B42A); }
QColor primaryYellow(const ThemeData& t) { return named(t, 0xFFF7BA1E); }
QColor primaryWhite(const ThemeData&) { return QColor(Qt::white); }
QColor primaryTextColor(const ThemeData& t) { return named(t, 0xFF131A20); }
QColor primaryTextColor20(const ThemeData& t) { return named(t, 0xFFC9CDD4); }
QColor primaryTextColor30(const ThemeData& t) { return named(t, 0xFF92979E); }
QColor primaryTextColor40(const ThemeData& t) { return named(t, 0xFF5C636A); }
QColor primaryBorderColor(const ThemeData& t) { return named(t, 0xFF86909C); }
QColor primaryBorderColor20(const ThemeData& t) { return named(t, 0xFFF2F3F5); }
QColor primaryBorderColor30(const ThemeData& t) { return named(t, 0xFFE5E6EB); }
QColor primaryFillColor10(const ThemeData& t) { return named(t, 0xFFF7F8FA); }
QColor primaryFillColor20(const ThemeData& t) { return named(t, 0xFFF1F5F6); }
}  // namespace ThemeDataExtension

// Being disabled wins over hovering: a disabled button keeps its grey text under the mouse.
QColor PelButtonStyle::foreground(bool hovered) const {
    if (!enabled) return QColor(0xFFC9CDD4);
    return hovered ? QColor(0xFF131A20) : QColor(0xFF5C636A);
}

QColor PelButtonStyle::background(bool hovered) const { return hovered ? QColor(0xFFF1F5F6) : QColor(Qt::transparent); }

// Each arg() fills the lowest marker left, so the calls must keep the order %1 to %6. The colours
// are fixed into the text, so a change of `enabled` needs a new sheet. The resting background is
// written as the word "transparent" because hex() would lose the alpha.
QString PelButtonStyle::styleSheet() const {
    QString s = QStringLiteral(
                    "QAbstractButton { padding: %1px; border: none; border-radius: %2px; font-size: %3px; "
                    "font-weight: %4; color: %5; background: transparent; qproperty-iconSize: %6px; }\n")
                    .arg(padding)
                    .arg(cornerRadius)
                    .arg(fontSize)
                    .arg(fontWeight)
                    .arg(hex(foreground(false)))
                    .arg(iconSize);
    s += QStringLiteral("QAbstractButton:hover, QAbstractButton:pressed { color: %1; background: %2; }\n")
             .arg(hex(foreground(true)), hex(background(true)));
    return s;
}

PelButtonStyle PelTextButtonStyle::buttonStyle(bool enable) {
    PelButtonStyle s;
    s.enabled = enable;
    return s;
}

// Measured once, on the primary screen. If the first call comes before a screen exists, 1.0 is
// kept for the rest of the run, and a later change of screen or scaling is not picked up.
double kDevicePixelRatio() {
    static const double r = [] {
        const QScreen* s = QGuiApplication::primaryScreen();
        return s ? s->devicePixelRatio() : 1.0;
    }();
    return r;
}

namespace {
// Filled by registerApplicationFonts(); reading it before that gives an empty list.
QStringList& fallbackList() {
    static QStringList families;
    return families;
}
}  // namespace

// Loads the bundled fonts, then the fallback fonts, and returns the families of both. The work is
// done on the first call; later calls return the same list.
QStringList AppFonts::registerApplicationFonts() {
    static QStringList families;
    static bool done = false;
    if (done) return families;
    done = true;
    QDirIterator it(QStringLiteral(":/assets/fonts"), {QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files);
    QStringList openSans;
    while (it.hasNext()) {
        const QString path = it.next();
        const int id = QFontDatabase::addApplicationFont(path);
        // A font that cannot be loaded gives -1 and is passed over, so one bad file does not stop
        // the others.
        if (id < 0) continue;
        for (const QString& fam : QFontDatabase::applicationFontFamilies(id)) {
            if (!families.contains(fam)) families << fam;
            // A prefix test, so a family such as "Open Sans SemiBold" also becomes a substitute
            // for "OpenSans", in the order found. Several files can share one family, hence the
            // duplicate check.
            if (fam.startsWith(QLatin1String("Open Sans")) && !openSans.contains(fam)) openSans << fam;
        }
    }
    // The styles name the family "OpenSans"; the font files call it "Open Sans".
    if (!openSans.isEmpty()) QFont::insertSubstitutions(QString::fromLatin1(kOpenSansFamily), openSans);
    // Registered last, so they are only reached for characters the design's fonts do not have; a
    // desktop without a CJK font would otherwise show boxes for them.
    QStringList& fallback = fallbackList();
    // A path that does not exist on this machine also gives a negative id and is skipped. Families
    // found here go into both lists, so fallbackFamilies() can return them separately.
    for (const char* path : kFallbackFontPaths) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
        if (id < 0) continue;
        for (const QString& fam : QFontDatabase::applicationFontFamilies(id)) {
            if (!fallback.contains(fam)) fallback << fam;
            if (!families.contains(fam)) families << fam;
        }
    }
    return families;
}

QStringList AppFonts::fallbackFamilies() {
    registerApplicationFonts();
    return fallbackList();
}
