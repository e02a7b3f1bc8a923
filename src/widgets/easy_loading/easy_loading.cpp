/*
 * Shows one message or spinner at a time in a box above the application's window. A show call
 * stores the content in process-wide state and queues a redraw, which creates the box, places it
 * against the latest host widget and starts the fade. The ticker then drives advance, which moves
 * the opacity, sets a message's deadline once the box is fully shown, and dismisses it when that
 * passes; the fade-out ends in a reset that removes the box and runs the waiting callbacks. The
 * host widget reports moves, resizes and visibility so that the box can follow.
 */
#include "widgets/easy_loading/easy_loading.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/utils/user_notice.h"

namespace {

using Body = EasyLoading::Body;

// Fixed look of the boxes.
constexpr int kToastTop = 90;           // top of the toast box below the window's top
constexpr int kLoadingMargin = 50;      // around the centred spinner box
constexpr int kToastPadX = 16, kToastPadY = 10;
constexpr int kIconSize = 16, kIconGap = 6, kMinTextWidth = 50, kToastTextPx = 14;
constexpr int kLoadingPadX = 20, kLoadingPadY = 15, kSpinnerSize = 40;
constexpr int kSpinnerCycleMs = 1200;
const QColor kFrameColor(0, 0, 0, 230);  // black at 90 %
const QColor kToastBodyColor(0x52, 0x58, 0x5F);

// The default time source: a clock that runs from construction on, even while stopped, and a timer
// that calls back about 60 times a second. Times stay comparable across stop and start.
class QtTicker : public EasyLoadingTicker {
public:
    QtTicker() {
        _clock.start();
        _timer.setInterval(16);
        QObject::connect(&_timer, &QTimer::timeout, &_timer, [this] {
            if (_onTick) _onTick();
        });
    }
    qint64 nowMs() const override { return _clock.elapsed(); }
    void start(std::function<void()> onTick) override {
        _onTick = std::move(onTick);
        if (!_timer.isActive()) _timer.start();
    }
    void stop() override {
        _timer.stop();
        _onTick = nullptr;
    }

private:
    QElapsedTimer _clock;
    QTimer _timer;
    std::function<void()> _onTick;
};

QString iconOf(Body b) {
    switch (b) {
        case Body::error: return QStringLiteral(":/assets/images/loading/ic_error.png");
        case Body::alarm: return QStringLiteral(":/assets/images/loading/ic_alarm.png");
        case Body::info: return QStringLiteral(":/assets/images/loading/ic_info.png");
        case Body::success: return QStringLiteral(":/assets/images/loading/ic_success.png");
        case Body::loading: break;
    }
    return QString();
}

// The box of the current content: a frameless window of its own, so it lies above dialogs too.
class ContentView : public QWidget {
public:
    ContentView(Body body, const QString& text, QWidget* root)
        : QWidget(root, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
          _body(body),
          _text(text) {
        setObjectName(body == Body::loading ? QStringLiteral("EasyLoadingContainerOriginal")
                                            : QStringLiteral("EasyLoadingContainer"));
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        QFont f = font();
        f.setPixelSize(kToastTextPx);
        setFont(f);
        if (body == Body::loading) {
            _spinClock.start();
            auto* spin = new QTimer(this);
            connect(spin, &QTimer::timeout, this, [this] { update(); });
            // 1200 / 12 gives a repaint every 100 ms, one per dot. It runs apart from the ticker,
            // which may stop while the spinner stays up.
            spin->start(kSpinnerCycleMs / 12);
        } else {
            const QPixmap icon(iconOf(body));
            if (!icon.isNull()) _icon = icon;
        }
    }

    void setOpacityValue(double v) {
        if (v == _opacity) return;
        _opacity = v;
        update();
    }
    double opacityValue() const { return _opacity; }

    // The widest the text may be before it is elided (the host's width less the box's chrome);
    // 0 for no limit.
    void setMaxTextWidth(int w) {
        // A limit below the minimum is raised to it, so a very narrow host still gets 50 px of
        // text.
        if (w > 0) w = std::max(w, kMinTextWidth);
        if (w == _maxTextWidth) return;
        _maxTextWidth = w;
        updateGeometry();
        update();
    }

    QSize sizeHint() const override {
        if (_body == Body::loading) return {kSpinnerSize + 2 * kLoadingPadX, kSpinnerSize + 2 * kLoadingPadY};
        const QFontMetrics fm(font());
        const int row = std::max(kIconSize, fm.height());
        return {2 * kToastPadX + kIconSize + kIconGap + textWidth(), row + 2 * kToastPadY};
    }

    QString shownText() const {
        const int room = textWidth();
        if (room >= naturalWidth()) return _text;
        return QFontMetrics(font()).elidedText(_text, Qt::ElideRight, room);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(_opacity);
        p.setPen(Qt::NoPen);
        const QRectF r = rect();
        p.setBrush(kFrameColor);
        p.drawRoundedRect(r, 5, 5);
        if (_body == Body::loading) {
            paintSpinner(p, QRectF(kLoadingPadX, kLoadingPadY, kSpinnerSize, kSpinnerSize));
            return;
        }
        // Same rectangle with tighter corners, so at full opacity the body covers the frame drawn
        // above; the spinner has already returned and keeps the frame as its background.
        p.setBrush(kToastBodyColor);
        p.drawRoundedRect(r, 4, 4);
        const int midY = height() / 2;
        if (!_icon.isNull()) {
            p.drawPixmap(QRect(kToastPadX, midY - kIconSize / 2, kIconSize, kIconSize), _icon);
        }
        p.setPen(Qt::white);
        const QRect textRect(kToastPadX + kIconSize + kIconGap, kToastPadY, textWidth(), height() - 2 * kToastPadY);
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
    }

    // A press on the box stays with the box.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }

private:
    // The text's advance rounded up: the integer advance can fall short of the glyphs' real width,
    // and eliding to it cut texts that fit.
    int naturalWidth() const { return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(_text))); }

