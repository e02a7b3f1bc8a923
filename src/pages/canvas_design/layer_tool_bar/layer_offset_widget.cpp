/*
 * Runs the contour offset panel and the tool bar button that opens it. Tabs, slider and field set
 * the type and _distance, then lead to setOffsetBusiness, which renders the selection on the main
 * thread and passes the picture to a worker. The traced outline returns to onRunDone and goes out
 * as a preview event. _runSerial ties these together: a result whose number is no longer the
 * newest is dropped. Applying waits for a run on its way, posts the final event and closes the
 * popup, and closing brings the select tool back.
 */
#include "pages/canvas_design/layer_tool_bar/layer_offset_widget.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "core/application/application.h"
#include "core/event/event_dispatcher.h"
#include "core/event/layer_operation_event.h"
#include "core/event/user_interface_event.h"
#include "core/graphic/common/layer_mutator_mixin.h"
#include "core/graphic/layer/feature/nv_contour_offset_layer.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/operation/layer_mutator_operation.h"
#include "core/painting_board/painting_board.h"
#include "foundation/extensions/number_extensions.h"
#include "foundation/utils/potrace.h"
#include "localization/string_ext.h"
#include "platform/debouncer.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/button/pel_custom_tool_button.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/popover/popover_button.h"
#include "widgets/slider/custom_slider.h"
#include "widgets/tool_input_button/tool_input_button.h"

namespace {

constexpr QRgb kTabIdle = 0xFFF2F3F5;
constexpr int kTabHeight = 42;

QString localKey(const char* key) { return StringExt::localString(QString::fromLatin1(key)); }

// The worker threads of the offset runs; at least two, so a slow run never holds back a newer one.
QThreadPool& offsetPool() {
    // Created on first use without a lock, so it is meant to be reached from one thread; here
    // svgspianyi calls it from the panel's thread.
    static QThreadPool* pool = nullptr;
    if (!pool) {
        pool = new QThreadPool;
        pool->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        // A run still going when the application ends (the panel closed with the last distance on its
        // way) would go on decoding while the process tears down Qt's image readers: the application
        // waits for it and ends the threads before that.
        qAddPostRoutine([] {
            // Deleting a QThreadPool waits for its running tasks to finish, which is the wait
            // described above.
            delete pool;
            pool = nullptr;
        });
    }
    return *pool;
}

// A tab of the type row: white with its label in the primary colour while chosen.
class OffsetTab : public QWidget {
public:
    OffsetTab(QString label, std::function<void()> onPressed, QWidget* parent)
        : QWidget(parent), _label(std::move(label)), _onPressed(std::move(onPressed)) {
        setFixedHeight(kTabHeight);
        setCursor(Qt::PointingHandCursor);
    }
    // Changes the look alone; the chosen type itself lives in the panel's _type, and refreshTabs
    // keeps the two tabs in step with it.
    void setChosen(bool chosen) {
        _chosen = chosen;
        update();
    }
    bool chosen() const { return _chosen; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), _chosen ? QColor(Qt::white) : QColor::fromRgba(kTabIdle));
        QFont f = font();
        f.setPixelSize(14);
        p.setFont(f);
        p.setPen(_chosen ? kLightThemeData().primaryColor : ThemeDataExtension::primaryTextColor());
        p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignCenter,
                   QFontMetrics(f).elidedText(_label, Qt::ElideRight, width() - 8));
    }
    // Taken here, so the popup's barrier does not see it.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    // Acts on a left release inside the tab, so dragging off before letting go cancels the choice.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onPressed) _onPressed();
    }

private:
    QString _label;
    std::function<void()> _onPressed;
    bool _chosen = false;
};

// The one corner option: a ring mark and "FILLET", always chosen.
class FilletOption : public QWidget {
public:
    explicit FilletOption(QWidget* parent) : QWidget(parent) { setFixedHeight(20); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor primary = kLightThemeData().primaryColor;
        p.setPen(QPen(primary, 4));
        p.setBrush(Qt::white);
        // The 4-px pen adds 2 on each side of the 14-px circle: the ring spans 18 px, from y 1 to
        // 19 in the 20-px row, around a white centre of 10.
        p.drawEllipse(QRectF(2, 3, 14, 14));
        QFont f = font();
        f.setPixelSize(12);
        p.setFont(f);
        p.setPen(ThemeDataExtension::primaryTextColor());
        p.drawText(QRect(24, 0, width() - 24, height()), Qt::AlignVCenter | Qt::AlignLeft, localKey("FILLET"));
    }
};

}  // namespace

