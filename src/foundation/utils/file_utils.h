#pragma once
// The SVG documents left in the cache folder's "svg" folder.
#include <QStringList>

namespace FileUtils {
// Every file of "<cache>/svg/" (not recursive, in listing order) that is UTF-8 text starting with
// "<svg xmlns="; empty when the folder is missing. Unreadable entries are skipped.
QStringList fetchLocalCacheFiles();
}  // namespace FileUtils
