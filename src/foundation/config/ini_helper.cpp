/*
 * Copies settings from an INI file into the preferences store where the store has no value for
 * them. The file is read into one string, parsed into ordered pairs, and its missing keys are
 * written one by one. A file that cannot be read or decoded yields an empty text, which parses to
 * no entries, so the later steps need no error path for it. Values pass a check of their key's
 * name before they are logged.
 */
#include "foundation/config/ini_helper.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include "foundation/config/global_instance.h"
#include "foundation/log/log.h"
#include "localization/properties.h"

namespace {
const QString kIniHelperTag = QStringLiteral("IniHelper");

using PropertiesParser::trimUnicode;  // a byte-order mark counts as white space too

// Lines end at "\n", "\r\n" or a lone "\r"; a final terminator does not start another line.
QStringList splitLines(const QString& text) {
    QStringList lines;
    QString cur;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n' || c == u'\r') {
            lines << cur;
            cur.clear();
            // Takes "\r\n" as one line end; otherwise the "\n" would add an empty line.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            cur += c;
        }
    }
    // A last line without a terminator is still held here: "a=1\nb=2" gives two lines, and so does
    // "a=1\nb=2\n".
    if (!cur.isEmpty()) lines << cur;
    return lines;
}
}  // namespace

QString IniHelper::_readIniFile(const QString& path) {
    QFile f(path);
    if (!f.exists()) {
        Log::d(kIniHelperTag, QStringLiteral("Config file not found"));
        return QString();
    }
    if (!f.open(QIODevice::ReadOnly)) {
        Log::e(kIniHelperTag, QStringLiteral("Error reading config file: ") + f.errorString());
        return QString();
    }
    const QByteArray bytes = f.readAll();
    // readAll returns whatever it got before a failure, so only the error state tells a partial
    // read from a full one.
    if (f.error() != QFileDevice::NoError) {
        Log::e(kIniHelperTag, QStringLiteral("Error reading config file: ") + f.errorString());
        return QString();
    }
    // The decoder keeps a leading byte-order mark; trimming drops it from the first key.
    QStringDecoder decode(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = decode(bytes);
    if (decode.hasError()) {
        Log::e(kIniHelperTag, QStringLiteral("Error reading config file: ") + path +
                         QStringLiteral(" is not valid UTF-8 text"));
        return QString();
    }
    return text;
}

IniHelper::Entries IniHelper::_parseIniContent(const QString& text) {
    Entries out;
    // Maps each key to its position in `out`, so a repeat changes the value in place: "a=1",
    // "b=2", "a=3" gives a=3, then b=2.
    QHash<QString, qsizetype> index;
    for (const QString& line : splitLines(text)) {
        const QStringList parts = line.split(u'=');
        // Exactly one "=" is required. "a=b=c" splits into three parts and is skipped, as is a
        // line without "=", while "a=" is kept with an empty value.
        if (parts.size() != 2) continue;
        const QString key = trimUnicode(parts[0]);
        const QString value = trimUnicode(parts[1]);
        auto it = index.constFind(key);
        if (it != index.constEnd()) {
            out[size_t(*it)].second = value;
        } else {
            index.insert(key, qsizetype(out.size()));
            out.emplace_back(key, value);
        }
    }
    return out;
}

bool IniHelper::isSecretKey(const QString& key) {
    // Matches part of the name in any letter case, so "ApiToken" counts as secret through "token".
    const QString k = key.toLower();
    for (const char* word : {"password", "passwd", "pwd", "token", "secret"}) {
        if (k.contains(QLatin1String(word))) return true;
    }
    return false;
}

QString IniHelper::loggedValue(const QString& key, const QString& value) {
    return isSecretKey(key) ? QStringLiteral("******") : value;
}

void IniHelper::_syncIniContentToSharedPreferences(const QString& text) {
    try {
        const Entries entries = _parseIniContent(text);
        Preferences& prefs = GlobalInstance::instance().ensurePreferences();
        for (const auto& [key, value] : entries) {
            // Reading as text throws when the key holds another kind: that stops the sync here.
            if (prefs.getString(key).has_value()) continue;
            Log::d(kIniHelperTag, QStringLiteral("INI content sync to Shared Preferences, key is ") + key +
                             QStringLiteral(",value is ") + loggedValue(key, value));
            prefs.setString(key, value);
        }
        Log::d(kIniHelperTag, QStringLiteral("INI content synced to Shared Preferences"));
    } catch (const std::exception& e) {
        // Also catches a failure to open the store. Keys after the failing one are not copied, and
        // those already written are not taken back here.
        Log::e(kIniHelperTag, QStringLiteral("Error syncing INI content to Shared Preferences: ") + QString::fromUtf8(e.what()));
    }
}

void IniHelper::syncIniToSp() {
    QString dir = GlobalInstance::instance().paths.executableDir;
    // A relative executable folder is resolved against the process's working folder.
    const QString path = QFileInfo(dir + QStringLiteral("/config.ini")).absoluteFilePath();
    _syncIniContentToSharedPreferences(_readIniFile(path));
}
