/*
 * Keeps one translation table per locale tag and answers text lookups from the table of the
 * language in use. Startup fills the tables from the built-in assets; a download then replaces the
 * current language's table if its file parses, can be saved and differs. A switch through
 * `updateLocale` sets `_newLocale` first, because lookups and the download both read it, and fires
 * the event when the reply has finished. `_translations` has no lock, so lookups must run on the
 * thread that handles the replies.
 */
#include "localization/locale_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

#include "foundation/config/global_instance.h"
#include "foundation/log/log.h"
#include "foundation/network/http_api.h"
#include "foundation/utils/app_utils.h"
#include "localization/properties.h"

LocaleManager& LocaleManager::instance() {
    static LocaleManager* m = [] {
        auto* created = new LocaleManager(true);  // lives until the process ends
        // Its downloads do not: one still in flight when the application goes away would go on in
        // the network threads while the process tears their objects down.
        qAddPostRoutine([] { instance().endDownloads(); });
        return created;
    }();
    return *m;
}

// Disconnects each reply first: deleting the network manager destroys its replies, and one aborted
// on the way could still emit `finished` and run its handler during shutdown. The `done` callbacks
// of these downloads therefore never run. `_net` goes back to null, so a second call returns at
// once.
void LocaleManager::endDownloads() {
    if (!_net) return;
    for (QNetworkReply* reply : _net->findChildren<QNetworkReply*>()) disconnect(reply, nullptr, this, nullptr);
    delete _net;
    _net = nullptr;
}

LocaleManager::LocaleManager(bool start, QObject* parent) : QObject(parent) {
    _newLocale = LanguageUtils::getLocalLocale();
    if (start) createLocale();
}

LocaleManager::~LocaleManager() = default;

void LocaleManager::createLocale() {
    initLocale();
    _toolkit.apply(_newLocale);
    // The zero timer sends the request from the event loop, after the constructor has returned,
    // and is dropped if the manager is destroyed before that.
    QTimer::singleShot(0, this, [this] { getLocaleFileFromSever(); });
}

const QStringList& LocaleManager::assetPaths() {
    static const QStringList paths = [] {
        QStringList l;
        for (const char* t : {"de-CH", "en-US", "es-MX", "fr-BE", "it-IT", "ja-JP", "ko-KR", "zh-CN", "pt-PT",
                              "nl-NL", "tr-TR", "ru-RU"})
            l << QStringLiteral("assets/properties/panel_") + QLatin1String(t) + QStringLiteral(".properties");
        return l;
    }();
    return paths;
}

void LocaleManager::initLocale() {
    for (const QString& path : assetPaths()) {
        const QString text = loadAssetString(path);
        // An asset that is empty or cannot be read is skipped, so a table the locale already has
        // stays.
        if (text.isEmpty()) continue;
        // For "assets/properties/panel_de-CH.properties" the part after "panel_" (6 characters) is
        // "de-CH.properties"; chopping the 11 characters of ".properties" leaves the tag "de-CH".
        QString name = path.mid(path.lastIndexOf(QStringLiteral("panel_")) + 6);
        name.chop(int(qstrlen(".properties")));
        const Locale locale = Locale::fromTag(name);
        if (locale.isEmpty()) continue;
        _translations[locale.tag()] = Properties::fromString(text);
    }
}

QString LocaleManager::loadAssetString(const QString& path) {
    QFile f(QStringLiteral(":/") + path);
    if (!f.open(QIODevice::ReadOnly)) {
        Log::e(QStringLiteral("LocaleManager"),
               QStringLiteral("Failed to load asset at path ") + path + QStringLiteral(": ") + f.errorString());
        return QString();
    }
    return QString::fromUtf8(f.readAll());
}

QString LocaleManager::downloadUrl(const Locale& locale) {
    return HttpApi::locale_download_url() + u'/' + AppUtils::getAppVersion() + QStringLiteral("/panel_") +
           locale.languageCode + u'-' + locale.countryCode + QStringLiteral(".properties");
}

QString LocaleManager::savedCopyPath(const Locale& locale) {
    return GlobalInstance::instance().paths.cacheDir + QStringLiteral("/Local/design_") + locale.languageCode + u'-' +
           locale.countryCode + QStringLiteral(".properties");
}

// Returns the path even when the folder cannot be made; the save that follows then throws and the
// download counts as failed.
QString LocaleManager::createDirectory() const {
    const QString path = GlobalInstance::instance().paths.cacheDir + QStringLiteral("/Local");
    if (!QDir(path).exists() && !QDir().mkpath(path)) Log::e(this, QStringLiteral("createDirectory error"));
    return path;
}

