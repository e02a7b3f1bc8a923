// devcloud: the local stand-in of the cloud API for offline runs.
//   devcloud [--host 127.0.0.1] [--port 0] [--port-file FILE] [--aes-key KEY] [--update-package ZIP]
// --update-package: the version query offers that file as the update package.
// Port 0 takes a free port; the chosen port is printed and written to --port-file.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

#include "devcloud.h"

namespace {
// The handler does nothing but set this flag, since little else is allowed inside a signal
// handler; the loop at the end of main polls it every 100 ms.
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }
}  // namespace

// Exits with 2 for a bad option, key or package file, 1 when the address cannot be bound, and 0
// after SIGINT or SIGTERM.
int main(int argc, char** argv) {
    std::string host = "127.0.0.1", portFile;
    int port = 0;
    std::string packageFile;
    devcloud::Server::Options options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Advances i past the value. An option at the end of the line gets an empty string, so a
        // bare --port becomes 0 and takes a free port.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--host") host = next();
        else if (a == "--port") port = std::atoi(next().c_str());
        else if (a == "--port-file") portFile = next();
        else if (a == "--aes-key") options.aesKey = next();
        else if (a == "--update-package") packageFile = next();
        else {
            std::cerr << "usage: devcloud [--host H] [--port N] [--port-file F] [--aes-key K] [--update-package ZIP]\n";
            return 2;
        }
    }
    // AES-128 needs a key of exactly 16 bytes.
    if (options.aesKey.size() != 16) {
        std::cerr << "devcloud: the cipher key must have 16 characters\n";
        return 2;
    }
    devcloud::Server server(options);
    if (!packageFile.empty()) {
        std::ifstream in(packageFile, std::ios::binary);
        if (!in) {
            std::cerr << "devcloud: cannot read " << packageFile << "\n";
            return 2;
        }
        devcloud::Server::UpdatePackage p;
        p.bytes.assign(std::istreambuf_iterator<char>(in), {});
        // Keeps the part after the last slash: "out/pkg.zip" gives "pkg.zip". Without a slash
        // find_last_of returns npos, npos + 1 wraps to 0, and the whole name is kept.
        p.name = packageFile.substr(packageFile.find_last_of('/') + 1);
        server.setUpdatePackage(std::move(p));
    }
    int bound = server.start(host, port);
    if (bound < 0) {
        std::cerr << "devcloud: cannot listen on " << host << ":" << port << "\n";
        return 1;
    }
    // Written only once start() has returned, so a script that waits for this file finds the
    // server already listening.
    if (!portFile.empty()) std::ofstream(portFile) << bound << "\n";
    std::cout << "devcloud listening on http://" << host << ":" << bound << "  (demo account "
              << devcloud::Server::kDemoEmail << " / " << devcloud::Server::kDemoPassword << ", old account "
              << devcloud::Server::kOldEmail << " / " << devcloud::Server::kOldPassword << ")"
              << std::endl;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.stop();
    return 0;
}
