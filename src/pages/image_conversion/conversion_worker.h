#pragma once
// Runs one pixel job of the image conversion pages on a worker thread. The job gets its own copy of
// the argument; the result or the error comes back queued on the main thread through a watcher
// owned by `context`, so nothing reaches a page or dialog that has gone. Include from .cpp files.
#include <QFutureWatcher>
#include <QException>
#include <QObject>
#include <QtConcurrent>
#include <exception>
#include <optional>
#include <type_traits>
#include <functional>
#include <utility>

namespace ConversionWorker {

template <class Arg, class Fn>
auto run(QObject* context, Arg arg, Fn job, std::function<void(std::invoke_result_t<Fn, const Arg&>)> onResult,
         std::function<void(const QString& error)> onError) {
    using Result = std::invoke_result_t<Fn, const Arg&>;
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcher<Result>::finished, watcher,
                     [watcher, onResult = std::move(onResult), onError = std::move(onError)] {
                         watcher->deleteLater();
                         std::optional<Result> value;
                         QString error;
                         try {
                             value.emplace(watcher->future().result());
                         } catch (const std::exception& e) {
                             error = QString::fromUtf8(e.what());
                         } catch (...) {
                             error = QStringLiteral("unknown error");
                         }
                         if (value) onResult(std::move(*value));
                         else if (onError) onError(error.isEmpty() ? QStringLiteral("job failed") : error);
                     });
    watcher->setFuture(QtConcurrent::run([arg = std::move(arg), job = std::move(job)] { return job(arg); }));
    return watcher;
}

}  // namespace ConversionWorker
