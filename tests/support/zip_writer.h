#pragma once
// Writes ZIP archives with libzip for tests of the update package (link libzip to use it).
#include <zip.h>

#include <QFile>
#include <QString>
#include <string>
#include <vector>

namespace testutil {

// One archive entry for a test archive: a folder when `folder`, a link when `link`.
struct Entry {
    std::string name;
    std::string content;
    bool folder = false;
    bool link = false;
    bool encrypted = false;
};

// Writes a ZIP archive with libzip; answers false when libzip refused an entry.
inline bool writeZip(const QString& path, const std::vector<Entry>& entries) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return false;
    for (const auto& e : entries) {
        zip_int64_t i = -1;
        if (e.folder) {
            i = zip_dir_add(z, e.name.c_str(), ZIP_FL_ENC_RAW);
        } else {
            zip_source_t* s = zip_source_buffer(z, e.content.data(), e.content.size(), 0);
            i = zip_file_add(z, e.name.c_str(), s, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE);
            if (i < 0) zip_source_free(s);
        }
        if (i < 0) {
            zip_discard(z);
            return false;
        }
        if (e.link) zip_file_set_external_attributes(z, i, 0, ZIP_OPSYS_UNIX, (0120777u << 16));
        if (e.encrypted) zip_file_set_encryption(z, i, ZIP_EM_AES_256, "secret");
    }
    return zip_close(z) == 0;
}

inline std::string readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

}  // namespace testutil
