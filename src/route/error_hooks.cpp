/*
 * Sends Qt messages, uncaught exceptions and terminations to the application log. install() sets
 * the two process-wide hooks; PenwickApplication::notify and guarded() catch exceptions where they
 * would otherwise leave an event or a callback. They meet in reportUncaught, which logs the text
 * and then the place.
 */
#include "route/error_hooks.h"

#include <QThread>
#include <cstdio>
#include <exception>

#include "foundation/log/logger_manager.h"

namespace {
QtMessageHandler g_previous = nullptr;
// Per thread, so logging on one thread does not silence messages from another.
thread_local bool t_inHandler = false;

void logError(const QString& text) {
    // The logger lives on the main thread; other threads hand their entry over.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // The text is captured by value and written once the main thread's event loop gets to it.
        QMetaObject::invokeMethod(app, [text] { LoggerManager::instance().error(text); }, Qt::QueuedConnection);
        return;
    }
    LoggerManager::instance().error(text);
}

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& msg) {
    // The toolkit's own console form first.
    if (g_previous) g_previous(type, context, msg);
    // Debug and info messages reach only the previous handler, as does a message raised while this
    // thread is logging.
    if (type == QtDebugMsg || type == QtInfoMsg || t_inHandler) return;
    t_inHandler = true;  // a warning raised while logging must not log itself again
    logError(msg);
    // Qt ends the process after a fatal message, so the log is flushed before returning.
    if (type == QtFatalMsg) LoggerManager::instance().flush();
    t_inHandler = false;
}

void onTerminate() {
    QString text = QStringLiteral("uncaught exception");
    // terminate() can also be called with no exception in flight; the default text then stays.
    if (auto e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            text = QString::fromUtf8(ex.what());
        } catch (...) {
        }
    }
    LoggerManager::instance().error(text);
    LoggerManager::instance().error(QStringLiteral("terminate: the process ends"));
    LoggerManager::instance().flush();
    // A terminate handler must not return.
    std::abort();
}
}  // namespace

void ErrorHooks::install() {
    // Call once: a second call would store messageHandler as its own predecessor, and it would
    // then call itself without end.
    g_previous = qInstallMessageHandler(messageHandler);
    std::set_terminate(onTerminate);
}

void ErrorHooks::reportUncaught(std::exception_ptr error, const QString& where) {
    QString text = QStringLiteral("unknown exception");
    try {
        // Rethrowing a null pointer is undefined, so null keeps the default text, as does an
        // exception not derived from std::exception.
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
    }
    logError(text);
    logError(QStringLiteral("at ") + where);
}

// `where` is evaluated only after a failure, so describing the place costs nothing otherwise; a
// caught exception answers false.
bool ErrorHooks::guarded(const std::function<bool()>& deliver, const std::function<QString()>& where) {
    try {
        return deliver();
    } catch (...) {
        reportUncaught(std::current_exception(), where ? where() : QString());
    }
    return false;
}

PenwickApplication::PenwickApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool PenwickApplication::notify(QObject* receiver, QEvent* event) {
    // Qt's event loop does not support exceptions passing through it. Caught per event, one
    // failing handler is logged, its event counts as not handled, and the loop goes on.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ErrorHooks::reportUncaught(
            std::current_exception(),
            QStringLiteral("%1 (%2), event type %3")
                .arg(QString::fromLatin1(receiver ? receiver->metaObject()->className() : "null"),
                     receiver ? receiver->objectName() : QString())
                .arg(event ? int(event->type()) : -1));
    }
    return false;
}
