#include "localization/string_ext.h"

namespace StringExt {
QString localString(const QString& key) { return key; }
}  // namespace StringExt
