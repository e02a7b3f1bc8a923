#pragma once
// The translations of the twelve languages and the lookup of every visible text.
//
// The tables come from the application's assets; the current language's table is then replaced
// by a newer file downloaded for the running version (a failed, timed-out, empty or unreadable
// download keeps the table in use). Switching the language fires a `LocaleChangeEvent` on the
// event bus, so visible screens translate themselves again; Qt's own texts follow the language at
// once.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "localization/i18n_event.h"
#include "localization/toolkit_translations.h"
#include "foundation/utils/language_utils.h"
#include "platform/event_bus.h"

class Properties;
class QNetworkAccessManager;

// Former name of the language change notification, kept so older listeners still compile.
using LocaleChangedEvent = LocaleChangeEvent;

class LocaleManager : public QObject {
    Q_OBJECT
public:
    // The process's manager: created on first use (loading the assets and starting the download).
    static LocaleManager& instance();

    // A manager of its own (tests); `start` runs `createLocale` as the process's manager does.
    explicit LocaleManager(bool start, QObject* parent = nullptr);
    ~LocaleManager() override;

    // Loads the assets and Qt's own texts of the current language, then downloads the language's
    // newer file without waiting.
    void createLocale();
    // Fills the tables from the twelve assets (replacing what a locale had).
    void initLocale();
    // The asset's UTF-8 text ("assets/..." path); "" and an error line when it cannot be read.
    static QString loadAssetString(const QString& path);
    // Downloads the current language's file and keeps a copy; `done(true)` when it became the current
    // table, false when it failed or reads as the table in use.
    void getLocaleFileFromSever(std::function<void(bool)> done = {});
    // "<cache>/Local", created when missing.
    QString createDirectory() const;

    // The key's text in the current language; "" when that language has no table.
    QString getLocaleString(const QString& key, const QString& defaultText) const;
    // As above; a missing key gives "（key）无翻译".
    QString getLocaleString(const QString& key) const;
    static QString decodeUnicodeTextToChar(const QString& text);

    // Switches the language (Qt's own texts at once), downloads its newer file, then announces the
    // change. A caller that has announced the switch itself passes `announceAlways` false: the
    // change is then announced again only when the downloaded file replaced the texts.
    void updateLocale(const Locale& locale, std::function<void()> done = {}, bool announceAlways = true);

    Locale newLocale() const { return _newLocale; }
    // The table of a locale, or nullptr.
    const Properties* translation(const Locale& locale) const;

    static const QStringList& assetPaths();
    // The download address of a locale's file for the running version.
    static QString downloadUrl(const Locale& locale);
    // Where the downloaded file of a locale is kept.
    static QString savedCopyPath(const Locale& locale);

    // A download that has not finished after this long counts as failed.
    void setDownloadTimeoutMs(int ms) { _timeoutMs = ms; }
    int downloadTimeoutMs() const { return _timeoutMs; }

private:
    QString lookup(const QString& key, const QString* defaultText) const;
    // Aborts the downloads in flight, unheard, and lets their network threads go.
    void endDownloads();

    std::map<QString, std::unique_ptr<Properties>> _translations;  // by locale tag
    Locale _newLocale;
    ToolkitTranslations _toolkit;
    QNetworkAccessManager* _net = nullptr;
    int _timeoutMs = 15000;
};
