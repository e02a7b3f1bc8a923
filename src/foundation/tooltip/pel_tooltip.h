#pragma once
// PelTooltip wraps a child control and shows a floating tip near it while the mouse hovers the
// child, or after a long press on touch-like devices. The tip is the message in a grey bubble or
// a caller's control; it prefers the side below the child, can be shifted sideways, and with keep
// open on hover the tip itself counts as hovered. Any press anywhere dismisses it (through the
// application's pointer-press route). Tip windows never take focus; they let the mouse through
// unless keep open on hover is set. Delays and fades run on the frame Ticker.
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <optional>

class QPointingDevice;
class TickerAnimation;
class TickerTimer;
struct PointerPress;

class PelTooltip : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString message;
        // Shown as the tip instead of the bubble; the tooltip takes ownership.
        QWidget* content = nullptr;
        std::optional<double> verticalOffset;
        double horizontalOffset = 0;
        int waitDurationMs = 0;
        bool enableFeedback = true;
        bool keepOpenOnHover = false;
    };

    static constexpr int kShowDurationMs = 1500;
    static constexpr int kHoverExitDelayMs = 100;
    static constexpr int kFadeInMs = 150;
    static constexpr int kFadeOutMs = 75;
    static constexpr int kLongPressMs = 500;
    static constexpr double kMargin = 10;
    static constexpr double kDefaultVerticalOffset = 24;
    static constexpr int kDefaultHeight = 24;

    PelTooltip(QWidget* child, Options options, QWidget* parent = nullptr);
    ~PelTooltip() override;

    // The tip's top-left in the overlay (the application window) for a tip of `tip` size whose
    // child has its centre at `target`.
    static QPointF tipPosition(QSizeF overlay, QSizeF tip, QPointF target, double verticalOffset,
                               double horizontalOffset);

    // Tooltips whose tip is fading in, shown or fading out.
    static QList<PelTooltip*> openTooltips();
    // Runs on a long press that shows the tip, when feedback is enabled (nothing by default on
    // desktop); tests count it.
    static void setLongPressFeedback(std::function<void()> feedback);

    QWidget* child() const { return _child; }
    // The tip window while it exists (fading in, visible, fading out).
    QWidget* tipWindow() const { return _tip; }
    // The fade value, 0 to 1.
    double tipOpacity() const;
    bool isTipVisible() const { return _tip != nullptr; }
    const Options& options() const { return _o; }
    // The bubble's message from the next showing on (a language change).
    void setMessage(const QString& message);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void handleMouseEnter(const QPointingDevice* device);
    void handleMouseExit(const QPointingDevice* device);
    void handleTouch(QEvent* e);
    void onPointerPress(const PointerPress& press);
    void scheduleShow(int delayMs, std::optional<int> showDurationMs = std::nullopt);
    void scheduleDismiss(int delayMs);
    void onAnimationStatus();
    void createTip();
    void destroyTip();
    void placeTip();
    bool showPending() const;

    QPointer<QWidget> _child;
    Options _o;
    QSet<const QPointingDevice*> _hovering;
    // The device whose exit scheduled the pending dismissal (a move straight onto another tooltip
    // dismisses this one at once).
    const QPointingDevice* _exitingDevice = nullptr;
    TickerTimer* _timer = nullptr;
    bool _timerShows = false;
    TickerAnimation* _fade = nullptr;
    QWidget* _tip = nullptr;
    // Touch tracking for the long press.
    TickerTimer* _longPress = nullptr;
    bool _touchActive = false;
    bool _longPressActivated = false;
    QPointF _touchStart;
    QPointF _touchGlobalStart;
};
