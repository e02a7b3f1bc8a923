/*
 * Runs the guided walk and draws its current step. The walk's state changes inside apply(), which
 * signals when the active key differs afterwards. The overlay answers by dropping the old card,
 * finding the new target and calling relayout(), which measures the target, builds the card once
 * and places it. Events on the target, its ancestors or the card's layer queue another relayout().
 * A tap on the target goes back to the state after a short delay and moves the walk on.
 */
#include "pages/guide/show_case_widget.h"

#include <QEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>

// ---- ShowCaseWidgetState

std::optional<QString> ShowCaseWidgetState::activeKey() const {
    // The range check also covers the moment inside next() when the step is one past the last key.
    if (!_stepKeys || !_currentStep || *_currentStep < 0 || *_currentStep >= _stepKeys->size()) return std::nullopt;
    return _stepKeys->at(*_currentStep);
}

// The callbacks run inside `change`, before the signal. Starting a walk over A, C while A is
// active leaves the key equal, so nothing is emitted and the card on screen stays.
void ShowCaseWidgetState::apply(const std::function<void()>& change) {
    const std::optional<QString> before = activeKey();
    change();
    if (activeKey() != before) emit activeKeyChanged();
}

// next() calls this even after the last step; the bounds check keeps onStart silent then.
void ShowCaseWidgetState::startNotice() {
    if (_stepKeys && _currentStep && *_currentStep < _stepKeys->size() && onStart)
        onStart(*_currentStep, _stepKeys->at(*_currentStep));
}

void ShowCaseWidgetState::completeNotice() {
    if (_stepKeys && _currentStep && *_currentStep < _stepKeys->size() && onComplete)
        onComplete(*_currentStep, _stepKeys->at(*_currentStep));
}

void ShowCaseWidgetState::startShowCase(const QStringList& keys) {
    if (keys.isEmpty()) {
        dismiss();
        return;
    }
    apply([&] {
        _stepKeys = keys;
        _currentStep = 0;
        startNotice();
    });
}

void ShowCaseWidgetState::next() {
    if (!isRunning()) return;
    // With two keys at step 1: onComplete(1), the step becomes 2, no start notice, then both
    // fields are cleared and onFinish runs.
    apply([&] {
        completeNotice();
        _currentStep = *_currentStep + 1;
        startNotice();
        if (*_currentStep >= _stepKeys->size()) {
            _stepKeys.reset();
            _currentStep.reset();
            // Called after the reset, so isRunning() is already false here and a walk started by
            // the callback is not wiped.
            if (onFinish) onFinish();
        }
    });
}

void ShowCaseWidgetState::completed(const QString& key) {
    // An idle walk has no active key and so never matches.
    if (activeKey() == key) next();
}

// Does nothing on the first step. Otherwise the step being left gets its complete notice before
// the earlier one starts.
void ShowCaseWidgetState::previous() {
    if (!isRunning() || *_currentStep < 1) return;
    apply([&] {
        completeNotice();
        _currentStep = *_currentStep - 1;
        startNotice();
    });
}

void ShowCaseWidgetState::dismiss() {
    // The notices are skipped, but activeKeyChanged is still emitted for a running walk; that is
    // what removes the overlay.
    apply([&] {
        _stepKeys.reset();
        _currentStep.reset();
    });
}

// ---- GetPosition

void GetPosition::getRenderBox() {
    if (!_target) return;
    QPoint origin;
    // mapTo() needs an ancestor of the target. For a root that is not one, the way leads through
    // global coordinates.
    if (!_root) origin = _target->mapTo(_target->window(), QPoint());
    else if (_root->isAncestorOf(_target)) origin = _target->mapTo(_root.data(), QPoint());
    else origin = _root->mapFromGlobal(_target->mapToGlobal(QPoint()));
    // Kept as a real-valued rectangle so that right is left plus width: x 10 and width 50 give 60,
    // where QRect::right() would give 59.
    _box = QRectF(QPointF(origin), QSizeF(_target->size()));
}

