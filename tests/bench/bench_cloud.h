#pragma once
// What the benchmarks of the cloud pages share: the shared HTTP client pointed at an in-process
// devcloud with the demo account signed in, a frame painted into an image, and a wait that keeps
// the event loop turning.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <functional>

#include "devcloud.h"
#include "foundation/config/global_instance.h"
#include "foundation/network/http_api.h"
#include "foundation/network/http_client.h"
#include "foundation/network/http_client_setup.h"

// The shared client talks to `server` as the demo account; toasts go nowhere.
inline void signInBenchClient(devcloud::Server& server) {
    Preferences& prefs = *GlobalInstance::instance().preferences();
    prefs.setString(QString::fromLatin1(HttpApi::kApiRootKey), QString::fromStdString(server.baseUrl()));
    prefs.setString(QStringLiteral("user_token"), QString::fromStdString(server.issueToken(devcloud::Server::kDemoEmail)));
    prefs.setString(QStringLiteral("user_tokenName"), QString::fromStdString(server.tokenName()));
    HttpApi::reload();
    CustomInterceptors::Environment env;
    env.toast = [](const QString&) {};
    configureSharedHttpClient(HttpClient::instance(), env, QString(), false);
}

inline void benchWaitFor(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// One frame: the widget painted into an image of its size, in ms of wall time.
inline double benchFrameMs(QWidget* w, QImage& target) {
    QElapsedTimer t;
    t.start();
    target.fill(Qt::white);
    QPainter p(&target);
    w->render(&p);
    return t.nsecsElapsed() / 1e6;
}
