#include "localization/toolkit_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "foundation/log/log.h"

ToolkitTranslations::ToolkitTranslations() = default;

// The translator takes itself out of the application when it goes.
ToolkitTranslations::~ToolkitTranslations() = default;

QString ToolkitTranslations::folder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool ToolkitTranslations::apply(const Locale& locale) {
    _translator.reset();
    auto translator = std::make_unique<QTranslator>();
    // "qt_<language>" names Qt's modules' catalogues; the country's own file is preferred.
    const QLocale qtLocale(locale.languageCode + u'_' + locale.countryCode);
    if (!translator->load(qtLocale, QStringLiteral("qt"), QStringLiteral("_"), folder())) {
        Log::d(QStringLiteral("ToolkitTranslations"),
               QStringLiteral("no Qt translation for ") + locale.tag() + QStringLiteral(" in ") + folder());
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    _translator = std::move(translator);
    return true;
}
