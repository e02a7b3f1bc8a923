#pragma once
// The language change notification: fired on the bus when the user-interface language changes.
#include "foundation/utils/language_utils.h"
#include "platform/user_interface_event.h"

// The language family, directly below the event root.
class I18NEvent : public UserInterfaceEvent {
protected:
    I18NEvent() = default;
};

class LocaleChangeEvent : public I18NEvent {
public:
    explicit LocaleChangeEvent(Locale locale) : locale(std::move(locale)) {}
    const Locale locale;
};