namespace {
double finiteOr0(double v) { return std::isfinite(v) ? v : 0; }
}  // namespace

double GetPosition::getLeft() const { return _box ? finiteOr0(_box->left()) : 0; }
double GetPosition::getTop() const { return _box ? finiteOr0(_box->top()) : 0; }
double GetPosition::getRight() const {
    return _box && std::isfinite(_box->left()) ? finiteOr0(_box->left() + _box->width()) : 0;
}
double GetPosition::getBottom() const {
    return _box && std::isfinite(_box->top()) ? finiteOr0(_box->top() + _box->height()) : 0;
}

// ---- placement

CardPlacement placeCard(const CardPlacementInput& in) {
    CardPlacement p;
    // This height only helps to choose the side; the real card height enters later, in
    // cardLayerRect().
    const double H = in.cardHeight.value_or(120);
    const double h = in.bottom - in.top;
    const double y = (in.top + in.bottom) / 2;
    const double visible = in.screen.height() - in.bottomInset;
    const double roomBelow = visible - (y + h / 2);
    const double roomAbove = y - h / 2;
    // Above is chosen only when the card fits there and not below. In a screen 800 high, a target
    // from 700 to 740 leaves 60 below and 700 above, so a 120 px card goes on top. With too little
    // room on both sides it goes below.
    if (in.cardPosition) p.side = *in.cardPosition;
    else p.side = roomAbove >= H && roomBelow < H ? TooltipPosition::top : TooltipPosition::bottom;
    p.below = p.side == TooltipPosition::bottom;
    p.lineY = p.below ? in.bottom + 3 : in.top - 3;

    if (in.cardBottom) p.bottom = *in.cardBottom;
    else if (in.cardTop) p.top = *in.cardTop;
    else if (p.below) p.top = p.lineY - ShowcaseOverlay::kCardBand;
    // Above a target: the layer's bottom band ends on the line.
    else p.bottom = in.screen.height() - (p.lineY + ShowcaseOverlay::kCardBand);

    if (in.cardRight) {
        p.right = *in.cardRight;
    } else if (in.cardLeft) {
        p.left = *in.cardLeft;
    } else {
        // Centred on the target unless that leaves the screen or starts left of 200. With W =
        // 1200, centre 600 gives left 400, centre 1100 gives 792 (8 px free on the right), and
        // centre 300 gives 16.
        const double center = (in.left + in.right) / 2;
        const double s = center - ShowcaseOverlay::kCardWidth / 2.0;
        const double W = in.screen.width();
        if (s + ShowcaseOverlay::kCardWidth > W) p.left = W - 408;
        else if (s < 200) p.left = 16;
        else p.left = s;
    }
    return p;
}

QRectF cardLayerRect(const CardPlacement& p, QSizeF layer, QSizeF screen) {
    // A distance from the right edge becomes a left coordinate: 1200 - 20 - 400 = 780.
    const double x = p.left ? *p.left : screen.width() - p.right.value_or(0) - layer.width();
    const double y = p.top ? *p.top : screen.height() - p.bottom.value_or(0) - layer.height();
    return {QPointF(x, y), layer};
}

// ---- overlay

namespace {
// The card with its transparent bands; a press that no control of the card takes ends here.
class ShowcaseCardLayer : public QWidget {
public:
    explicit ShowcaseCardLayer(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("showcaseCardLayer"));
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, ShowcaseOverlay::kCardBand, 0, ShowcaseOverlay::kCardBand);
        l->setSpacing(0);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    // An ignored release would go on to the overlay, which could take it for a tap on the target.
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
};
}  // namespace

ShowcaseOverlay::ShowcaseOverlay(ShowCaseWidgetState* state, QWidget* engine)
    : QWidget(engine), _state(state), _engine(engine) {
    setObjectName(QStringLiteral("showcaseOverlay"));
    hide();
    connect(state, &ShowCaseWidgetState::activeKeyChanged, this, &ShowcaseOverlay::onActiveKeyChanged);
}

