/*
 * Loads the device service library at run time and forwards calls to it by function name. The
 * constructor either loads the library or throws, while the individual functions are looked up on
 * first use, so a missing one shows only when it is called.
 */
#include "cutterlink_plugin_ffi/bindings.h"

#include <QCoreApplication>
#include <cstdlib>
#include <cstring>
#include <new>

// Windows builds use the COM task allocator; this stand-in pair uses malloc/free.
void releaseServiceText(const char* text) { std::free(const_cast<char*>(text)); }

// The caller owns the returned buffer and frees it with releaseServiceText, which matches the
// malloc here. Empty text still yields a valid one-byte buffer holding just the zero.
char* newServiceText(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    auto* buffer = static_cast<char*>(std::malloc(size_t(utf8.size()) + 1));
    if (!buffer) throw std::bad_alloc();
    std::memcpy(buffer, utf8.constData(), size_t(utf8.size()) + 1);  // with the ending zero byte
    return buffer;
}

CutterlinkBindings::CutterlinkBindings(const QString& library) {
    // A plain name is looked up beside the application first, then in the system's search order.
    const bool plainName = !library.contains(QLatin1Char('/')) && !library.contains(QLatin1Char('\\'));
    // The application's directory is known only once the application object exists; before that,
    // and for names with a path, this step is skipped.
    if (plainName && QCoreApplication::instance()) {
        _library.setFileName(QCoreApplication::applicationDirPath() + QLatin1Char('/') + library);
        if (_library.load()) return;
    }
    // The failed first attempt is not reported: the error text below comes from this second load.
    _library.setFileName(library);
    if (!_library.load()) {
        throw CutterlinkLoadError(
            QStringLiteral("device service library \"%1\" cannot be loaded: %2").arg(library, _library.errorString())
                .toStdString());
    }
}

// The cache is the caller's member, passed by reference, so each name is resolved once. A failed
// lookup leaves it null and the next call tries again.
QFunctionPointer CutterlinkBindings::lookup(QFunctionPointer& cache, const char* name) {
    if (!cache) cache = _library.resolve(name);
    if (!cache) {
        throw CutterlinkLoadError(QStringLiteral("device service library \"%1\" has no function %2")
                                      .arg(_library.fileName(), QString::fromLatin1(name))
                                      .toStdString());
    }
    return cache;
}

NodeServicePointer* CutterlinkBindings::node_service(const char* resourceDir, const char* outputDir) {
    return reinterpret_cast<NodeService>(lookup(_node_servicePtr, "node_service"))(resourceDir, outputDir);
}

int CutterlinkBindings::send_message(NodeServicePointer* svc, const char* text, CutterlinkCallback onReply) {
    return reinterpret_cast<SendMessage>(lookup(_send_messagePtr, "send_message"))(svc, text, onReply);
}

void CutterlinkBindings::receive_message(NodeServicePointer* svc, CutterlinkCallback onMessage) {
    reinterpret_cast<ReceiveMessage>(lookup(_receive_messagePtr, "receive_message"))(svc, onMessage);
}

// Unlike the calls above, this returns null instead of throwing when the library lacks the
// function, so callers must test the result.
CutterlinkBindings::SimControl CutterlinkBindings::simControl() {
    return reinterpret_cast<SimControl>(_library.resolve("cl_sim_control"));
}

CutterlinkBindings::SimShutdown CutterlinkBindings::simShutdown() {
    return reinterpret_cast<SimShutdown>(_library.resolve("cl_sim_shutdown"));
}
