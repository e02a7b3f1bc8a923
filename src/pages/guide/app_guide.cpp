#include "pages/guide/app_guide.h"

#include <QHash>

namespace {
struct Entry {
    QPointer<QWidget> target;
    GuideCard card;
};
QHash<QString, Entry>& entries() {
    static QHash<QString, Entry> map;
    return map;
}
}  // namespace

void Showcase::put(const QString& key, QWidget* target, const GuideCard& card) { entries().insert(key, {target, card}); }

QWidget* Showcase::target(const QString& key) {
    auto it = entries().constFind(key);
    return it == entries().constEnd() ? nullptr : it->target.data();
}

std::optional<GuideCard> Showcase::card(const QString& key) {
    auto it = entries().constFind(key);
    if (it == entries().constEnd() || !it->target) return std::nullopt;
    return it->card;
}
