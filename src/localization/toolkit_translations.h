#pragma once
// Qt's own texts (the file and print dialogs, the text fields' context menus, standard buttons) in
// the interface language, read from the Qt translations the system installs.
#include <QString>
#include <memory>

#include "foundation/utils/language_utils.h"

class QTranslator;

class ToolkitTranslations {
public:
    ToolkitTranslations();
    ~ToolkitTranslations();
    ToolkitTranslations(const ToolkitTranslations&) = delete;
    ToolkitTranslations& operator=(const ToolkitTranslations&) = delete;

    // Installs Qt's translation of `locale` in place of the earlier one. False when the system has
    // none for it: Qt's own English texts show then.
    bool apply(const Locale& locale);

    // Qt's translations folder of this system.
    static QString folder();

private:
    std::unique_ptr<QTranslator> _translator;
};
