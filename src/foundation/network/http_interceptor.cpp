/*
 * Lets one item per queue run at a time. The on... methods push a closure, pump starts it, and
 * completing its handler calls the release function, which frees the queue and pumps again.
 * Requests, responses and errors wait separately, so a stalled request does not hold up an error.
 */
#include "foundation/network/http_interceptor.h"

#include <QCoreApplication>

void QueuedInterceptor::push(Queue& q, std::function<void(std::function<void()>)> item) {
    // A posted release can outlive the interceptor; the expired pointer keeps it from touching q,
    // which is a member.
    std::weak_ptr<bool> alive = _alive;
    q.items.push_back([this, &q, item = std::move(item), alive] {
        item([this, &q, alive] {
            // Release on the next turn of the loop, so a long queue never nests deeply.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this, &q, alive] {
                    if (alive.expired()) return;
                    q.running = false;
                    pump(q);
                },
                Qt::QueuedConnection);
        });
    });
    pump(q);
}

void QueuedInterceptor::pump(Queue& q) {
    if (q.running || q.items.empty()) return;
    q.running = true;
    // Taken out before it runs, as the item may push to this same queue.
    auto item = std::move(q.items.front());
    q.items.pop_front();
    item();
}

void QueuedInterceptor::onRequest(HttpRequestOptions options, RequestInterceptorHandler handler) {
    push(_requests, [this, options = std::move(options), handler](std::function<void()> release) {
        // Set before handling, because the handler may complete at once.
        handler.state->onCompleted = std::move(release);
        handleRequest(options, handler);
    });
}

void QueuedInterceptor::onResponse(HttpResponse response, ResponseInterceptorHandler handler) {
    push(_responses, [this, response = std::move(response), handler](std::function<void()> release) {
        handler.state->onCompleted = std::move(release);
        handleResponse(response, handler);
    });
}

void QueuedInterceptor::onError(HttpError error, ErrorInterceptorHandler handler) {
    push(_errors, [this, error = std::move(error), handler](std::function<void()> release) {
        handler.state->onCompleted = std::move(release);
        handleError(error, handler);
    });
}