// ---- the panel ----

LayerOffset::Tracer& _LayerOffsetChildWidget::tracer() {
    static LayerOffset::Tracer t = [](const QImage& mask) { return potrace(mask); };
    return t;
}

// Builds the controls and computes nothing: the session and the first run come later, from
// showEvent and from user input. Slider, field and tabs each have their own handler, and all three
// handlers end in setOffsetBusiness.
_LayerOffsetChildWidget::_LayerOffsetChildWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("layerOffsetPanel"));
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);

    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(0);
    _outTab = new OffsetTab(localKey("EXTERNAL_OFFSET"), [this] { _updateOffsetType(OffsetType::outOffset); }, this);
    _outTab->setObjectName(QStringLiteral("EXTERNAL_OFFSET"));
    _inTab = new OffsetTab(localKey("INTERNAL_OFFSET"), [this] { _updateOffsetType(OffsetType::inOffset); }, this);
    _inTab->setObjectName(QStringLiteral("INTERNAL_OFFSET"));
    tabs->addWidget(_outTab, 1);
    tabs->addWidget(_inTab, 1);
    column->addLayout(tabs);
    // Needs both tabs, as it casts and sets the two of them.
    refreshTabs();

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 0);
    body->setSpacing(8);
    auto* distanceRow = new QHBoxLayout;
    distanceRow->setSpacing(4);
    const QString distanceLabel = localKey("OFFSET_DISTANCE");
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("offsetDistanceLabel"));
    label->setToolTip(distanceLabel);
    label->setMaximumWidth(110);
    label->setText(label->fontMetrics().elidedText(distanceLabel, Qt::ElideRight, 110));
    distanceRow->addWidget(label);
    distanceRow->addWidget(new QLabel(QStringLiteral("(mm)"), this));
    distanceRow->addStretch(1);
    ToolInputButton::Params p;
    p.property = NVLayerProperty::offset;
    p.first = &_distanceController;
    p.height = 28;
    p.onSubmitted = [this](TextEditingController* ctl) { _inputComplete(ctl->text()); };
    // Leaving the field commits its text just as submitting it does.
    p.onTapOutside = [this](const PointerPress&) { _inputComplete(_distanceController.text()); };
    p.onStep = [this](ModifyType type, TextEditingController*) { _modifyInputValue(type); };
    _input = new ToolInputButton(std::move(p), this);
    distanceRow->addWidget(_input);
    body->addLayout(distanceRow);

    _slider = new CustomSlider(this);
    _slider->setObjectName(QStringLiteral("offsetSlider"));
    _slider->setShapedTheme(ShapedSliderTheme::withThumb(10));
    // The slider counts in whole steps of 1/kSliderScale mm, so values are divided by the scale on
    // the way out and multiplied on the way in.
    _slider->setRange(0, int(LayerOffset::kMaxDistance * kSliderScale));
    _slider->setValueLabel([](int v) { return QString::number(v / double(kSliderScale), 'f', 1); });
    connect(_slider, &QSlider::valueChanged, this, [this](int v) { _sliderValueChanged(v / double(kSliderScale)); });
    body->addWidget(_slider);

    auto* heading = new QLabel(localKey("EDGE_CORNER"), this);
    heading->setObjectName(QStringLiteral("edgeCornerHeading"));
    body->addWidget(heading);
    body->addWidget(new FilletOption(this));
    body->addStretch(1);
    column->addLayout(body, 1);

    _apply = new QPushButton(localKey("APPLICATION"), this);
    _apply->setObjectName(QStringLiteral("APPLICATION"));
    _apply->setFixedHeight(36);
    _apply->setCursor(Qt::PointingHandCursor);
    _apply->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:18px;"
                                         "font-size:14px;margin:0 16px;}")
                              .arg(kLightThemeData().primaryColor.name()));
    connect(_apply, &QPushButton::clicked, this, [this] { _applyChanged(); });
    column->addWidget(_apply);
}

