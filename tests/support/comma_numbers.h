#pragma once
// The C library's numbers written with a comma before the fraction for one scope, as on a German
// desktop: the installed de_DE.UTF-8, else one built by localedef into a temporary folder, so that
// the test holds whether or not the machine has the locale. Empty reason() when it is in force.
// The C library's locale is the whole process's and setlocale() is not safe while another thread
// runs: make it before the code under test starts a thread, and end it after they have ended.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <clocale>
#include <cstring>
#include <string>

class CommaNumbers {
public:
    CommaNumbers()
        : _before(std::setlocale(LC_NUMERIC, nullptr)), _hadPath(qEnvironmentVariableIsSet("LOCPATH")),
          _path(qgetenv("LOCPATH")) {
        if (switched()) return;
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        if (localedef.isEmpty() || !QFileInfo::exists(QStringLiteral("/usr/share/i18n/locales/de_DE"))) {
            _reason = QStringLiteral("de_DE.UTF-8 is not installed and cannot be built (Debian package locales)");
            return;
        }
        QProcess build;
        build.start(localedef, {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                QStringLiteral("UTF-8"), _dir.filePath(QStringLiteral("de_DE.UTF-8"))});
        build.waitForFinished(120000);  // a warning ends it with 1, the locale still written
        qputenv("LOCPATH", QFile::encodeName(_dir.path()));
        if (!switched())
            _reason = QStringLiteral("localedef built no usable de_DE.UTF-8: ") +
                      QString::fromLocal8Bit(build.readAllStandardError());
    }
    ~CommaNumbers() {
        std::setlocale(LC_NUMERIC, _before.c_str());
        if (_hadPath) qputenv("LOCPATH", _path);
        else qunsetenv("LOCPATH");
    }
    CommaNumbers(const CommaNumbers&) = delete;
    CommaNumbers& operator=(const CommaNumbers&) = delete;

    QString reason() const { return _reason; }

private:
    static bool switched() {
        return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    }

    std::string _before;
    bool _hadPath;
    QByteArray _path;
    QTemporaryDir _dir;
    QString _reason;
};
