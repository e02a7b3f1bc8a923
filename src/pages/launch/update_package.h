#pragma once
// Checking and unpacking the update package. Both run off the main thread (a worker job each):
// they touch only the files they are given and return plain values.
#include <QString>

namespace UpdatePackage {

struct Limits {
    qint64 packageBytes = 512LL * 1024 * 1024;
    qint64 unpackedBytes = 2LL * 1024 * 1024 * 1024;
    qint64 entries = 10000;
};

// Lower-case hex SHA-256 of the file, "" when it cannot be read.
QString sha256Hex(const QString& file);

// True when `name` (an archive entry or a package name) is a relative path that stays inside its
// folder: no leading "/" or "\", no drive ("X:"), no UNC, no ".." step ("\" counts as a separator).
bool isContainedName(const QString& name);

struct UnzipResult {
    bool ok = false;
    QString error;
    qint64 archiveBytes = 0;
};

// Unpacks `archive` into `folder`, entry by entry in archive order. Refuses escaping names, links
// and encrypted entries, and stops over a limit (sizes counted while decompressing); nothing is
// ever written outside `folder`.
UnzipResult unzip(const QString& archive, const QString& folder, const Limits& limits);

}  // namespace UpdatePackage