void LocaleManager::getLocaleFileFromSever(std::function<void(bool)> done) {
    // The answer belongs to the language it was asked for, even if the user switches meanwhile.
    const Locale locale = _newLocale;
    const QString url = downloadUrl(locale);
    if (!_net) _net = new QNetworkAccessManager(this);
    QNetworkRequest req{QUrl(url)};
    // This timeout starts over whenever bytes move, so it ends a silent connection but not a slow
    // one.
    req.setTransferTimeout(_timeoutMs);
    QNetworkReply* reply = _net->get(req);
    // A whole-download deadline too: a server that trickles bytes must not hold the switch.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(_timeoutMs);

    // With `this` as context the handler cannot run once the manager is gone. Each of its exits
    // calls `done`, if there is one, exactly once.
    connect(reply, &QNetworkReply::finished, this, [this, reply, locale, url, done = std::move(done)] {
        reply->deleteLater();
        auto fail = [&] {
            Log::d(this, QStringLiteral("获取远程翻译文件失败") + url);
            if (done) done(false);
        };
        // Without an HTTP answer the attribute is empty and reads as 0, which the range check
        // below rejects.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) return fail();
        if (status != 200) {
            if (done) done(false);
            return;
        }
        const QByteArray body = reply->readAll();
        QStringDecoder utf8(QStringDecoder::Utf8);
        // Decoding happens while the result is turned into a QString, so `hasError` can be asked
        // only after this line. One invalid sequence rejects the whole file.
        const QString text = utf8.decode(body);
        if (utf8.hasError()) {
            if (done) done(false);
            return;
        }
        std::unique_ptr<Properties> table = Properties::fromString(text);
        // An empty or unreadable body would blank every text of the language: keep what we have.
        if (table->isEmpty()) return fail();
        try {
            // Without a known cache folder the copy would land in the file-system root.
            if (GlobalInstance::instance().paths.cacheDir.isEmpty()) throw std::runtime_error("no cache folder");
            // The copy is saved before the table is swapped in, so a failed save keeps the old
            // table too. It is written from the parsed entries, not from the bytes received.
            createDirectory();
            table->saveToFile(savedCopyPath(locale));
        } catch (const std::exception& e) {
            Log::e(this, QString::fromUtf8(e.what()));
            return fail();
        }
        Log::d(this, QStringLiteral("getLocaleFileFromSever: save complete"));
        // The texts in use already read so: nothing to replace, and no language to announce again.
        const Properties* current = translation(locale);
        if (current && current->sameEntries(*table)) {
            if (done) done(false);
            return;
        }
        // Destroys the locale's previous table: a pointer obtained from `translation` must not be
        // kept across a download.
        _translations[locale.tag()] = std::move(table);
        if (done) done(true);
    });
}

const Properties* LocaleManager::translation(const Locale& locale) const {
    auto it = _translations.find(locale.tag());
    return it == _translations.end() ? nullptr : it->second.get();
}

// `defaultText` may be null, which selects the "（key）无翻译" placeholder for a missing key. A
// language without a table gives "" even when a default was passed. Defaults and placeholders are
// decoded just like stored texts.
QString LocaleManager::lookup(const QString& key, const QString* defaultText) const {
    const Properties* table = translation(_newLocale);
    if (!table) {
        Log::d(this, QStringLiteral("getLocaleString::") + key + QStringLiteral(" local translate is empty"));
        return QString();
    }
    if (defaultText) return decodeUnicodeTextToChar(table->get(key, *defaultText));
    if (auto v = table->get(key)) return decodeUnicodeTextToChar(*v);
    return decodeUnicodeTextToChar(QStringLiteral("（") + key + QStringLiteral("）无翻译"));
}

QString LocaleManager::getLocaleString(const QString& key, const QString& defaultText) const {
    return lookup(key, &defaultText);
}

QString LocaleManager::getLocaleString(const QString& key) const { return lookup(key, nullptr); }

namespace {
int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}
}  // namespace

QString LocaleManager::decodeUnicodeTextToChar(const QString& text) {
    static const QString esc = QStringLiteral("\\u");
    // Common case: nothing to decode and no line feed to drop, so no new text at all.
    if (!text.contains(esc) && !text.contains(u'\n')) return text;
    const qsizetype n = text.size();
    QString out;
    out.reserve(n + 1);
    qsizetype i = 0;
    while (i < n) {
        const qsizetype j = text.indexOf(esc, i);
        if (j < 0) {
            out += QStringView(text).mid(i);
            // This line feed marks that the result ended in plain text; the check after the loop
            // sees it and removes it together with all the others.
            out += u'\n';
            break;
        }
        out += QStringView(text).mid(i, j - i);
        // Fewer than four characters follow the marker. Only the marker is copied here; the next
        // round treats what is behind it as ordinary text.
        if (j + 6 > n) {
            out += esc;
            i = j + 2;
            continue;
        }
        int v = 0;
        bool hex = true;
        for (int k = 0; k < 4 && hex; ++k) {
            const int h = hexValue(text[j + 2 + k]);
            hex = h >= 0;
            v = v * 16 + h;
        }
        if (!hex) {  // not an escape (for example a Windows path): copied as typed
            out += esc;
            i = j + 2;
            continue;
        }
        // Characters beyond 16 bits come as two escapes in a row; their units land side by side
        // and form the surrogate pair.
        out += QChar(char16_t(v));
        i = j + 6;
    }
    if (out.endsWith(u'\n')) out.remove(u'\n');
    return out;
}

// Lookups use the new language from the first line on, while the event waits for the download to
// finish or time out. `done` runs after the event has been fired.
void LocaleManager::updateLocale(const Locale& locale, std::function<void()> done, bool announceAlways) {
    _newLocale = locale;
    _toolkit.apply(locale);
    getLocaleFileFromSever([this, done = std::move(done), announceAlways](bool replaced) {
        // A later switch may have happened meanwhile: announce the language now in use.
        if (announceAlways || replaced) eventBus().fireNew<LocaleChangeEvent>(_newLocale);
        if (done) done();
    });
}