    int textWidth() const {
        // The natural width, at least 50, then held to the limit if there is one: 30 gives 50, and
        // 400 with a limit of 300 gives 300.
        const int w = std::max(kMinTextWidth, naturalWidth());
        return _maxTextWidth > 0 ? std::min(w, _maxTextWidth) : w;
    }

    // Twelve white dots on a circle; the brightest one goes round once per cycle.
    void paintSpinner(QPainter& p, const QRectF& area) {
        // Which twelfth of the cycle is running: 650 ms gives 650 * 12 / 1200 = 6.
        const int step = int(_spinClock.elapsed() % kSpinnerCycleMs) * 12 / kSpinnerCycleMs;
        const QPointF c = area.center();
        const double radius = area.width() / 2 - 4;
        for (int i = 0; i < 12; ++i) {
            // Angles start at the top and go clockwise: i = 3 is the dot on the right.
            const double a = i * M_PI / 6;
            // Steps since dot i was the brightest, wrapped round: at step 2 dot 11 has age 3 and
            // alpha 1 - 3/13, about 0.77. The oldest, age 11, keeps about 0.15.
            const int age = (step - i + 12) % 12;
            QColor dot(Qt::white);
            dot.setAlphaF(1.0 - age / 13.0);
            p.setBrush(dot);
            p.drawEllipse(c + QPointF(std::sin(a) * radius, -std::cos(a) * radius), 3.5, 3.5);
        }
    }

    Body _body;
    QString _text;
    QPixmap _icon;
    double _opacity = 0;
    int _maxTextWidth = 0;
    QElapsedTimer _spinClock;
};

