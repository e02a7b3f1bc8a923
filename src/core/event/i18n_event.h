#pragma once
// The language change notification: fired on the bus when the user-interface language changes.
#include "core/event/user_interface_event.h"
#include "foundation/utils/language_utils.h"

class LocaleChangeEvent : public I18NEvent {
public:
    explicit LocaleChangeEvent(Locale locale) : locale(std::move(locale)) {}
    const Locale locale;
};
