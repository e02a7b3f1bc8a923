#pragma once
// Starting the downloaded installer: first its signature is checked, then it is started as a
// process of its own with its arguments as a list (never one command line).
#include <QString>
#include <QStringList>
#include <memory>

class InstallerVerifier {
public:
    virtual ~InstallerVerifier() = default;
    // True when `path` carries a valid signature naming `publisher`; else false with `error` set.
    virtual bool verify(const QString& path, const QString& publisher, QString& error) = 0;
    // The platform's verifier: refuses (no signature check is built here yet).
    static std::shared_ptr<InstallerVerifier> platform();
};

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Starts `program` detached; false with `error` set when it could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments, QString& error) = 0;
    // Windows: QProcess::startDetached; elsewhere refuses (the installer is a Windows program).
    static std::shared_ptr<ProcessLauncher> platform();
};
