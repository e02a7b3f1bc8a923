#pragma once
// The showcase engine: walks the user through an ordered list of targets. The root element
// `ShowCaseWidget` wraps the application frame; screens register their targets with Showcase::put
// (app_guide.h). For the current target one overlay widget above every page dims the window except a
// hole over the target, holds the transparent tap box and the placed card, and follows the target,
// the window and the card's size. Dialogs are windows of their own and stay above it.
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "pages/guide/app_guide.h"

class QTimer;
class ShowCaseWidgetState;

// Builds the card of the target `key` (its view, owned by the caller's parent).
using ShowcaseCardBuilder =
    std::function<QWidget*(const QString& key, const GuideCard& card, ShowCaseWidgetState& engine, QWidget* parent)>;

// The walk: which targets, which step. All changes of one operation are one update.
class ShowCaseWidgetState : public QObject {
    Q_OBJECT
public:
    std::function<void(int index, const QString& key)> onStart;
    std::function<void(int index, const QString& key)> onComplete;
    std::function<void()> onFinish;
    ShowcaseCardBuilder cardBuilder;

    // Starts a walk over `keys` (not empty), replacing a running one without a complete notice.
    void startShowCase(const QStringList& keys);
    void next();
    void previous();
    // Moves on when `key` is the current step's key.
    void completed(const QString& key);
    // Ends the walk at once, without callbacks.
    void dismiss();

    bool isRunning() const { return _stepKeys.has_value(); }
    const std::optional<QStringList>& stepKeys() const { return _stepKeys; }
    std::optional<int> currentStep() const { return _currentStep; }
    // The key of the current step, none when idle.
    std::optional<QString> activeKey() const;

signals:
    // Only when the active key changed (compared by value).
    void activeKeyChanged();

private:
    void apply(const std::function<void()>& change);
    void startNotice();
    void completeNotice();

    std::optional<QStringList> _stepKeys;
    std::optional<int> _currentStep;
};

// The edges of a target in the engine's coordinates; 0 where a coordinate is not a number.
class GetPosition {
public:
    GetPosition(QWidget* target, QWidget* root) : _target(target), _root(root) {}
    // Finds the target's box; without one the edges stay unset (0).
    void getRenderBox();
    double getLeft() const;
    double getRight() const;
    double getTop() const;
    double getBottom() const;
    double getCenter() const { return (getLeft() + getRight()) / 2; }
    double getHeight() const { return getBottom() - getTop(); }

private:
    QPointer<QWidget> _target;
    QPointer<QWidget> _root;
    std::optional<QRectF> _box;
};

// Where the card goes: exactly one of top/bottom and one of left/right is set, as distances from
// the overlay's edges (the positioned layer includes the card's transparent bands of 10).
struct CardPlacement {
    TooltipPosition side = TooltipPosition::bottom;
    bool below = true;
    double lineY = 0;
    std::optional<double> top, bottom, left, right;
};

struct CardPlacementInput {
    double left = 0, top = 0, right = 0, bottom = 0;  // the target's edges (GetPosition)
    QSizeF screen;                                    // the overlay's size
    double bottomInset = 0;                           // the window's bottom view inset, logical
    std::optional<double> cardHeight;
    std::optional<TooltipPosition> cardPosition;
    std::optional<double> cardTop, cardBottom, cardLeft, cardRight;
};

CardPlacement placeCard(const CardPlacementInput& in);
// The card layer's rectangle for a layer of `layerSize` (bands included) in an overlay of `screen`.
QRectF cardLayerRect(const CardPlacement& p, QSizeF layerSize, QSizeF screen);

// The active target's layers: the dimming with its hole, the tap box and the card.
class ShowcaseOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kDimColor = 0x33000000;
    static constexpr double kHoleRadius = 3;
    static constexpr int kCardWidth = 400;
    static constexpr int kCardBand = 10;
    static constexpr int kTapDelayMs = 300;

    ShowcaseOverlay(ShowCaseWidgetState* state, QWidget* engine);

    // Whether a step is drawn now (target found and shown).
    bool isDrawn() const { return _drawn; }
    QRectF targetRect() const { return _targetRect; }
    QRectF tapRect() const;
    // The card's view and the layer around it (bands included), while drawn.
    QWidget* card() const { return _card.data(); }
    QWidget* cardLayer() const { return _layer.data(); }
    bool isDismissing() const { return _dismissing; }
    // Brings the layers up to date now (otherwise done after the current events).
    void relayout();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void onActiveKeyChanged();
    void watchTarget();
    void unwatch();
    void scheduleRelayout();
    void dropCard();
    void targetTap();

    ShowCaseWidgetState* _state;
    QWidget* _engine;
    QString _key;
    QPointer<QWidget> _target;
    QList<QPointer<QWidget>> _watched;
    QPointer<QWidget> _layer;
    QPointer<QWidget> _card;
    QRectF _targetRect;
    bool _drawn = false;
    bool _dismissing = false;
    bool _relayoutQueued = false;
};

class ShowCaseWidget : public QWidget {
    Q_OBJECT
public:
    ShowCaseWidget(QWidget* content, QWidget* parent = nullptr);

    // The engine above `context` (or the one of its window); throws "Please provide ShowCaseView
    // context" when there is none.
    static ShowCaseWidgetState& of(const QWidget* context);
    // The engine's active key as seen from `context`; none when idle or without engine.
    static std::optional<QString> activeTargetWidget(const QWidget* context);

    ShowCaseWidgetState& state() { return _state; }
    ShowcaseOverlay* overlay() const { return _overlay; }
    QWidget* content() const { return _content; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    ShowCaseWidgetState _state;
    QWidget* _content;
    ShowcaseOverlay* _overlay;
};
