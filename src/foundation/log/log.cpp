/*
 * Joins a tag and a message into one text and hands it to the shared LoggerManager; the object
 * overloads first turn the object into a tag.
 */
#include "foundation/log/log.h"

#include "foundation/log/logger_manager.h"

namespace {
QString body(const QString& tag, const QString& message) {
    return QStringLiteral("TAG:") + tag + QStringLiteral(" ||: ") +
           (message.isNull() ? QStringLiteral("log is empty") : message);
}
}  // namespace

void Log::d(const QString& tag, const QString& message) { LoggerManager::instance().info(body(tag, message)); }

void Log::e(const QString& tag, const QString& message) {
    // The time is part of the message here, so an error line carries two: this one and the one
    // lineOf puts in front.
    LoggerManager::instance().error(LoggerManager::formatTime(LoggerManager::instance().now()) + QStringLiteral(" ") +
                                    body(tag, message));
}

void Log::d(const QObject* tag, const QString& message) { d(tagOf(tag), message); }
void Log::e(const QObject* tag, const QString& message) { e(tagOf(tag), message); }

QString Log::tagOf(const QObject* o) {
    if (!o) return QStringLiteral("null");
    // metaObject() is virtual, so a QObject pointer still gives the derived class's name.
    return QStringLiteral("Instance of '%1'").arg(QString::fromLatin1(o->metaObject()->className()));
}
