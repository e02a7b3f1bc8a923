#pragma once
// The application's log: one file per local day under "<cache>/log", the same lines on the console.
//
// Line: "<yyyy-MM-dd HH:mm:ss.zzz>: <message>". File: "<year>_<month>_<day>.log", no leading zeros.
// Logging never throws and never blocks on a missing folder; entries written before the cache
// folder is known are kept and written, in order, once it is.
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/clock.h"

enum class LogLevel { trace, debug, info, warning, error };

// Writes the entries of the current local day into that day's file.
class CustomFileOutput {
public:
    explicit CustomFileOutput(QString cacheDir);
    void write(LogLevel level, const QDateTime& time, const QString& line);
    void flush();
    QString currentFile() const { return _file; }

private:
    bool prepare(const QDate& day);

    QString _cacheDir;
    std::unique_ptr<QFile> _sink;
    QString _file;
    QString _currentDay;
    bool _folderErrorLogged = false;
};

class CustomConsoleOutput {
public:
    void write(const QString& line);
};

class LoggerManager {
public:
    static LoggerManager& instance();

    void info(const QString& message);
    void error(const QString& message);
    void warning(const QString& message);
    void debug(const QString& message);
    void log(LogLevel level, const QString& message);

    // Builds a fresh logger (new file and console outputs) in place of the current one.
    void initLogger();

    // Where "log/" lives; entries logged before this is set are written once it is.
    void setCacheDir(const QString& cacheDir);
    QString cacheDir() const { return _cacheDir; }
    void setClock(Clock clock) { _clock = std::move(clock); }
    void setConsoleEnabled(bool on) { _consoleEnabled = on; }
    void flush();

    QString currentFile() const;
    QDateTime now() const { return _clock(); }

    // "2024-05-01 13:45:07.123"
    static QString formatTime(const QDateTime& t);
    // "2024_5_1"
    static QString dayText(const QDate& d);

private:
    LoggerManager();

    struct Pending {
        LogLevel level;
        QDateTime time;
        QString message;
    };

    QString _cacheDir;
    Clock _clock = systemClock();
    bool _consoleEnabled = true;
    std::unique_ptr<CustomFileOutput> _file;
    CustomConsoleOutput _console;
    QList<Pending> _pending;  // before the cache folder is known
};