// Drops a computation still waiting under the tag, since its callback captures this panel.
_LayerOffsetChildWidget::~_LayerOffsetChildWidget() { Debouncer::instance().cancel(kDebounceTag); }

QWidget* _LayerOffsetChildWidget::tab(OffsetType type) const { return type == OffsetType::outOffset ? _outTab : _inTab; }

void _LayerOffsetChildWidget::refreshTabs() {
    // The tabs are held as plain QWidget pointers because OffsetTab is local to this source; the
    // casts rely on the constructor having made both.
    static_cast<OffsetTab*>(_outTab)->setChosen(_type == OffsetType::outOffset);
    static_cast<OffsetTab*>(_inTab)->setChosen(_type == OffsetType::inOffset);
}

void _LayerOffsetChildWidget::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A widget can be shown more than once, but the route connection and the session belong to the
    // first showing. They cannot be set up in the constructor, where the panel is not yet inside
    // its popup.
    if (_started) return;
    _started = true;
    // However the popup closes, the select tool comes back.
    if (ModalRoute* route = ModalRoute::of(this)) {
        connect(route, &ModalRoute::popped, this, [this] { onClosed(); });
    }
    QTimer::singleShot(kOpenDelayMs, this, [this] {
        // The popup may close within the delay; starting the session then would undo the return to
        // the select tool.
        if (_closed) return;
        // Starts with an empty path in the preview style. The session shares this layer object
        // with the panel.
        _contourLayer = std::make_shared<NvContourOffsetLayer>(Path(), LayerOffset::previewStyle());
        post(UserSessionEvent(std::make_shared<ContourOffsetSession>(_contourLayer)));
    });
}

// The way out for all of the panel's events: dispatchCommand, when set, takes them in place of the
// dispatcher.
void _LayerOffsetChildWidget::post(const UserInterfaceEvent& event) {
    if (dispatchCommand) dispatchCommand(event, this);
    else EventDispatcher::dispatch(event, this);
}

// Runs its body once. After it, late results and apply presses are ignored through _closed, a
// pending apply is forgotten and the waiting slider change is dropped.
void _LayerOffsetChildWidget::onClosed() {
    if (_closed) return;
    _closed = true;
    _applyPending = false;
    Debouncer::instance().cancel(kDebounceTag);
    post(UserSessionEvent(std::make_shared<SelectToolSession>(SelectorTarget::folder)));
}

void _LayerOffsetChildWidget::showDistance(double value) {
    // One decimal is always written, so 3 shows as "3.0".
    _distanceController.setText(QString::number(DoubleExt::toFixed(value, 1), 'f', 1));
}

void _LayerOffsetChildWidget::showOnSlider() {
    // Moved quietly: the slider's own change would run the debounced computation a second time.
    const QSignalBlocker quiet(_slider);
    // Rounded because the product can fall just short of a whole step: 2.9999999 must land on 3,
    // not be cut to 2.
    _slider->setValue(qRound(_distance * kSliderScale));
}

// Worked out anew for each run, because the units per millimetre follow the board's present size
// on the canvas. Gives 0 without a board.
double _LayerOffsetChildWidget::distanceInCanvasUnits() const {
    PaintingBoard* board = Application::currentBoard();
    return board ? _distance * LayerOffset::canvasUnitsPerMm(*board) : 0;
}

void _LayerOffsetChildWidget::_updateOffsetType(OffsetType type) {
    if (type == _type) return;
    _type = type;
    refreshTabs();
    // Not debounced, as a tab press is a single change. A slider value still waiting is already in
    // _distance, so this run uses it too.
    setOffsetBusiness();
}

// The distance and the field follow the slider at once; just the costly rendering waits until the
// slider rests.
void _LayerOffsetChildWidget::_sliderValueChanged(double value) {
    _distance = value;
    showDistance(value);
    Debouncer::instance().debounce(kDebounceTag, this, [this] { setOffsetBusiness(); });
}

