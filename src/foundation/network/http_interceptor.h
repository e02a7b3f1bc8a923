#pragma once
// Interceptors of the shared HTTP client and the handlers that move an item along the chain.
// A handler completes once: a second call is ignored. Handlers are cheap shared values, so an
// interceptor may keep one and complete it later (after a dialog, a re-login, ...).
#include <deque>
#include <functional>
#include <memory>

#include "foundation/network/http_types.h"

namespace http_detail {
struct HandlerState {
    bool completed = false;
    std::function<void()> onCompleted;  // used by queued interceptors to release their queue
    bool begin() {
        if (completed) return false;
        completed = true;
        return true;
    }
    void end() {
        if (onCompleted) {
            auto f = std::move(onCompleted);
            onCompleted = nullptr;
            f();
        }
    }
};
}  // namespace http_detail

// Moves an item of type T (the request, response or error being handled) along the chain.
template <class T>
class InterceptorHandler {
public:
    std::function<void(T)> nextFn;
    std::function<void(HttpResponse)> resolveFn;
    std::function<void(HttpError)> rejectFn;
    std::shared_ptr<http_detail::HandlerState> state = std::make_shared<http_detail::HandlerState>();

    void next(T v) const { complete(nextFn, std::move(v)); }
    void resolve(HttpResponse r) const { complete(resolveFn, std::move(r)); }
    void reject(HttpError e) const { complete(rejectFn, std::move(e)); }
    bool isCompleted() const { return state->completed; }

private:
    template <class F, class V>
    void complete(const F& f, V v) const {
        if (!state->begin()) return;
        f(std::move(v));
        state->end();
    }
};

using RequestInterceptorHandler = InterceptorHandler<HttpRequestOptions>;
using ResponseInterceptorHandler = InterceptorHandler<HttpResponse>;
using ErrorInterceptorHandler = InterceptorHandler<HttpError>;

class Interceptor {
public:
    virtual ~Interceptor() = default;
    virtual void onRequest(HttpRequestOptions options, RequestInterceptorHandler handler) {
        handler.next(std::move(options));
    }
    virtual void onResponse(HttpResponse response, ResponseInterceptorHandler handler) {
        handler.next(std::move(response));
    }
    virtual void onError(HttpError error, ErrorInterceptorHandler handler) {
        handler.next(std::move(error));
    }
};

// Handles each kind (requests, responses, errors) one item at a time in arrival order: an item
// leaves its queue only when its handler has completed.
class QueuedInterceptor : public Interceptor {
public:
    void onRequest(HttpRequestOptions options, RequestInterceptorHandler handler) override;
    void onResponse(HttpResponse response, ResponseInterceptorHandler handler) override;
    void onError(HttpError error, ErrorInterceptorHandler handler) override;

    // Items waiting behind the one being handled, per queue (tests).
    size_t pendingErrors() const { return _errors.items.size(); }

protected:
    virtual void handleRequest(HttpRequestOptions options, RequestInterceptorHandler handler) {
        handler.next(std::move(options));
    }
    virtual void handleResponse(HttpResponse response, ResponseInterceptorHandler handler) {
        handler.next(std::move(response));
    }
    virtual void handleError(HttpError error, ErrorInterceptorHandler handler) {
        handler.next(std::move(error));
    }

private:
    struct Queue {
        std::deque<std::function<void()>> items;
        bool running = false;
    };
    void push(Queue& q, std::function<void(std::function<void()> release)> item);
    void pump(Queue& q);

    Queue _requests, _responses, _errors;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
