#pragma once
// Texts a widget reads once, kept in the user's language: `apply` runs now and again after every
// language change, for as long as `owner` lives.
#include <QObject>
#include <functional>
#include <memory>

#include "localization/i18n_event.h"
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
