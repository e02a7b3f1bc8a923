/*
 * Loads font data into Qt's database once per distinct content and maps the application's names to
 * declared families. One process-wide state holds the digest cache, the name map and the count;
 * `registerFamily` fills them, the other functions only read. Access is unlocked, so calls must
 * not overlap across threads.
 */
#include "foundation/manager/font_family_registry.h"

#include <QCryptographicHash>
#include <QFont>
#include <QFontDatabase>
#include <QHash>

namespace {
struct FontRegistryState {
    QHash<QByteArray, QString> familyByDigest;  // SHA-1 of the bytes -> declared family ("" unusable)
    QHash<QString, QString> familyByName;
    int added = 0;
};

FontRegistryState& fontRegistryState() {
    static FontRegistryState r;
    return r;
}
}  // namespace

namespace FontFamilyRegistry {

QString registerFamily(const QString& name, const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    FontRegistryState& r = fontRegistryState();
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    auto known = r.familyByDigest.constFind(digest);
    QString family;
    if (known != r.familyByDigest.constEnd()) {
        family = *known;
    } else {
        const int id = QFontDatabase::addApplicationFontFromData(bytes);
        if (id >= 0) {
            ++r.added;
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            family = families.isEmpty() ? QString() : families.first();
        }
        // Unusable bytes are cached too, as an empty family, so the same bad font is not parsed
        // again.
        r.familyByDigest.insert(digest, family);
    }
    if (family.isEmpty() || name.isEmpty()) return family;
    r.familyByName.insert(name, family);
    if (name != family) {
        // insertSubstitution adds to an existing list, so without this a name given a new font
        // would still resolve to its earlier family first.
        QFont::removeSubstitutions(name);
        QFont::insertSubstitution(name, family);
    }
    return family;
}

QString realFamily(const QString& name) { return fontRegistryState().familyByName.value(name); }

int registeredFontCount() { return fontRegistryState().added; }

}  // namespace FontFamilyRegistry
