// The update package end to end: a 200 MB archive of 2,000 entries served over https by devcloud,
// downloaded, hashed and unpacked by the launch controller, while a 5 ms timer measures the
// longest stall of the event loop. Run QT_QPA_PLATFORM=offscreen build/tests/bench/bench_update
// [entries [KiB per entry]] (default 2000 x 100 KiB; it needs about three times that on disk).
#include <zip.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "devcloud.h"
#include "foundation/config/global_instance.h"
#include "pages/launch/update_check_widget.h"
#include "support/throwaway_tls.h"

namespace {

// Returns false if the archive cannot be opened, an entry cannot be added or the final write
// fails.
bool writePackage(const QString& path, int entries, size_t entryBytes) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return false;
    std::mt19937_64 rng(42);
    // Holds each entry's bytes until zip_close has run: with a last argument of 0,
    // zip_source_buffer neither copies nor frees them, and libzip reads them only on closing.
    // Sizing the vector once also keeps the strings from moving. At the defaults this is 2,000 x
    // 102,400 = 204,800,000 bytes.
    std::vector<std::string> contents(entries);
    for (int i = 0; i < entries; ++i) {
        auto& s = contents[i];
        s.resize(entryBytes);
        // Fills eight bytes per draw, so 102,400 bytes take 12,800 draws. A remainder of fewer
        // than eight bytes would stay zero.
        for (size_t k = 0; k + 8 <= s.size(); k += 8) {
            const uint64_t v = rng();
            std::memcpy(s.data() + k, &v, 8);
        }
        // A hundred entries share a folder: entry 1999 becomes dir19/file1999.bin.
        const std::string name = "dir" + std::to_string(i / 100) + "/file" + std::to_string(i) + ".bin";
        zip_source_t* src = zip_source_buffer(z, s.data(), s.size(), 0);
        const zip_int64_t at = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (at < 0) return false;
        zip_set_file_compression(z, at, ZIP_CM_STORE, 0);  // random bytes do not compress anyway
    }
    // The archive is written here, so success is known only from this result.
    return zip_close(z) == 0;
}

// Longest gap between the ticks of a 5 ms timer while `run` is under way.
struct StallMeter {
    QElapsedTimer clock;
    // Both in ms on clock: the time of the previous tick, and the widest gap seen since start().
    qint64 last = 0, longest = 0;
    QTimer timer;
    StallMeter() {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            // A gap includes the timer's own interval, so a loop that never stalls still reads
            // about 5. Ticks at 5, 10 and 62 ms give a longest of 52. A stall is counted only when
            // the tick after it arrives.
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
    }
    // Can be called again while the timer runs, which restarts it; main does so to measure the
    // unpacking apart from the download.
    void start() {
        clock.start();
        last = 0;
        longest = 0;
        timer.start();
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int entries = argc > 1 ? std::atoi(argv[1]) : 2000;
    const size_t entryBytes = (argc > 2 ? std::atoi(argv[2]) : 100) * size_t(1024);
    QTemporaryDir dir;
    if (!testutil::throwawayTls().ok) return std::fprintf(stderr, "no certificate\n"), 1;
    auto& g = GlobalInstance::instance();
    // Points the paths and preferences into the temporary directory, so a run works on its own
    // files.
    g.paths = AppPaths::under(dir.path());
    g.setPreferences(std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.json"))));
    const QString source = dir.filePath(QStringLiteral("source.zip"));
    if (!writePackage(source, entries, entryBytes)) return std::fprintf(stderr, "cannot write the package\n"), 1;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return 1;
    devcloud::Server::UpdatePackage pkg;
    pkg.name = "p.zip";
    // The whole archive is held in memory; the same bytes are served, hashed for the model and
    // counted in the printed size.
    pkg.bytes = in.readAll().toStdString();
    in.close();
    devcloud::Server::Options o;
    o.certFile = testutil::throwawayTls().cert.toStdString();
    o.keyFile = testutil::throwawayTls().key.toStdString();
    devcloud::Server host(o);
    if (host.start() < 0) return 1;
    host.servePackage(pkg);

    const QString folder = dir.filePath(QStringLiteral("update"));
    QDir().mkpath(folder);
    UpdateCheckController controller;
    VersionModel data;
    // Set before the controller starts, so the expected hash is that of the bytes the host really
    // serves.
    data.incPkgSha256 = QString::fromStdString(devcloud::Server::sha256Hex(pkg.bytes));
    controller.model.data = data;

    StallMeter meter;
    QElapsedTimer total;
    bool downloaded = false, unpacked = false;
    qint64 downloadMs = 0, unpackMs = 0, downloadStall = 0, unpackStall = 0;
    meter.start();
    total.start();
    controller.downloadUpdate(QString::fromStdString(host.baseUrl()) + QStringLiteral("/packages/p.zip"),
                              folder + QStringLiteral("/p.zip"), [&](bool ok) {
        // The download's figures are read first, then both clocks restart, so the second phase
        // counts from zero.
        downloaded = ok;
        downloadMs = total.elapsed();
        downloadStall = meter.longest;
        meter.start();
        total.restart();
        // Without a package there is nothing to unpack: unpacked stays false, its times stay 0 and
        // the loop ends here.
        if (!ok) return app.quit();
        controller.unzip(folder + QStringLiteral("/p.zip"), folder, [&](bool ok2) {
            unpacked = ok2;
            unpackMs = total.elapsed();
            unpackStall = meter.longest;
            app.quit();
        });
    });
    // Runs until one of the callbacks quits. They write to main's locals by reference, which is
    // why the results are printed only afterwards.
    app.exec();
    host.stop();
    std::printf("package %zu bytes, %d entries\n", pkg.bytes.size(), entries);
    std::printf("download: %s in %lld ms, longest event-loop gap %lld ms\n", downloaded ? "ok" : "FAILED",
                static_cast<long long>(downloadMs), static_cast<long long>(downloadStall));
    std::printf("hash + unpack: %s in %lld ms, longest event-loop gap %lld ms\n", unpacked ? "ok" : "FAILED",
                static_cast<long long>(unpackMs), static_cast<long long>(unpackStall));
    // Succeeds only when both phases did, so a script can tell a failed run by its exit code.
    return downloaded && unpacked ? 0 : 1;
}
