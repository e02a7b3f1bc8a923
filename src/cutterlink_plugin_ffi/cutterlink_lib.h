#pragma once
// The app's side of the driver service: starts it, sends message texts to it, and runs the one
// worker thread that waits in the service's receive call and hands every text to the main thread.
#include <QString>
#include <functional>

struct NodeServicePointer;

class Cutterlink {
public:
    using MessageHandler = std::function<void(const QString& text)>;

    // The library name or path: the one set here, else $PENWICK_CUTTERLINK_LIBRARY, else "cutterlink".
    static void setLibraryName(const QString& nameOrPath);
    static QString libraryName();

    // Opens the library and starts the service with the two folders (main thread, once). Throws
    // CutterlinkLoadError when the library or its start function is missing.
    static void startCutterlink(const QString& resourcePath, const QString& outputDir);
    static bool isStarted();

    // Hands one text to the service (main thread). Before start-up answers 0 and sends nothing.
    // A reply the service gives at once reaches the handler before this returns.
    static int sendDriverMessage(const QString& text);

    // A sender that takes every text sendDriverMessage is given instead of the service (tests
    // capture the sent texts; a sender may pass a text on with sendToService). Empty: the service.
    using Sender = std::function<int(const QString& text)>;
    static void setSender(Sender sender);
    // Hands the text to the service itself, whatever sender is set.
    static int sendToService(const QString& text);

    // Every incoming text goes here, on the main thread, in arrival order.
    static void setMessageHandler(MessageHandler handler);

    // Starts the worker thread blocked in the service's receive call.
    static void startWorker();
    static bool workerRunning();

    // Stand-in controls; -1 when the service has none or is not started.
    static int simControl(const QString& command);

    // Stops the stand-in service (when it can be stopped) and joins the worker within `timeoutMs`;
    // a worker still blocked then is left detached. Forgets the service so it can be started anew.
    // Answers whether the worker ended.
    static bool shutdown(int timeoutMs = 3000);
};
