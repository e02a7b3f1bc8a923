#pragma once
// The logging facade: Log::d for information entries, Log::e for error entries.
#include <QObject>
#include <QString>

class Log {
public:
    // A null message is written as "log is empty".
    static void d(const QString& tag, const QString& message = QString());
    static void e(const QString& tag, const QString& message = QString());
    // An object tag is written as its class name.
    static void d(const QObject* tag, const QString& message = QString());
    static void e(const QObject* tag, const QString& message = QString());

    static QString tagOf(const QObject* o);
};