// The content being shown and its fade.
struct Content {
    Body body = Body::info;
    QString text;
    std::optional<int> durationMs;  // absent for the spinner
    // False when it replaces other content, so the box changes without fading in again.
    bool fadeIn = true;
    // Set by the first redraw; until then a dismiss drops the content without any fade.
    bool started = false;
    enum class Fade { idle, forward, backward } fade = Fade::idle;
    // The opacity at fadeStart; value is worked out from it at each step, so late ticks add no
    // error.
    double from = 0;
    qint64 fadeStart = 0;
    double value = 0;
    // Run once when the fade-in ends; discarded unrun if the content goes before that.
    std::vector<EasyLoading::Completion> onShown;
    std::vector<EasyLoading::Completion> onGone;
    // The box is a child of the host and goes with it; the content itself stays, and a redraw for
    // a later host makes a new box.
    QPointer<ContentView> view;
};

struct State {
    QPointer<EasyLoadingRoot> root;
    std::unique_ptr<Content> content;
    std::optional<qint64> deadline;  // the display timer
    std::unique_ptr<EasyLoadingTicker> ticker = std::make_unique<QtTicker>();
    bool ticking = false;
    bool redrawQueued = false;
};

State& state() {
    static State* s = new State();  // lives until the process ends
    return *s;
}

void advance();

void runAll(std::vector<EasyLoading::Completion>& list) {
    // Taken out of the content first: a callback may show or dismiss something and so destroy the
    // content that owned the list.
    std::vector<EasyLoading::Completion> run;
    run.swap(list);
    for (auto& f : run) {
        if (f) f();
    }
}

void updateTicking() {
    State& s = state();
    // Ticks are needed during a fade or while a deadline runs; a spinner at full opacity needs
    // none.
    const bool needed = s.content && (s.content->fade != Content::Fade::idle || s.deadline);
    if (needed && !s.ticking) {
        s.ticking = true;
        s.ticker->start([] { advance(); });
    } else if (!needed && s.ticking) {
        s.ticking = false;
        s.ticker->stop();
    }
}

// Clears the content and its box, cancels the timer, and tells those waiting for it to go.
void reset() {
    State& s = state();
    // The state is emptied before the callbacks run, so a callback sees nothing shown and may
    // present something new.
    std::unique_ptr<Content> gone = std::move(s.content);
    s.deadline.reset();
    updateTicking();
    if (!gone) return;
    if (gone->view) {
        gone->view->hide();
        gone->view->deleteLater();
    }
    runAll(gone->onGone);
}

bool hostShowing(const EasyLoadingRoot* root) {
    if (!root || !root->isVisible()) return false;
    const QWidget* w = root->window();
    // Qt still counts the widgets of a minimized window as visible, so that state is checked
    // apart.
    return !(w->windowState() & Qt::WindowMinimized);
}

// `raise` puts the box back on top of windows opened after it.
void placeView(bool raise = false) {
    State& s = state();
    if (!s.content || !s.content->view || !s.root) return;
    ContentView* v = s.content->view;
    EasyLoadingRoot* root = s.root;
    // A text too wide for the window is elided rather than running off its edges.
    v->setMaxTextWidth(root->width() > 0 ? root->width() - 4 * kToastPadX - kIconSize - kIconGap : 0);
    const QSize size = v->sizeHint();
    const QPoint origin = root->mapToGlobal(QPoint(0, 0));
    QPoint at;
    if (s.content->body == Body::loading) {
        const QRect area = root->rect().adjusted(kLoadingMargin, kLoadingMargin, -kLoadingMargin, -kLoadingMargin);
        // QRect's centre rounds down, and the 1 makes up for it: at width 800 the area spans 50 to
        // 749, its centre is 399, and a box 80 wide starts at 400 - 40 = 360.
        at = QPoint(area.center().x() + 1 - size.width() / 2, area.center().y() + 1 - size.height() / 2);
    } else {
        at = QPoint((root->width() - size.width()) / 2, kToastTop);
    }
    v->setGeometry(QRect(origin + at, size));
    if (hostShowing(root)) {
        if (!v->isVisible()) v->show();
        else if (raise) v->raise();
    } else {
        v->hide();
    }
}

