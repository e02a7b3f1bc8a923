/*
 * Supplies the platform defaults for the last two steps before an installer runs: a verifier that
 * answers false with a reason, and a launcher that starts a detached process on Windows and
 * refuses elsewhere. Both report through their bool and `error`, so a caller has to test the
 * result before going on.
 */
#include "pages/launch/installer_launcher.h"

#include <QProcess>


namespace {

class PlatformVerifier : public InstallerVerifier {
public:
    bool verify(const QString& path, const QString& publisher, QString& error) override {
        // No signature check is built for any platform yet: without one nothing downloaded runs.
        Q_UNUSED(path);
        Q_UNUSED(publisher);
        error = QStringLiteral("the installer's signature cannot be checked on this system");
        return false;
    }
};

class PlatformLauncher : public ProcessLauncher {
public:
    bool startDetached(const QString& program, const QStringList& arguments, QString& error) override {
#ifdef Q_OS_WIN
        // Each list entry reaches the program as one argument, so a path with spaces needs no
        // quoting here.
        if (QProcess::startDetached(program, arguments)) return true;
        error = QStringLiteral("cannot start ") + program;
        return false;
#else
        Q_UNUSED(program);
        Q_UNUSED(arguments);
        error = QStringLiteral("the installer is a Windows program and is not started on this system");
        return false;
#endif
    }
};

}  // namespace

std::shared_ptr<InstallerVerifier> InstallerVerifier::platform() { return std::make_shared<PlatformVerifier>(); }

std::shared_ptr<ProcessLauncher> ProcessLauncher::platform() { return std::make_shared<PlatformLauncher>(); }
