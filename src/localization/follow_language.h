#pragma once
// Texts a widget reads once, kept in the user's language: `apply` runs now and again after every
// language change, for as long as `owner` lives.
#include <QLabel>
#include <QObject>
#include <functional>
#include <memory>

#include "localization/i18n_event.h"
#include "localization/string_ext.h"
#include "platform/event_bus.h"

class LanguageFollower : public QObject {
public:
    LanguageFollower(QObject* owner, std::function<void()> apply) : QObject(owner), _apply(std::move(apply)) {
        _apply();
        _subscription = eventBus().on<LocaleChangeEvent>([this](const std::shared_ptr<const LocaleChangeEvent>&) { _apply(); });
    }

private:
    std::function<void()> _apply;
    EventSubscription _subscription;
};

inline void followLanguage(QObject* owner, std::function<void()> apply) { new LanguageFollower(owner, std::move(apply)); }

// The label shows the text of the translation key `key`, in the user's language.
inline void followText(QLabel* label, const QString& key) {
    followLanguage(label, [label, key] { label->setText(StringExt::localString(key)); });
}
