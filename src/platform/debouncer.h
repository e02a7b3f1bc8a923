#pragma once
// Call debouncing by tag: a call cancels the pending call of the same tag and runs its own after
// the delay (10 ms unless given), on the main thread, unless its context object is gone by then.
// `flush` runs a pending call now (a closing panel must not lose the last change).
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QTimer;

class Debouncer : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultDelayMs = 10;

    static Debouncer& instance();

    void debounce(const QString& tag, QObject* context, std::function<void()> fn, int delayMs = kDefaultDelayMs);
    // Drops the pending call of the tag.
    void cancel(const QString& tag);
    // Runs the pending call of the tag at once; false when none was pending.
    bool flush(const QString& tag);
    bool isPending(const QString& tag) const;

private:
    struct Pending {
        QTimer* timer = nullptr;
        QPointer<QObject> context;
        std::function<void()> fn;
    };
    // Takes the tag's call out of the table and runs it while its context lives.
    void fire(const QString& tag);

    QHash<QString, Pending> _pending;
};
