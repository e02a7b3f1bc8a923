#pragma once
// The last line of error reporting: framework errors (Qt warnings and criticals) and exceptions
// that escape an event handler or a queued callback end in the log at error level.
#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

class ErrorHooks {
public:
    // Installs the Qt message handler and the terminate handler.
    static void install();
    // Runs one delivery; an exception escaping it is logged as two error entries (its text, then
    // where it happened) and reported as handled, so the process goes on.
    static bool guarded(const std::function<bool()>& deliver, const std::function<QString()>& where);
    // Writes the two error entries of an uncaught exception.
    static void reportUncaught(std::exception_ptr error, const QString& where);
};

// The application object: every event delivery goes through ErrorHooks::guarded.
class PenwickApplication : public QApplication {
    Q_OBJECT
public:
    PenwickApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