// The tap box grows by 16 px to the right and downwards only: a 100 × 40 target gives 116 × 56.
QRectF ShowcaseOverlay::tapRect() const { return {_targetRect.topLeft(), _targetRect.size() + QSizeF(16, 16)}; }

void ShowcaseOverlay::onActiveKeyChanged() {
    // Must come before _target is replaced, because it disconnects from the old one.
    unwatch();
    dropCard();
    _key = _state->activeKey().value_or(QString());
    _target = _key.isEmpty() ? nullptr : Showcase::target(_key);
    watchTarget();
    relayout();
}

void ShowcaseOverlay::watchTarget() {
    // The ancestors are watched too: when a page around the target moves, the target itself gets
    // no move event.
    for (QWidget* w = _target; w && w != _engine; w = w->parentWidget()) {
        // Installing the filter again on a watched widget does not double its events, as Qt keeps
        // one entry per filter object.
        w->installEventFilter(this);
        _watched << w;
    }
    if (_target) connect(_target, &QObject::destroyed, this, [this] { scheduleRelayout(); });
}

void ShowcaseOverlay::unwatch() {
    for (const QPointer<QWidget>& w : std::as_const(_watched))
        if (w) w->removeEventFilter(this);
    if (_target) disconnect(_target, &QObject::destroyed, this, nullptr);
    _watched.clear();
}

bool ShowcaseOverlay::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::LayoutRequest:
        // Only queues work; the event itself goes on to the widget.
        scheduleRelayout();
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, e);
}

void ShowcaseOverlay::scheduleRelayout() {
    // A burst of events yields one pass, run from the event loop once the current events are done.
    if (_relayoutQueued) return;
    _relayoutQueued = true;
    QTimer::singleShot(0, this, [this] { relayout(); });
}

void ShowcaseOverlay::dropCard() {
    if (_layer) {
        // Removed first, or hiding the layer would queue a relayout.
        _layer->removeEventFilter(this);
        // Hidden at once (the step's player stops), deleted later: a card button may be the
        // control whose press moved the walk.
        _layer->hide();
        _layer->deleteLater();
    }
    // Cleared by hand, since the layer lives on until the deferred delete and relayout() must see
    // that a new one is needed.
    _layer = nullptr;
    _card = nullptr;
}

void ShowcaseOverlay::relayout() {
    _relayoutQueued = false;
    // A target that was missing or has been destroyed is looked up again on each pass.
    if (!_target && !_key.isEmpty() && (_target = Showcase::target(_key))) watchTarget();
    const std::optional<GuideCard> settings = _target ? Showcase::card(_key) : std::nullopt;
    // When this fails the walk keeps running. A later Show event on the watched target brings the
    // step back with a newly built card.
    const bool shown = _target && settings && _target->isVisible() && _target->window() == _engine->window();
    if (!shown) {
        dropCard();
        _drawn = false;
        hide();
        return;
    }
    setGeometry(_engine->rect());
    GetPosition position(_target, _engine);
    position.getRenderBox();
    _targetRect = QRectF(QPointF(position.getLeft(), position.getTop()),
                         QPointF(position.getRight(), position.getBottom()));

    // Built once per step and kept over later passes, so moving the target does not restart the
    // card's video.
    if (!_layer && _state->cardBuilder) {
        auto* layer = new ShowcaseCardLayer(this);
        _layer = layer;
        _card = _state->cardBuilder(_key, *settings, *_state, layer);
        if (_card) layer->layout()->addWidget(_card);
        layer->installEventFilter(this);  // the card's own size changes place it again
        layer->show();
    }
    if (_layer) {
        // The height at 400 px counts wrapped lines and both bands. A layout without
        // height-for-width returns -1, and the size hint is used instead.
        const int h = _layer->layout()->heightForWidth(kCardWidth) > 0 ? _layer->layout()->heightForWidth(kCardWidth)
                                                                        : _layer->sizeHint().height();
        CardPlacementInput in;
        in.left = position.getLeft();
        in.top = position.getTop();
        in.right = position.getRight();
        in.bottom = position.getBottom();
        in.screen = size();
        in.cardHeight = settings->cardHeight;
        in.cardPosition = settings->cardPosition;
        in.cardTop = settings->cardTop;
        in.cardBottom = settings->cardBottom;
        in.cardLeft = settings->cardLeft;
        in.cardRight = settings->cardRight;
        const QRect r = cardLayerRect(placeCard(in), QSizeF(kCardWidth, h), size()).toRect();
        // Moving the layer passes through eventFilter and queues another pass; setting only a
        // changed rectangle lets this come to rest.
        if (_layer->geometry() != r) _layer->setGeometry(r);
    }
    _drawn = true;
    show();
    raise();
    update();
}