void _LayerOffsetChildWidget::_modifyInputValue(ModifyType direction) {
    const double step = direction == ModifyType::up ? 0.1 : -0.1;
    // Rounding to one decimal keeps float drift from piling up over many steps: 0.1 + 0.2 is
    // 0.30000000000000004 and becomes 0.3. At the top, 25.4 + 0.1 is clamped back to 25.4, and at
    // 0 a step down stays at 0.
    _distance = std::clamp(DoubleExt::toFixed(_distance + step, 1), 0.0, LayerOffset::kMaxDistance);
    showDistance(_distance);
    showOnSlider();
    setOffsetBusiness();
}

// Takes typed text into range: "30" becomes 25.4 and "-2" becomes 0, with the field rewritten to
// match. Text already in range is not rewritten here, though its value is cut to one decimal.
void _LayerOffsetChildWidget::_inputComplete(const QString& text) {
    double value = 0;
    try {
        value = StringExt::toDoubleAsFixed(text.trimmed(), 1);
    } catch (...) {
        return;  // not a number: the distance stays and nothing is computed
    }
    if (value > LayerOffset::kMaxDistance) {
        value = LayerOffset::kMaxDistance;
        _distanceController.setText(QStringLiteral("25.4"));
    } else if (value < 0) {
        value = 0;
        _distanceController.setText(QStringLiteral("0.0"));
    }
    _distance = value;
    showOnSlider();
    setOffsetBusiness();
}

// Computes a new preview from the current selection, type and distance. It works on the copies
// from flattenTree, so restyling and moving them leaves the selected layers alone. Each early exit
// goes through finishWithout.
void _LayerOffsetChildWidget::setOffsetBusiness() {
    // Every run supersedes the ones before it, also one that computes nothing.
    ++_runSerial;
    // No run is on its way from here until svgspianyi records one, so an early exit leaves nothing
    // for an apply to wait for.
    _pendingRun = 0;
    PaintingBoard* board = Application::currentBoard();
    LayerOffset::LayerList shapes = board ? LayerOffset::flattenTree(board->selectProvider->selected)
                                          : LayerOffset::LayerList();
    // An apply may be waiting for the run just superseded, whose result onRunDone will drop. With
    // no new run to take its place, the apply has to be finished here or it would wait for good.
    auto finishWithout = [this] {
        if (_applyPending) finishApply();
    };
    if (shapes.empty()) return finishWithout();
    const double d = distanceInCanvasUnits();
    // For an inner offset of several shapes the marker style goes on what the mixin returns, so
    // this step has to come before the styling below.
    if (_type == OffsetType::inOffset && shapes.size() > 1) {
        shapes = LayerMutatorMixin().getOperationModelMixin(shapes);
        if (shapes.empty()) return finishWithout();
    }
    for (const LayerPtr& s : shapes) {
        if (auto* shape = dynamic_cast<ShapeLayer*>(s.get())) LayerOffset::applyMarkerStyle(*shape, d);
    }
    const std::shared_ptr<FolderLayer> folder = LayerMutatorOperation().mergeLayerDataList(shapes);
    const std::optional<QRectF> bounds = folder ? folder->boundingBox() : std::nullopt;
    if (!bounds) return finishWithout();
    // Moves the merged shapes to the origin, since the picture starts at 0,0: bounds at left 120
    // and top 80 are shifted by -120 and -80.
    folder->transform(Matrix4::translation(-bounds->left(), -bounds->top()));
    // An outer offset grows past the shapes and gets a larger picture: with d = 10, width and
    // height each gain 60 units in total. An inner one stays within the bounds.
    const double margin = _type == OffsetType::outOffset ? 6 * d : 0;
    const QImage picture = folder->createImage(QSizeF(bounds->width() + margin, bounds->height() + margin),
                                               devicePixelRatioF());
    if (picture.isNull()) return finishWithout();
    svgspianyi(picture, _type);
}

