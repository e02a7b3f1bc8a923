#pragma once
// Small helpers shared by the tests.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QImage>
#include <QPoint>
#include <QTemporaryDir>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class QWidget;

namespace testutil {

// Runs the main-thread event loop until `done` holds or `timeoutMs` passes; answers `done()`.
// The default only bounds a failing wait: it is generous so that a loaded machine still passes.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 30000);

// Delivers every event already posted to the main thread (including queued calls).
void drainEvents();

// Puts the interface back in English when it goes: a test that switches the language leaves the
// next one the language it expects.
struct EnglishAfterwards {
    ~EnglishAfterwards();
};

// Runs the event loop until the future has finished; answers whether it did in time.
template <typename T>
bool finish(const QFuture<T>& f, int timeoutMs = 5000) {
    return waitUntil([&] { return f.isFinished(); }, timeoutMs);
}

QString fixturePath(const QString& name);

// The largest difference of any channel at any pixel of two images of the same size.
int maxChannelDifference(const QImage& a, const QImage& b);

// The first and last columns of `image` holding dark, mostly opaque pixels (painted text); -1, -1
// when none does.
std::pair<int, int> inkColumns(const QImage& image);

// The lines of a UTF-8 text file without the empty one after a final newline; none when unreadable.
QStringList linesOf(const QString& path);

// Sends text as one key event per character, as a keyboard or an input method of any language
// commits it (QTest's key clicks take Latin letters only); an unassigned code point, which no key
// gives, as an input method's commit.
void typeText(QWidget* w, const QString& text);

// A double click with the left button at `at` (the middle when null), ended with its release as the
// window system ends one: QTest's alone presses the button and never lets go, and the next mouse
// event, in this test or a later one, would find it held.
void doubleClick(QWidget* w, QPoint at = {});

}  // namespace testutil
