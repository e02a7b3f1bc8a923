#pragma once
// Translation lookup of the visible texts: every text is an upper-case key.
#include <QString>

namespace StringExt {
// The current language's text of `key`; a missing key shows the key itself.
QString localString(const QString& key);
}  // namespace StringExt
