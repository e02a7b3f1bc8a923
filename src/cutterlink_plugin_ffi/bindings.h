#pragma once
// Symbol bindings of the native device-driver service, opened by name at run time.
#include <QLibrary>
#include <QString>
#include <stdexcept>

struct NodeServicePointer;  // opaque: only passed back to the service

using CutterlinkCallback = void (*)(const char*);

// The library or one of its functions cannot be found.
class CutterlinkLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Texts cross the boundary in the shared allocator and belong to the side that receives them: a
// callback text is released by the app; an outgoing text, made by newServiceText, is released by
// the service (the app never touches it after the call).
void releaseServiceText(const char* text);
char* newServiceText(const QString& text);

class CutterlinkBindings {
public:
    // Opens the library by name or path; throws CutterlinkLoadError when it cannot be loaded.
    explicit CutterlinkBindings(const QString& library);

    // Each function is looked up on its first call; a missing one throws at every call.
    NodeServicePointer* node_service(const char* resourceDir, const char* outputDir);
    int send_message(NodeServicePointer* svc, const char* text, CutterlinkCallback onReply);
    void receive_message(NodeServicePointer* svc, CutterlinkCallback onMessage);

    // Controls only the stand-in service offers; null when the library lacks them.
    using SimControl = int (*)(NodeServicePointer*, const char*);
    using SimShutdown = void (*)(NodeServicePointer*);
    SimControl simControl();
    // The loaded file's full path.
    QString fileName() const { return _library.fileName(); }
    SimShutdown simShutdown();

private:
    using NodeService = NodeServicePointer* (*)(const char*, const char*);
    using SendMessage = int (*)(NodeServicePointer*, const char*, CutterlinkCallback);
    using ReceiveMessage = void (*)(NodeServicePointer*, CutterlinkCallback);

    QFunctionPointer lookup(QFunctionPointer& cache, const char* name);

    QLibrary _library;
    QFunctionPointer _node_servicePtr = nullptr;
    QFunctionPointer _send_messagePtr = nullptr;
    QFunctionPointer _receive_messagePtr = nullptr;
};