void ShowcaseOverlay::paintEvent(QPaintEvent*) {
    if (!_drawn) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath dim;
    // With the odd-even rule the inner rectangle becomes a hole in the outer one.
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(rect());
    if (!_targetRect.isEmpty()) dim.addRoundedRect(_targetRect, kHoleRadius, kHoleRadius);
    p.fillPath(dim, QColor::fromRgba(kDimColor));
}

// The hole is only painted: presses inside it land on the overlay and do not reach the target.
void ShowcaseOverlay::mousePressEvent(QMouseEvent* e) { e->accept(); }

void ShowcaseOverlay::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (_drawn && tapRect().contains(e->position())) targetTap();
}

void ShowcaseOverlay::wheelEvent(QWheelEvent* e) { e->accept(); }

void ShowcaseOverlay::targetTap() {
    if (!_state->isRunning()) return;
    _dismissing = true;
    // Copied, because _key may belong to another step when the timer fires. Of two quick taps the
    // first moves the walk, and the second finds its key no longer active.
    const QString key = _key;
    QTimer::singleShot(kTapDelayMs, this, [this, key] {
        _dismissing = false;
        // A button that moved the walk meanwhile wins: completed() checks the key.
        if (_state->isRunning()) _state->completed(key);
    });
}

// ---- ShowCaseWidget

ShowCaseWidget::ShowCaseWidget(QWidget* content, QWidget* parent) : QWidget(parent), _content(content) {
    setObjectName(QStringLiteral("showCaseWidget"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(content);
    // Created after the content and kept out of the layout, so it lies on top and sets its own
    // geometry.
    _overlay = new ShowcaseOverlay(&_state, this);
}

void ShowCaseWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Done directly rather than queued, so the dimming and the card follow the window within the
    // same resize.
    if (_state.isRunning()) _overlay->relayout();
}

namespace {
ShowCaseWidget* findEngine(const QWidget* context) {
    // parentWidget() leads from a dialog to the window it belongs to, so the search goes on there.
    // At each window its direct children are checked as well, since the engine may sit below the
    // window rather than above the context.
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* s = qobject_cast<ShowCaseWidget*>(const_cast<QWidget*>(w))) return s;
        // A window whose frame the engine wraps (dialogs hang below the main window).
        if (w->isWindow())
            if (auto* s = w->findChild<ShowCaseWidget*>(QString(), Qt::FindDirectChildrenOnly)) return s;
    }
    return nullptr;
}
}  // namespace

ShowCaseWidgetState& ShowCaseWidget::of(const QWidget* context) {
    ShowCaseWidget* s = findEngine(context);
    if (!s) throw std::runtime_error("Please provide ShowCaseView context");
    return s->state();
}

std::optional<QString> ShowCaseWidget::activeTargetWidget(const QWidget* context) {
    ShowCaseWidget* s = findEngine(context);
    return s ? s->state().activeKey() : std::nullopt;
}