// Starts the content's fade-in (or shows it at full opacity when something was shown before).
void startContent(Content& c) {
    c.started = true;
    c.fade = Content::Fade::forward;
    // From 1 the fade is over at the next advance, which then starts any display time at once.
    c.from = c.fadeIn ? 0 : 1;
    c.value = c.from;
    c.fadeStart = state().ticker->nowMs();
}

// Brings the overlay's box in line with the current content.
void redraw() {
    State& s = state();
    s.redrawQueued = false;
    if (!s.root) return;
    if (!s.content) return;
    Content& c = *s.content;
    if (!c.view) c.view = new ContentView(c.body, c.text, s.root);
    placeView();
    if (!c.started) startContent(c);
    advance();
}

void requestRedraw() {
    State& s = state();
    // Requests in the same turn share one redraw, which draws the latest content. Without a host
    // nothing is queued; the content waits until one is constructed.
    if (!s.root || s.redrawQueued) return;
    s.redrawQueued = true;
    // Not in the middle of whatever is being built or painted now: on the next turn of the loop.
    QMetaObject::invokeMethod(s.root, [] { redraw(); }, Qt::QueuedConnection);
}

// Moves the fade and the display timer on to the ticker's current time.
void advance() {
    State& s = state();
    const qint64 now = s.ticker->nowMs();
    if (s.content) {
        Content& c = *s.content;
        const double run = double(now - c.fadeStart) / EasyLoading::kFadeDurationMs;
        if (c.fade == Content::Fade::forward) {
            c.value = std::min(1.0, c.from + run);
            if (c.value >= 1.0) {
                c.fade = Content::Fade::idle;
                // The display time counts from the end of the fade-in.
                if (c.durationMs) {
                    // Counted from the fade's planned end, not from now, so a late tick does not
                    // lengthen the display.
                    s.deadline = c.fadeStart + qint64(std::lround((1.0 - c.from) * EasyLoading::kFadeDurationMs)) +
                                 *c.durationMs;
                }
                runAll(c.onShown);
            }
        } else if (c.fade == Content::Fade::backward) {
            c.value = std::max(0.0, c.from - run);
            if (c.value <= 0.0) {
                reset();
                // The reset destroyed the content, and c with it.
                return;
            }
        }
    }
    // Read through the state again, since a callback above may have replaced or removed the
    // content behind c.
    if (s.content && s.deadline && now >= *s.deadline) {
        // dismiss clears the deadline and calls advance itself, so this call ends here.
        EasyLoading::dismiss(true);
        return;
    }
    if (s.content && s.content->view) s.content->view->setOpacityValue(s.content->value);
    updateTicking();
}

void present(Body body, const QString& text, std::optional<int> durationMs, EasyLoading::Completion shown) {
    State& s = state();
    const bool wasShown = s.content != nullptr;
    // Without animation the old content is gone, its callbacks run, before the new is stored.
    if (s.content) EasyLoading::dismiss(false);
    auto c = std::make_unique<Content>();
    c->body = body;
    c->text = text;
    c->durationMs = durationMs;
    c->fadeIn = !wasShown;
    if (shown) c->onShown.push_back(std::move(shown));
    s.content = std::move(c);
    requestRedraw();
}

}  // namespace

// No duration, so the spinner stays until it is dismissed or replaced.
void EasyLoading::show(Completion shown) { present(Body::loading, QString(), std::nullopt, std::move(shown)); }

void EasyLoading::showToast(const QString& text, int durationMs, Completion shown) {
    present(Body::info, text, durationMs, std::move(shown));
}

void EasyLoading::showError(const QString& text, Completion shown) {
    present(Body::error, text, kDisplayDurationMs, std::move(shown));
}

void EasyLoading::showInfo(const QString& text, Completion shown) {
    // The alarm icon belongs here; Body::info is the one showToast uses.
    present(Body::alarm, text, kDisplayDurationMs, std::move(shown));
}

void EasyLoading::showSuccess(const QString& text, Completion shown) {
    present(Body::success, text, kDisplayDurationMs, std::move(shown));
}

