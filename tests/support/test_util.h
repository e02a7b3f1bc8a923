#pragma once
// Small helpers shared by the tests.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QString>
#include <functional>

namespace testutil {

// Runs the main-thread event loop until `done` holds or `timeoutMs` passes; answers `done()`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Delivers every event already posted to the main thread (including queued calls).
void drainEvents();

QString fixturePath(const QString& name);

}  // namespace testutil
