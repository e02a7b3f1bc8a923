/*
 * Hashes files and unpacks a zip archive through libzip into a folder that must already exist. For
 * each entry, unzip checks the name, encryption and file type, creates the entry's folder,
 * confirms where that folder really lies and then streams the data out in blocks. The first
 * failure ends the run with a message in the result, while files written for earlier entries stay
 * on disk, so a failed result can come with a partly filled folder. The libzip handles sit in
 * unique_ptrs, so an early return releases them too.
 */
#include "pages/launch/update_package.h"

#include <zip.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace UpdatePackage {

QString sha256Hex(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads the device to its end in blocks, so a large package is not loaded whole. A read error
    // part way gives "" as well, not the hash of a partial file.
    if (!hash.addData(&f)) return {};
    return QString::fromLatin1(hash.result().toHex());
}

bool isContainedName(const QString& name) {
    if (name.isEmpty()) return false;
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))) return false;
    // "C:tool.exe" has no leading separator, yet on Windows it is relative to the current folder
    // of drive C.
    if (name.size() >= 2 && name[1] == QLatin1Char(':')) return false;
    // Counts how deep the path is below the folder. "a/../b" runs 1, 0, 1 and passes; "a/../../b"
    // runs 1, 0, -1 and is refused at the second "..".
    int depth = 0;
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    for (const QString& p : parts) {
        if (p.isEmpty() || p == QLatin1String(".")) continue;
        if (p.contains(QLatin1Char(':'))) return false;  // drive letters and streams on Windows
        if (p == QLatin1String("..")) {
            if (--depth < 0) return false;
        } else {
            ++depth;
        }
    }
    return true;
}

namespace {

struct UpdateZipCloser {
    // zip_discard frees the archive without writing anything back, which suits one opened
    // read-only.
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct UpdateZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// The real folder of `path`'s parent must still lie under `root`: an earlier link can never
// redirect a later write (links are refused anyway; this is the last guard).
bool updateStaysUnder(const QString& root, const QString& path) {
    // canonicalFilePath resolves links and returns "" for a path that does not exist, so the
    // parent folder must be created before this is called.
    const QString real = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    // The added "/" keeps a sibling out: with root "/tmp/up", the folder "/tmp/up2" starts with
    // the same letters but does not match.
    return !real.isEmpty() && (real == root || real.startsWith(root + QLatin1Char('/')));
}

}  // namespace

UnzipResult unzip(const QString& archive, const QString& folder, const Limits& limits) {
    UnzipResult out;
    out.archiveBytes = QFileInfo(archive).size();
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty()) {
        out.error = QStringLiteral("no target folder ") + folder;
        return out;
    }
    int err = 0;
    // ZIP_CHECKCONS adds libzip's stricter consistency checks, so a damaged archive can fail here,
    // before anything is written.
    std::unique_ptr<zip_t, UpdateZipCloser> z(zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err));
    if (!z) {
        // zip_open reports only a number; the text comes from a zip_error_t, copied into the
        // result before zip_error_fini frees it.
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        out.error = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return out;
    }
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    if (count > limits.entries) {
        out.error = QStringLiteral("more than %1 entries").arg(limits.entries);
        return out;
    }
    // Runs across all entries, so the limit holds for the whole archive and not for each file.
    qint64 total = 0;
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        // libzip marks in `valid` which fields it filled in; the name may be read only when its
        // bit is set.
        if (zip_stat_index(z.get(), i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            out.error = QStringLiteral("unreadable entry %1").arg(i);
            return out;
        }
        const QString name = QString::fromUtf8(st.name);
        if (!isContainedName(name)) {
            out.error = QStringLiteral("entry outside the folder: ") + name;
            return out;
        }
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
            out.error = QStringLiteral("encrypted entry: ") + name;
            return out;
        }
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // For entries made on Unix the upper 16 bits are the file mode. A link's 0120777 masked
        // with 0170000 gives 0120000; a regular file's 0100644 gives 0100000 and goes on.
        if (zip_file_get_external_attributes(z.get(), i, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX && ((attributes >> 16) & 0170000) == 0120000) {
            out.error = QStringLiteral("link entry: ") + name;
            return out;
        }
        const QString target = folder + QLatin1Char('/') + name;
        const bool isDir = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
        if (isDir) {
            // The check looks at the parent of the path it gets, so the made-up "x" makes it test
            // this directory itself.
            if (!QDir().mkpath(target) || !updateStaysUnder(root, target + QStringLiteral("/x"))) {
                out.error = QStringLiteral("cannot create ") + target;
                return out;
            }
            continue;
        }
        // An archive may list a file without an entry for its folder, so the folder is made here
        // too; mkpath also succeeds when it already exists.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !updateStaysUnder(root, target)) {
            out.error = QStringLiteral("cannot create the folder of ") + target;
            return out;
        }
        std::unique_ptr<zip_file_t, UpdateZipFileCloser> in(zip_fopen_index(z.get(), i, 0));
        if (!in) {
            out.error = QStringLiteral("cannot open entry ") + name + QStringLiteral(": ") +
                        QString::fromUtf8(zip_strerror(z.get()));
            return out;
        }
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            out.error = QStringLiteral("cannot write ") + target;
            return out;
        }
        for (;;) {
            const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
            if (n < 0) {
                out.error = QStringLiteral("cannot read entry ") + name + QStringLiteral(": ") +
                            QString::fromUtf8(zip_file_strerror(in.get()));
                return out;
            }
            if (n == 0) break;
            // Counts the bytes really unpacked, not the size the archive declares, and before the
            // write, so the block that crosses the limit never reaches the file. A total equal to
            // the limit still passes.
            total += n;
            if (total > limits.unpackedBytes) {
                // Closed first because Windows does not delete a file that is still open. Just the
                // current file is removed here.
                file.close();
                file.remove();
                out.error = QStringLiteral("more than %1 bytes unpacked").arg(limits.unpackedBytes);
                return out;
            }
            if (file.write(buffer.constData(), n) != n) {
                out.error = QStringLiteral("cannot write ") + target;
                return out;
            }
        }
    }
    out.ok = true;
    return out;
}

}  // namespace UpdatePackage