void EasyLoading::dismiss(bool animation, Completion gone) {
    State& s = state();
    s.deadline.reset();
    if (!s.content) {
        updateTicking();
        // Nothing to wait for, so the callback runs within this call.
        if (gone) gone();
        return;
    }
    Content& c = *s.content;
    // Joins those of earlier dismiss calls; all run when the content goes.
    if (gone) c.onGone.push_back(std::move(gone));
    if (!c.started) {
        reset();
        return;
    }
    c.fade = Content::Fade::backward;
    // Starting at 0 makes the advance below finish and reset within this call.
    c.from = animation ? 1 : 0;
    c.value = c.from;
    c.fadeStart = s.ticker->nowMs();
    advance();
}

bool EasyLoading::isShow() { return state().content != nullptr; }

QString EasyLoading::currentText() { return state().content ? state().content->text : QString(); }

QString EasyLoading::shownText() {
    const Content* c = state().content.get();
    return c && c->view ? c->view->shownText() : QString();
}

std::optional<EasyLoading::Body> EasyLoading::currentBody() {
    if (!state().content) return std::nullopt;
    return state().content->body;
}

double EasyLoading::currentOpacity() { return state().content ? state().content->value : 0.0; }

QWidget* EasyLoading::contentWidget() { return state().content ? state().content->view.data() : nullptr; }

void EasyLoading::setTicker(std::unique_ptr<EasyLoadingTicker> ticker) {
    State& s = state();
    // The old ticker is stopped before it is replaced, and updateTicking starts the new one if a
    // fade or deadline is pending. Null brings back the Qt ticker.
    if (s.ticking) {
        s.ticker->stop();
        s.ticking = false;
    }
    s.ticker = ticker ? std::move(ticker) : std::make_unique<QtTicker>();
    updateTicking();
}

void EasyLoading::presentUserNotices() {
    UserNotice::setPresenter([](UserNotice::Kind kind, const QString& text) {
        switch (kind) {
        case UserNotice::Kind::info: return showToast(text);
        case UserNotice::Kind::success: return showSuccess(text);
        case UserNotice::Kind::warning: return showInfo(text);
        case UserNotice::Kind::error: return showError(text);
        }
    });
    UserNotice::setHintPresenter([](const QString& text, int durationMs) { showToast(text, durationMs); });
}

EasyLoadingRoot::EasyLoadingRoot(QWidget* child, QWidget* parent) : QWidget(parent), _child(child) {
    if (_child) _child->setParent(this);
    // The latest host takes over; the checks against this keep an older one from moving the box.
    state().root = this;
    // A dialog taking the focus may have been stacked over the box: put the box back on top.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow*) {
        if (state().root == this) placeView(true);
    });
    watchWindow();
    // A show issued before the host existed is drawn now.
    requestRedraw();
}

EasyLoadingRoot::~EasyLoadingRoot() = default;

void EasyLoadingRoot::relayoutContent() {
    if (state().root == this) placeView();
}

void EasyLoadingRoot::watchWindow() {
    QWidget* w = window();
    if (w == _watchedWindow) return;
    if (_watchedWindow) _watchedWindow->removeEventFilter(this);
    _watchedWindow = w;
    // A host that is itself the window gets these events in its own event and resizeEvent.
    if (w != this) w->installEventFilter(this);
}

bool EasyLoadingRoot::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::ParentChange:
            watchWindow();
            relayoutContent();
            break;
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::WindowStateChange:
            relayoutContent();
            break;
        default: break;
    }
    return QWidget::event(e);
}

bool EasyLoadingRoot::eventFilter(QObject* watched, QEvent* e) {
    // A child gets no move event when its window moves on the screen, yet the box sits at screen
    // coordinates.
    if (watched == _watchedWindow) {
        switch (e->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::WindowStateChange: relayoutContent(); break;
            default: break;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void EasyLoadingRoot::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (_child) _child->setGeometry(rect());
    relayoutContent();
}
