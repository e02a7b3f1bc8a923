/*
 * Maps language codes and tags to locales, and locales to display names. The preference stores
 * only a language code; the table supplies the country on each lookup. The tables are
 * function-local statics, built on first use and handed out by reference.
 */
#include "foundation/utils/language_utils.h"

#include "foundation/config/global_instance.h"

Locale Locale::fromTag(const QString& tag) {
    QString t = tag;
    t.replace(u'_', u'-');
    const QStringList parts = t.split(u'-');
    // Parts after the second are ignored, and a lone "en" gives the empty locale.
    if (parts.size() < 2) return {};
    return {parts[0], parts[1]};
}

namespace LanguageUtils {

const std::vector<std::pair<QString, Locale>>& languageCodeToLocaleMap() {
    static const std::vector<std::pair<QString, Locale>> m = {
        {"zh", {"zh", "CN"}}, {"en", {"en", "US"}}, {"de", {"de", "CH"}}, {"es", {"es", "MX"}},
        {"fr", {"fr", "BE"}}, {"it", {"it", "IT"}}, {"ko", {"ko", "KR"}}, {"pt", {"pt", "PT"}},
        {"nl", {"nl", "NL"}}, {"tr", {"tr", "TR"}}, {"ru", {"ru", "RU"}}, {"ja", {"ja", "JP"}},
    };
    return m;
}

// Japanese is in the table but not here, so a stored "ja" still resolves to ja-JP.
const std::vector<Locale>& localeList() {
    static const std::vector<Locale> l = {
        {"zh", "CN"}, {"en", "US"}, {"de", "CH"}, {"es", "MX"}, {"fr", "BE"}, {"it", "IT"},
        {"ko", "KR"}, {"nl", "NL"}, {"pt", "PT"}, {"tr", "TR"}, {"ru", "RU"},
    };
    return l;
}

Locale getLanguage(const QString& code) {
    for (const auto& [c, locale] : languageCodeToLocaleMap())
        if (c == code) return locale;
    return {"en", "US"};
}

Locale getLocalLocale() {
    QString code;
    if (Preferences* p = GlobalInstance::instance().preferences()) {
        try {
            code = p->getString(QString::fromLatin1(kLanguageKey)).value_or(QString());
        } catch (const PreferenceKindError&) {
            code.clear();
        }
    }
    // An empty code matches no table entry and so ends at en-US.
    return getLanguage(code);
}

}  // namespace LanguageUtils

QString LocaleExt::languageName(const Locale& locale) {
    static const std::pair<const char*, const char*> names[] = {
        {"zh", "简体中文"}, {"en", "English"},  {"de", "Deutsch"},    {"es", "Español"},
        {"fr", "Français"}, {"it", "Italiano"}, {"ko", "한국어"},     {"nl", "Nederlands"},
        {"pt", "Português"}, {"tr", "Türkçe"},  {"ru", "Русский"},
    };
    // A substring match where the first hit wins: "zh-Hans" finds "zh", while "ja" matches nothing
    // and is returned as it is.
    for (const auto& [code, name] : names)
        if (locale.languageCode.contains(QString::fromLatin1(code))) return QString::fromUtf8(name);
    return locale.languageCode;
}
