/*
 * Stamps each message with the clock's time and sends it to the day's file and, when enabled, to
 * the console. The constructor runs with an empty cache folder, so at first there is no file
 * output and entries go to a pending list; setCacheDir builds the output and replays that list
 * with the original times. The file is opened by a write, not on construction, and changes when an
 * entry's date does.
 */
#include "foundation/log/logger_manager.h"

#include <QDir>
#include <cstdio>

namespace {
QString lineOf(const QDateTime& time, const QString& message) {
    return LoggerManager::formatTime(time) + QStringLiteral(": ") + message;
}
}  // namespace

CustomFileOutput::CustomFileOutput(QString cacheDir) : _cacheDir(std::move(cacheDir)) {}

bool CustomFileOutput::prepare(const QDate& day) {
    const QString dayText = LoggerManager::dayText(day);
    // An open file of the same day is reused; a new date, or a sink reset by a failed open, goes
    // on to open again.
    if (_sink && dayText == _currentDay) return true;
    const QString folder = _cacheDir + QStringLiteral("/log");
    if (!QDir().mkpath(folder) && !_folderErrorLogged) {
        _folderErrorLogged = true;  // once, so a broken folder does not log itself forever
        const QDateTime now = QDateTime::currentDateTime();
        // Goes straight to the console, because logging through LoggerManager would lead back into
        // this method.
        CustomConsoleOutput().write(lineOf(now, LoggerManager::formatTime(now) +
                                                    QStringLiteral(" TAG:logger_manager ||: createDirectory error")));
    }
    if (_sink) _sink->close();
    _file = folder + QStringLiteral("/") + dayText + QStringLiteral(".log");
    _currentDay = dayText;
    _sink = std::make_unique<QFile>(_file);
    // Append keeps what an earlier run wrote on the same day.
    if (!_sink->open(QIODevice::Append | QIODevice::WriteOnly | QIODevice::Text)) {
        _sink.reset();
        return false;
    }
    return true;
}

void CustomFileOutput::write(LogLevel level, const QDateTime& time, const QString& line) {
    // Trace entries are kept out of the file; log() still prints them on the console.
    if (level == LogLevel::trace) return;
    if (!prepare(time.date())) {
        _currentDay.clear();
        return;
    }
    QByteArray bytes = line.toUtf8();
    bytes.append('\n');
    _sink->write(bytes);
    // Flushed per entry, so that no line waits in QFile's buffer.
    _sink->flush();
}

void CustomFileOutput::flush() {
    if (_sink) _sink->flush();
}

void CustomConsoleOutput::write(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

LoggerManager::LoggerManager() { initLogger(); }

LoggerManager& LoggerManager::instance() {
    static LoggerManager* m = new LoggerManager();  // lives until the process ends
    return *m;
}

void LoggerManager::initLogger() {
    if (_file) _file->flush();
    _file = _cacheDir.isEmpty() ? nullptr : std::make_unique<CustomFileOutput>(_cacheDir);
    _console = CustomConsoleOutput();
}

void LoggerManager::setCacheDir(const QString& cacheDir) {
    _cacheDir = cacheDir;
    initLogger();
    const auto pending = std::move(_pending);
    _pending.clear();
    if (_file) {
        // The stored time picks the file, so an entry logged before midnight still lands in the
        // earlier day's file. The console is left out because log() has already served it.
        for (const auto& p : pending) _file->write(p.level, p.time, lineOf(p.time, p.message));
    }
}

void LoggerManager::log(LogLevel level, const QString& message) {
    const QDateTime now = _clock();
    const QString line = lineOf(now, message);
    if (_file) _file->write(level, now, line);
    else _pending.push_back({level, now, message});
    if (_consoleEnabled) _console.write(line);
}

void LoggerManager::info(const QString& message) { log(LogLevel::info, message); }
void LoggerManager::error(const QString& message) { log(LogLevel::error, message); }
void LoggerManager::warning(const QString& message) { log(LogLevel::warning, message); }
void LoggerManager::debug(const QString& message) { log(LogLevel::debug, message); }

void LoggerManager::flush() {
    if (_file) _file->flush();
    std::fflush(stdout);
}

QString LoggerManager::currentFile() const { return _file ? _file->currentFile() : QString(); }

QString LoggerManager::formatTime(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString LoggerManager::dayText(const QDate& d) {
    return QStringLiteral("%1_%2_%3").arg(d.year()).arg(d.month()).arg(d.day());
}
