/*
 * Looks a text up in the current locale, falling back to the key.
 */
#include "localization/string_ext.h"

#include "localization/locale_manager.h"

namespace StringExt {
QString localString(const QString& key) { return LocaleManager::instance().getLocaleString(key, key); }
}  // namespace StringExt
