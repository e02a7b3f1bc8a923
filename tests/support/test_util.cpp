/*
 * Feeds input and events to widgets and reads pictures and files for the tests. Waiting polls a
 * condition while the event loop runs in short passes, so the work waited for can happen on the
 * same thread; input goes straight to the widget as built events or through QTest. The image and
 * file readers only look and keep nothing between calls.
 */
#include "test_util.h"
#include "support/build_paths.h"
#include "foundation/utils/language_utils.h"
#include "localization/locale_manager.h"

#include <QEventLoop>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QThread>
#include <algorithm>
#include <cstdlib>

namespace testutil {

EnglishAfterwards::~EnglishAfterwards() {
    LocaleManager::instance().updateLocale(LanguageUtils::getLanguage(QStringLiteral("en")), {}, false);
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        // Checked only after done() has failed, so a condition that already holds passes even with
        // a timeout of 0, and each pass is followed by one more look before giving up.
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents() leaves deferred deletes waiting, so without this a wait for an object
        // released by deleteLater() would run into its timeout.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

void typeText(QWidget* w, const QString& text) {
    // Going by code point keeps a surrogate pair together: U+1F600 takes one turn, with both
    // halves in `one`.
    for (char32_t cp : text.toUcs4()) {
        const QString one = QString::fromUcs4(&cp, 1);
        // A field takes no key text of an unassigned code point; an input method's commit it takes.
        if (QChar::category(cp) == QChar::Other_NotAssigned) {
            QInputMethodEvent commit;
            commit.setCommitString(one);
            QCoreApplication::sendEvent(w, &commit);
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, one);
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, one);
        QCoreApplication::sendEvent(w, &release);
    }
}

void doubleClick(QWidget* w, QPoint at) {
    if (at.isNull()) at = w->rect().center();
    // The double click may take its widget away (a folder opened): the release goes to the window.
    const QPointer<QWidget> target(w), window(w->window());
    // Worked out before the click, as w may no longer exist afterwards.
    const QPoint inWindow = w->mapTo(w->window(), at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    if (target) QTest::mouseRelease(target, Qt::LeftButton, {}, at);
    else if (window) QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow);
}

void drainEvents() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::pair<int, int> inkColumns(const QImage& image) {
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) > 100 && qGray(image.pixel(x, y)) < 140) {
                // Columns are visited left to right, so ink in columns 3 and 7 alone gives {3, 7}.
                if (first < 0) first = x;
                last = x;
            }
    return {first, last};
}

int maxChannelDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return worst;
}

QString fixturePath(const QString& name) { return build_paths::fixturesDir() + QStringLiteral("/") + name; }

QStringList linesOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList out = QString::fromUtf8(f.readAll()).split('\n');
    // Only one empty piece goes: "a\n\n" splits into "a", "" and "" and keeps one blank line.
    if (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    return out;
}

}  // namespace testutil
