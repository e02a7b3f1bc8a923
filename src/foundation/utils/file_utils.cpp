/*
 * Gathers whole SVG texts from disk, passing over a file that fails a check instead of failing the
 * call.
 */
#include "foundation/utils/file_utils.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include "foundation/config/global_instance.h"

QStringList FileUtils::fetchLocalCacheFiles() {
    QStringList out;
    const QDir dir(GlobalInstance::instance().paths.cacheDir + QStringLiteral("/svg/"));
    if (!dir.exists()) return out;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo& fi : entries) {
        QFile f(fi.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly)) continue;
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(f.readAll());
        // The decoder's error state is known only after decoding; checking it drops malformed
        // files instead of returning text with replacement characters.
        if (utf8.hasError() || text.isEmpty()) continue;
        if (text.startsWith(QLatin1String("<svg xmlns="))) out << text;
    }
    return out;
}