// Sends the picture to a worker and returns at once. The run number is captured with the callback,
// so onRunDone can tell this result from a newer one.
void _LayerOffsetChildWidget::svgspianyi(const QImage& picture, OffsetType type) {
    const quint64 run = _runSerial;
    _pendingRun = run;
    // Copied on this thread, so the worker does not read the shared static while it may be
    // replaced.
    const LayerOffset::Tracer trace = tracer();
    // The result comes back through a watcher the panel owns and that goes with it. A continuation
    // with the panel as context would look at the panel from the worker thread and could post to
    // it while the main thread destroys it (the panel closing as a run finishes).
    auto* watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, run] {
        // Deferred, because the watcher is still emitting its own signal; its result can therefore
        // be read on the next line.
        watcher->deleteLater();
        onRunDone(run, watcher->result());
    });
    // Set after the connection, so a run that ends at once still has its finished signal heard.
    watcher->setFuture(
        QtConcurrent::run(&offsetPool(), [picture, type, trace] { return LayerOffset::offsetSvg(picture, type, trace); }));
}

void _LayerOffsetChildWidget::onRunDone(quint64 run, const QString& svg) {
    // Only the newest run shows: an older one finishing late would bring back a stale outline.
    if (_closed || run != _runSerial) return;
    _pendingRun = 0;
    // An empty outline means encoding, decoding or tracing gave nothing; no event is posted, so
    // the preview posted before is not replaced.
    if (!svg.isEmpty()) {
        ++_postedPreviews;
        post(PathContourOffsetEvent(false, svg));
    }
    // Reached for an empty outline too, so a waiting apply does not hang on a failed run. If the
    // distance changed while the apply waited, it is the newer run that arrives here.
    if (_applyPending) finishApply();
}

// Flushing comes before the pending check because it can itself start a run, which the apply then
// has to wait for.
void _LayerOffsetChildWidget::_applyChanged() {
    if (_closed) return;
    // A slider change still waiting counts.
    Debouncer::instance().flush(kDebounceTag);
    if (isRunPending()) {
        // The preview on its way is the one the user saw last: apply it when it arrives.
        _applyPending = true;
        // Stays disabled, as the waiting apply ends by closing the panel.
        _apply->setEnabled(false);
        return;
    }
    finishApply();
}

// The order matters: the apply event goes out while the contour session is still the current tool,
// and closing the popup then leads to onClosed, which switches to the select tool.
void _LayerOffsetChildWidget::finishApply() {
    _applyPending = false;
    post(PathContourOffsetEvent(true));
    ModalRoute::popOf(this);
}

// ---- the button ----

LayerOffsetWidget::LayerOffsetWidget(bool enabled, QWidget* parent) : QWidget(parent), _enabled(enabled) {
    setObjectName(QStringLiteral("OFFSET"));
    PelCustomToolButton::Params p;
    p.icon = IconFont::toolOffset;
    p.enabled = enabled;
    _button = new PelCustomToolButton(std::move(p));
    _button->followLabelKey(QStringLiteral("OFFSET"));
    // The menu button around it takes the presses.
    _button->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Called at each opening: the flag is read at that moment, and a fresh panel is made, so type
    // and distance start from their defaults again.
    PopoverEntries entries = [this]() -> QList<QWidget*> {
        if (!_enabled) return {};
        auto* panel = new _LayerOffsetChildWidget;
        _panel = panel;
        return {panel};
    };
    CustomPopupMenuButton::Options o;
    // Left enabled for good, since an empty entry list is what keeps a disabled control from
    // opening.
    o.enabled = true;
    o.color = Qt::white;
    o.constraints = BoxConstraints{0, double(_LayerOffsetChildWidget::kWidth), 0,
                                   double(_LayerOffsetChildWidget::kHeight)};
    o.arrowSize = QSizeF(0, 10);
    auto* button = new PelCustomPopupMenuButton(entries, _button, o, this);
    _menu = button->button();
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(button);
}

// Changes the button's look and later openings; a panel already open is not touched.
void LayerOffsetWidget::setOffsetEnabled(bool enabled) {
    if (enabled == _enabled) return;
    _enabled = enabled;
    // Starts from the button's current params, so icon and the rest are kept and the flag alone
    // changes.
    PelCustomToolButton::Params p = _button->params();
    p.enabled = enabled;
    _button->setParams(std::move(p));
}
