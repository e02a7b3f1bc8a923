#pragma once
// What the benchmarks of the cloud pages share besides their devcloud session
// (support/cloud_session.h): a frame painted into an image, and a wait that keeps the event loop
// turning.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <functional>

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
