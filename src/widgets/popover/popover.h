#pragma once
// The popover: a white panel with rounded corners and a soft shadow under (or, without room, over)
// its anchor control, in a modal route with an invisible barrier; a press outside closes it with no
// value, the content closes it with closePopover(entry, value). It scales in from the anchor's
// horizontal centre and fades in over 200 ms. The same code serves the popup-menu buttons' second
// facility through PopoverStyle::menu().
#include <QColor>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "widgets/popover/popover_utils.h"

class ModalRoute;
class TickerAnimation;

// The fixed look and placement rule of a popover facility.
struct PopoverStyle {
    enum class Placement {
        // Below when the window is taller than the anchor's bottom plus the panel, else above;
        // left-aligned with the anchor, see PopoverPositionRenderObject::calculateOffset.
        anchored,
        // The menu rule: the arrow height kept free between anchor and panel, centred on the anchor
        // when half the panel fits on both sides, else 10 from the nearer window edge.
        centredMenu,
    };
    QColor color = Qt::white;
    double radius = 8;
    QColor shadowColor = QColor::fromRgba(0x1F000000);
    double shadowBlur = 5;
    double arrowWidth = 24;
    double arrowHeight = 0;
    Placement placement = Placement::anchored;
    PopoverDirection preferredDirection = PopoverDirection::bottom;
    PopoverTransition transition = PopoverTransition::scale;
    // The content as small as its own size hint (within the limits) instead of filling them.
    bool shrinkWrap = false;

    static PopoverStyle standard() { return {}; }
    static PopoverStyle menu(QColor color);
};

// What one showPopover call asks for.
struct PopoverRequest {
    QWidget* context = nullptr;                  // the anchor control (required)
    std::function<QWidget*()> bodyBuilder;       // the content (required)
    double height = 0;
    double arrowDxOffset = 0;
    double arrowDyOffset = 0;
    std::optional<BoxConstraints> constraints;
    std::function<void()> onPop;
    std::optional<double> width;
    PopoverStyle style = PopoverStyle::standard();
};

// The result of one popover: arrives once, when it closes.
class PopoverHandle {
public:
    using Result = std::optional<QVariant>;
    // `fn` runs once with the result (at once when it is already there), unless `context` is gone.
    void then(QObject* context, std::function<void(const Result&)> fn) const;
    bool isDone() const;
    std::optional<Result> result() const;
    ModalRoute* route() const;

    struct State;
    std::shared_ptr<State> state;
};

// Shows a popover; see PopoverRequest.
PopoverHandle showPopover(PopoverRequest request);
// The second facility of the popup-menu buttons: the panel in `color`, the content as small as it
// is within `constraints`, below (or above) the control's rectangle grown by `grow` with 10 free
// between them, centred on it when it fits, else 10 from the nearer window edge.
PopoverHandle showMenuPopover(QWidget* anchor, std::function<QWidget*()> bodyBuilder, QPointF grow, QColor color,
                              std::optional<BoxConstraints> constraints);
// Closes the popover that holds `entry` with a value (none: as the barrier does). False when
// `entry` is in no open popover.
bool closePopover(const QWidget* entry, std::optional<QVariant> value = std::nullopt);

// The layout of the panel inside the window.
struct PopoverPositionRenderObject {
    QRectF attachRect;
    BoxConstraints additionalConstraints;
    PopoverDirection direction = PopoverDirection::bottom;
    QSizeF windowSize;  // the position node's own size
    PopoverStyle style;

    // The limits the panel is laid out with (the additional ones forced into the window's).
    BoxConstraints childConstraints() const;
    QPointF calculateOffset(QSizeF size) const;
};

// The panel's shape, shadow, background and scale.
struct PopoverRenderShiftedBox {
    QRectF attachRect;
    double scale = 1;
    PopoverStyle style;

    PopoverDirection direction(QSizeF nodeSize, QSizeF windowSize) const;
    // Arrow and content rectangles in panel coordinates.
    QRectF arrowRect(QPointF paintOffset, QSizeF nodeSize, PopoverDirection d) const;
    QPointF scaleOrigin(QPointF paintOffset, QSizeF nodeSize, PopoverDirection d) const;
    static double blurSigma(double blurRadius) { return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0; }
};

// The panel widget: paints the rounded white background and holds the content clipped to it.
class PopoverContext : public QWidget {
    Q_OBJECT
public:
    PopoverContext(QWidget* content, PopoverStyle style, QWidget* parent);
    QWidget* content() const { return _content; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QWidget* _content;
    PopoverStyle _style;
};

// Fills the window; places the panel and paints its shadow (and, while scaling, a grab of it).
class PopoverPositionWidget : public QWidget {
    Q_OBJECT
public:
    PopoverPositionWidget(PopoverContext* panel, QWidget* parent);
    void setLayoutState(const PopoverPositionRenderObject& layout, double scale);
    const PopoverPositionRenderObject& layoutState() const { return _layout; }
    PopoverContext* panel() const { return _panel; }
    QRectF panelRect() const { return _panelRect; }
    double scale() const { return _scale; }
    void relayout();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QSizeF panelSize(const BoxConstraints& c) const;

    PopoverContext* _panel;
    PopoverPositionRenderObject _layout;
    double _scale = 1;
    QRectF _panelRect;
    QPixmap _grab;
    QImage _shadow;
    QString _shadowKey;
    QPixmap _tile;
    int _tileSlice = 0;
};

// The route's page: holds the request, measures the anchor and keeps the layout limits.
class PopoverItem : public QWidget {
    Q_OBJECT
public:
    PopoverItem(PopoverRequest request, BoxConstraints requested, QWidget* parent = nullptr);
    void attach(ModalRoute* route);

    QRectF attachRect() const { return _attachRect; }
    BoxConstraints constraints() const { return _constraints; }
    PopoverPositionWidget* position() const { return _position; }
    PopoverContext* panel() const { return _position->panel(); }

    // Measures the anchor again (keeps the last rectangle when it is gone) and the limits.
    void configureRect();
    void configureConstraints();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void rebuild();

    PopoverRequest _request;
    BoxConstraints _requested;
    QPointer<QWidget> _anchor;
    QPointer<ModalRoute> _route;
    QRectF _attachRect;
    BoxConstraints _constraints;
    PopoverPositionWidget* _position = nullptr;
    bool _remeasurePending = false;
};
