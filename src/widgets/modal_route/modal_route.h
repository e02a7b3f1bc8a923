#pragma once
// The one barrier window behind every modal route and modal dialog of the kit: a frameless,
// translucent, modal window over the application window, parented to the window that opened it
// (so a popover opened from a dialog still gets input). It paints the barrier colour, fades in and
// out, lays its page over its whole area and, when dismissible, pops itself on a press that no
// control of the page takes. Popping it is what closes a dialog or a popover; the navigator's pages
// are never touched. After the fade-out it deletes itself.
#include <QColor>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class TickerAnimation;

struct ModalRouteOptions {
    QColor barrierColor = Qt::transparent;
    // A press that reaches the barrier (no control of the page took it) pops with no value; so does
    // Escape.
    bool barrierDismissible = true;
    // Fade in and out; 0 shows and hides at once.
    int transitionMs = 0;
    // Maps the route's linear animation value to the opacity; linear when empty.
    std::function<double(double)> opacityCurve;
};

class ModalRoute : public QWidget {
    Q_OBJECT
public:
    // Opens a route over the application window that `opener` belongs to, showing `page` over the
    // whole route. Without `opener` it covers the main window (start-up sets it), or else the
    // active window.
    static ModalRoute* push(QWidget* opener, QWidget* page, ModalRouteOptions options = {});

    // Pops once with a value (none when empty); later calls do nothing. `popped` is emitted at once,
    // the route fades out and is deleted afterwards.
    void pop(std::optional<QVariant> result = std::nullopt);

    // The route that holds `w`, or nullptr.
    static ModalRoute* of(const QWidget* w);
    // Pops the route that holds `w`; false when there is none or it was already popped.
    static bool popOf(const QWidget* w, std::optional<QVariant> result = std::nullopt);
    // Open routes, oldest first (popped ones excluded).
    static QList<ModalRoute*> openRoutes();

    // The window the routes cover (the top window of the opener's chain), and the window used when
    // a route is pushed without opener.
    static QWidget* applicationWindowOf(const QWidget* opener);
    static void setMainWindow(QWidget* window);
    static QWidget* mainWindow();

    QWidget* page() const { return _page; }
    QWidget* coveredWindow() const { return _covered; }
    bool isPopped() const { return _popped; }
    const std::optional<QVariant>& result() const { return _result; }
    const ModalRouteOptions& options() const { return _options; }
    // The route's animation, 0 (hidden) to 1 (shown), linear in time.
    double animationValue() const;
    TickerAnimation* animation() const { return _animation; }

    ~ModalRoute() override;

signals:
    // At the pop, before the fade-out; `result` is empty for a dismissal.
    void popped(const std::optional<QVariant>& result);
    void animationValueChanged(double value);
    // The fade-out has ended; the route is deleted next.
    void closed();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    ModalRoute(QWidget* parentWindow, QWidget* covered, QWidget* page, ModalRouteOptions options);
    void followCoveredWindow();
    void finishClose();

    ModalRouteOptions _options;
    QPointer<QWidget> _covered;
    QPointer<QWidget> _page;
    TickerAnimation* _animation = nullptr;
    bool _popped = false;
    bool _offscreen = false;
    std::optional<QVariant> _result;
};

// The usual settings of a kit dialog: black at 54 % behind it, a press on it closes, 200 ms fade
// with an ease-out curve.
ModalRouteOptions kitDialogOptions();
// Shows a kit body (the dialog frames, the sign-in dialog, the eyedropper) as a modal dialog: the
// body fills the route over the application window and places its own box.
ModalRoute* showKitDialog(QWidget* opener, QWidget* body, ModalRouteOptions options = kitDialogOptions());
