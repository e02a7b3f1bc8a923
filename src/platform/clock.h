#pragma once
// Injectable time source: components that read the time take a Clock so tests can fix it.
#include <QDateTime>
#include <functional>

using Clock = std::function<QDateTime()>;

inline Clock systemClock() {
    return [] { return QDateTime::currentDateTime(); };
}
