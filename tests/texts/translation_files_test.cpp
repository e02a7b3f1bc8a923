#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "localization/locale_manager.h"
#include "localization/properties.h"
#include "support/build_paths.h"

namespace {

QSet<QString> keysOf(const QString& assetPath) {
    const QString text = LocaleManager::loadAssetString(assetPath);
    auto p = Properties::fromString(text);
    return QSet<QString>(p->keys().begin(), p->keys().end());
}

// Every key the application's sources look up by a literal.
QSet<QString> keysLookedUpInSources() {
    static const QRegularExpression re(
        QStringLiteral(R"re(localString\(\s*(?:QStringLiteral\(\s*|QString\(\s*|QLatin1String\(\s*|u)?"([A-Z][A-Z0-9_]*)")re"));
    QSet<QString> keys;
    QDirIterator it(build_paths::sourceDir() + QStringLiteral("/src"), {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = re.globalMatch(text); m.hasNext();) keys.insert(m.next().captured(1));
    }
    return keys;
}

}  // namespace

TEST(TranslationFiles, EveryLocaleHasTheEnglishKeys) {
    const QSet<QString> english = keysOf("assets/properties/panel_en-US.properties");
    ASSERT_GT(english.size(), 400);
    for (const QString& path : LocaleManager::assetPaths()) {
        SCOPED_TRACE(path.toStdString());
        const QString text = LocaleManager::loadAssetString(path);
        ASSERT_FALSE(text.isEmpty());
        auto p = Properties::fromString(text);
        const QSet<QString> keys(p->keys().begin(), p->keys().end());
        for (const QString& k : english - keys) ADD_FAILURE() << "missing " << k.toStdString();
        for (const QString& k : keys - english) ADD_FAILURE() << "extra " << k.toStdString();
        // Every line is a comment or an entry, and no text is empty.
        for (const Line& l : p->layout().lines)
            EXPECT_TRUE(l.isComment || l.isProperty || l.key.isEmpty()) << l.key.toStdString();
        for (const QString& k : p->keys()) EXPECT_FALSE(p->get(k)->isEmpty()) << k.toStdString();
    }
}

TEST(TranslationFiles, TranslationsAreNotEnglishCopies) {
    auto en = Properties::fromString(LocaleManager::loadAssetString("assets/properties/panel_en-US.properties"));
    for (const QString& path : LocaleManager::assetPaths()) {
        if (path.contains("en-US")) continue;
        auto p = Properties::fromString(LocaleManager::loadAssetString(path));
        int same = 0;
        for (const QString& k : en->keys())
            if (p->get(k) == en->get(k)) ++same;
        // Brand names, "USB" and the like may stay; most texts must be translated.
        EXPECT_LT(same, en->size() / 8) << path.toStdString();
    }
}

TEST(TranslationFiles, EveryKeyTheCodeLooksUpIsInEnglish) {
    const QSet<QString> english = keysOf("assets/properties/panel_en-US.properties");
    const QSet<QString> used = keysLookedUpInSources();
    for (const QString& k : used) EXPECT_TRUE(english.contains(k)) << "no English text for " << k.toStdString();
}

// Keys with blanks are written as they are looked up: the files interpret no escapes, so an
// escaped blank would leave the key unmatched and the user would read the raw key.
TEST(TranslationFiles, KeysWithBlanksAreFoundInEveryLocale) {
    const QString key = QStringLiteral("THE_SELECTED_IMAGE_HAS_NO_VECTOR_OUTLINE, UNABLE_TO_MAKE_ IT!");
    for (const QString& path : LocaleManager::assetPaths()) {
        auto p = Properties::fromString(LocaleManager::loadAssetString(path));
        EXPECT_TRUE(p->get(key).has_value()) << path.toStdString();
    }
}
