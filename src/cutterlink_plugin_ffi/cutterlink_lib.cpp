/*
 * Runs the driver service behind one process-wide state that the main thread owns. Outgoing texts
 * go to the sender if one is set, else to the service, whose immediate replies reach the handler
 * inside that call. Incoming texts arrive on a worker thread, are copied and released there, and
 * are posted to the main thread for the same handler. Start-up must come before the worker, which
 * needs the loaded file's path and the service handle. Shutdown first stops accepting texts, then
 * stops the service and waits for the worker.
 */
#include "cutterlink_plugin_ffi/cutterlink_lib.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "cutterlink_plugin_ffi/bindings.h"
#include "foundation/log/log.h"

namespace {

const QString kCutterlinkTag = QStringLiteral("Cutterlink");

struct State {
    QString libraryName;
    std::unique_ptr<CutterlinkBindings> bindings;  // the main thread's; set while the service is started
    NodeServicePointer* handle = nullptr;
    // Emptied by shutdown, so a delivery still queued at that moment finds no handler and does
    // nothing, unless a new one has been installed.
    Cutterlink::MessageHandler handler;
    Cutterlink::Sender sender;
    QObject* receiver = nullptr;  // main-thread context of the worker's deliveries; never deleted
    std::thread* worker = nullptr;
    // Becomes ready when the worker is done. A std::thread has no join with a time limit, so
    // shutdown waits on this instead.
    std::future<void> workerDone;
    // Stays set across restarts, so the exit routine is registered once per process.
    bool postRoutineAdded = false;
};

State& state() {
    static State* s = new State();  // outlives static destruction: a detached worker may still post
    return *s;
}

// Written on the main thread and read on the worker, hence atomic. While it is false, incoming
// texts are released but not delivered.
std::atomic<bool> g_accepting{false};

// Runs `fn` on the main thread later, in posting order.
template <class F>
void postToMain(F fn) {
    // Without a receiver the call is dropped. The queued connection is what moves the work from
    // the worker to the thread the receiver belongs to.
    if (QObject* r = state().receiver) QMetaObject::invokeMethod(r, std::move(fn), Qt::QueuedConnection);
}

bool decode(const char* text, QString* out) {
    // Stateless makes a character cut off at the end of the text an error, instead of holding its
    // bytes back for a next chunk.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *out = decoder.decode(QByteArrayView(text));
    // The conversion runs at the assignment above, so the error state means something only after
    // it.
    return !decoder.hasError();
}

void deliver(const QString& text) {
    const auto& handler = state().handler;
    if (!handler) return;
    // An exception must not unwind through the service's send function or Qt's event loop, the two
    // places this is called from.
    try {
        handler(text);
    } catch (const std::exception& e) {
        Log::e(kCutterlinkTag, QStringLiteral("unhandled error while handling a device message: %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        Log::e(kCutterlinkTag, QStringLiteral("unhandled error while handling a device message"));
    }
}

// Receive callback: runs on the worker thread.
void onReceive(const char* text) {
    if (!text) {
        postToMain([] { Log::e(kCutterlinkTag, QStringLiteral("device service sent a null message; skipped")); });
        return;
    }
    QString decoded;
    const bool ok = decode(text, &decoded);
    // Released after decoding, which still reads it, and before the check below, so a text dropped
    // during shutdown is freed too.
    releaseServiceText(text);
    if (!g_accepting.load()) return;
    if (!ok) {
        postToMain([] { Log::e(kCutterlinkTag, QStringLiteral("device service sent a message that is not UTF-8; skipped")); });
        return;
    }
    postToMain([decoded = std::move(decoded)] { deliver(decoded); });
}

// Send callback: runs on the main thread, inside send_message.
void onSendReply(const char* text) {
    if (!text) {
        Log::e(kCutterlinkTag, QStringLiteral("device service replied with a null message; skipped"));
        return;
    }
    QString decoded;
    const bool ok = decode(text, &decoded);
    releaseServiceText(text);
    if (!ok) {
        Log::e(kCutterlinkTag, QStringLiteral("device service replied with a message that is not UTF-8; skipped"));
        return;
    }
    // Called directly, not posted: the handler has finished before send_message returns, and a
    // handler that sends again nests another call.
    deliver(decoded);
}

// Takes its arguments by value and opens its own bindings, so a detached worker does not depend on
// the state's bindings, which shutdown resets.
void receiveDriverMessage(QString library, NodeServicePointer* handle, std::promise<void> done) {
    try {
        CutterlinkBindings own(library);  // the worker's own bindings: the module is already loaded
        own.receive_message(handle, &onReceive);
        postToMain([] { Log::d(kCutterlinkTag, QStringLiteral("device service receive call returned; worker ended")); });
    } catch (const std::exception& e) {
        postToMain([msg = QString::fromUtf8(e.what())] { Log::e(kCutterlinkTag, QStringLiteral("unhandled async error: ") + msg); });
    }
    // Reached after a normal return and after a caught exception, so a missing receive function
    // also counts as an ended worker.
    done.set_value();
}

}  // namespace

void Cutterlink::setLibraryName(const QString& nameOrPath) { state().libraryName = nameOrPath; }

QString Cutterlink::libraryName() {
    if (!state().libraryName.isEmpty()) return state().libraryName;
    const QString env = qEnvironmentVariable("PENWICK_CUTTERLINK_LIBRARY");
    return env.isEmpty() ? QStringLiteral("cutterlink") : env;
}

void Cutterlink::startCutterlink(const QString& resourcePath, const QString& outputDir) {
    State& s = state();
    // Dropped before the attempt, so a start that throws leaves isStarted() false.
    s.bindings.reset();
    auto bindings = std::make_unique<CutterlinkBindings>(libraryName());
    // Both texts become the service's: it may keep them, and releases them itself.
    char* resource = newServiceText(resourcePath);
    char* output = newServiceText(outputDir);
    try {
        s.handle = bindings->node_service(resource, output);
    } catch (...) {  // the function was not found: the service never had them
        releaseServiceText(resource);
        releaseServiceText(output);
        throw;
    }
    // Stored only once the start function has returned, because the other methods take set
    // bindings to mean a started service.
    s.bindings = std::move(bindings);
    // Must exist before the worker does, since postToMain drops calls without it. It belongs to
    // the thread that runs this and is kept for later starts.
    if (!s.receiver) s.receiver = new QObject();
    g_accepting = true;
}

bool Cutterlink::isStarted() { return state().bindings != nullptr; }

int Cutterlink::sendDriverMessage(const QString& text) {
    if (state().sender) return state().sender(text);
    return sendToService(text);
}

void Cutterlink::setSender(Sender sender) { state().sender = std::move(sender); }

int Cutterlink::sendToService(const QString& text) {
    State& s = state();
    if (!s.bindings) return 0;
    // The text becomes the service's: it may keep it, and releases it itself.
    char* message = newServiceText(text);
    try {
        return s.bindings->send_message(s.handle, message, &onSendReply);
    } catch (...) {  // the function was not found: the service never had it
        releaseServiceText(message);
        throw;
    }
}

void Cutterlink::setMessageHandler(MessageHandler handler) { state().handler = std::move(handler); }

void Cutterlink::startWorker() {
    State& s = state();
    // The worker pointer stays set until shutdown, even when the receive call has already
    // returned, so a second worker needs a shutdown and a new start.
    if (!s.bindings || s.worker) return;
    std::promise<void> done;
    s.workerDone = done.get_future();
    // Passing the loaded file's path makes the worker open the same file even if the configured
    // name has changed since.
    s.worker = new std::thread(receiveDriverMessage, s.bindings->fileName(), s.handle, std::move(done));
    if (!s.postRoutineAdded) {
        s.postRoutineAdded = true;
        // The wait at exit is cut to 500 ms. After an earlier shutdown the routine finds no
        // bindings and returns at once.
        qAddPostRoutine([] { Cutterlink::shutdown(500); });
    }
}

bool Cutterlink::workerRunning() {
    State& s = state();
    // A zero wait polls without blocking. A worker that shutdown has detached is no longer
    // counted, as the pointer is null by then.
    return s.worker && s.workerDone.valid() &&
           s.workerDone.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

int Cutterlink::simControl(const QString& command) {
    State& s = state();
    if (!s.bindings) return -1;
    auto control = s.bindings->simControl();
    if (!control) return -1;
    const QByteArray utf8 = command.toUtf8();
    return control(s.handle, utf8.constData());
}

bool Cutterlink::shutdown(int timeoutMs) {
    State& s = state();
    if (!s.bindings) return true;
    g_accepting = false;
    // Where the library has no such function, the wait below ends only when the receive call
    // returns by itself or the time runs out.
    if (auto stop = s.bindings->simShutdown()) stop(s.handle);
    bool ended = true;
    if (s.worker) {
        ended = s.workerDone.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready;
        if (ended) {
            s.worker->join();
        } else {
            s.worker->detach();  // a service that cannot be stopped keeps its thread until exit
        }
        // Destroying a std::thread that is still joinable terminates the program, so it must be
        // joined or detached before this.
        delete s.worker;
        s.worker = nullptr;
    }
    s.handle = nullptr;
    s.handler = nullptr;
    s.bindings.reset();
    return ended;
}
