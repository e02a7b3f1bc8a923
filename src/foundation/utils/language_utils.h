#pragma once
// The application's languages: the locale type, the language table and the display names.
#include <QString>
#include <QStringList>
#include <vector>

// A language with its country, written "en-US".
struct Locale {
    QString languageCode;
    QString countryCode;

    QString tag() const { return languageCode + u'-' + countryCode; }
    bool isEmpty() const { return languageCode.isEmpty(); }
    bool operator==(const Locale&) const = default;
    // Reads "en-US" (or "en_US"); an empty locale when the text has no two parts.
    static Locale fromTag(const QString& tag);
};

namespace LanguageUtils {
// Preference key of the chosen language's code ("en", "ja", ...).
inline constexpr const char* kLanguageKey = "local_selected_language_key";

// The locale of a language code of the table; en-US for any other code.
Locale getLanguage(const QString& code);
// The locale of the stored language code; en-US when none is stored or the store is not open.
Locale getLocalLocale();
// The twelve locales of the language table, in table order.
const std::vector<std::pair<QString, Locale>>& languageCodeToLocaleMap();
// The eleven locales the settings page offers, in its order.
const std::vector<Locale>& localeList();
}  // namespace LanguageUtils

namespace LocaleExt {
// The language's own name ("English", "한국어"); the language code when it has none.
QString languageName(const Locale& locale);
}  // namespace LocaleExt
