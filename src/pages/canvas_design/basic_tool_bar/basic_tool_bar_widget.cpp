/*
 * Builds the column of tool rows, paints them, and opens the shape popups of the draw and insert
 * rows. Rows keep no lit state: they report hover and presses to the controller, are told by it to
 * repaint, and ask it again while painting. The bar uses the registered controller or creates one,
 * and on destruction closes down only one it created. For a shape, the row's action is reported
 * first, then the popup opens; a button reports its shape before the popup is popped, because
 * popping clears the action the controller needs to tell drawing from inserting.
 */
#include "pages/canvas_design/basic_tool_bar/basic_tool_bar_widget.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "core/graphic/common/nv_shape.h"
#include "localization/follow_language.h"
#include "localization/string_ext.h"
#include "pages/canvas_design/basic_tool_bar/basic_tool_bar_controller.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/modal_route/modal_route.h"

namespace {

// QRgb is 0xAARRGGBB, so both ends are the same colour: alpha 0x19 is 25 of 255, about 10 %, on
// the left, and fully opaque on the right.
constexpr QRgb kGradientFrom = 0x19E8FFFC;
constexpr QRgb kGradientTo = 0xFFE8FFFC;
constexpr QRgb kLabelColor = 0xFF3D4047;
constexpr QRgb kShapeButtonColor = 0xFFF4F4F4;
constexpr int kLabelFontSize = 12;
constexpr int kIconLabelGap = 2;

// A 40 x 40 light grey square showing a shape's glyph (or the semicircle's picture).
class ShapeButton : public QWidget {
public:
    ShapeButton(NVShape shape, std::function<void()> onPressed, QWidget* parent)
        : QWidget(parent), _shape(shape), _onPressed(std::move(onPressed)) {
        setFixedSize(BasicToolBarWidget::kShapeButtonSize, BasicToolBarWidget::kShapeButtonSize);
        setCursor(Qt::PointingHandCursor);
        setObjectName(ShapeExt::toString(shape));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor::fromRgba(kShapeButtonColor));
        const int g = BasicToolBarWidget::kShapeGlyphSize;
        // With a 40 pixel button and a 34 pixel glyph, the box starts 3 pixels in on both axes.
        const QRectF box((width() - g) / 2.0, (height() - g) / 2.0, g, g);
        // A glyph of 0 selects the semicircle picture, so a shape added without an entry in
        // shapeGlyph would be drawn as a semicircle.
        if (const char16_t glyph = BasicToolBarWidget::shapeGlyph(_shape)) {
            p.setFont(IconFont::font(g));
            p.setPen(ThemeDataExtension::primaryTextColor());
            p.drawText(box, Qt::AlignCenter, IconFont::glyph(glyph));
        } else {
            QSvgRenderer(QStringLiteral(":/assets/svg/ic_semicircle.svg")).render(&p, box);
        }
    }
    // Taken here, so the popup's barrier does not close the popup on it.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Having accepted the press, the button gets the release even when the pointer has left
        // it, so the rect test lets the user cancel by dragging off. The callback closes the popup
        // holding this button, so nothing follows it.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onPressed) _onPressed();
    }

private:
    NVShape _shape;
    std::function<void()> _onPressed;
};

}  // namespace

// ---- one row ----

_LeftToolItem::_LeftToolItem(BasicToolBarController* controller, LeftToolBarAction action, QString label,
                             std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent), _controller(controller), _action(action), _label(std::move(label)),
      _onPressed(std::move(onPressed)) {
    setObjectName(QStringLiteral("leftToolItem"));
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // The refresh only schedules a repaint; the lit state is read afresh in paintEvent.
    controller->registerRefresh(QString::fromLatin1(BasicToolBarController::kItemRefreshId), this, [this] { update(); });
}

// A row that outlives its controller counts as unlit.
bool _LeftToolItem::isLit() const { return _controller && _controller->isCurrentlySelectedAction(_action); }

void _LeftToolItem::press() {
    if (_onPressed) _onPressed();
}

void _LeftToolItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool lit = isLit();
    const ThemeData& theme = kLightThemeData();
    if (lit) {
        QLinearGradient g(0, 0, width(), 0);
        g.setColorAt(0, QColor::fromRgba(kGradientFrom));
        g.setColorAt(1, QColor::fromRgba(kGradientTo));
        p.fillRect(rect(), g);
    }
    // The marker strip is painted in both states, over the gradient when lit and in the background
    // colour when not, so the layout does not shift.
    p.fillRect(QRect(0, 0, kMarkerWidth, height()), lit ? theme.primaryColor : theme.scaffoldBackgroundColor);

    QFont f = font();
    f.setPixelSize(kLabelFontSize);
    const QFontMetrics m(f);
    // Leaves the marker width plus 2 pixels free on both sides: a row 70 wide has 60 for its text.
    const int textWidth = width() - 2 * (kMarkerWidth + 2);
    // Measured with the same font, width and wrapping as the drawing below; if they differed, the
    // centring would be off.
    const QRect textBox = m.boundingRect(QRect(0, 0, textWidth, 2 * m.lineSpacing()),
                                         Qt::AlignHCenter | Qt::TextWordWrap, _label);
    // Text that wraps to more than two lines is cut off, since drawText clips to its rectangle.
    const int textHeight = std::min(textBox.height(), 2 * m.lineSpacing());
    // Centres icon, gap and label as one block. A label 14 pixels high makes 24 + 2 + 14 = 40, so
    // in a row of 66 the icon starts at 13.
    const int top = (height() - (kIconSize + kIconLabelGap + textHeight)) / 2;
    if (_controller) {
        QSvgRenderer(_controller->getLeftToolActionIcon(_action))
            .render(&p, QRectF((width() - kIconSize) / 2.0, top, kIconSize, kIconSize));
    }
    p.setFont(f);
    p.setPen(lit ? theme.primaryColor : QColor::fromRgba(kLabelColor));
    p.drawText(QRect(kMarkerWidth + 2, top + kIconSize + kIconLabelGap, textWidth, textHeight),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, _label);
}

void _LeftToolItem::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    if (_controller) _controller->setHoverAction(_action, true);
}

void _LeftToolItem::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    if (_controller) _controller->setHoverAction(_action, false);
}

// Accepting the press makes this row receive the matching release, where the click is decided.
void _LeftToolItem::mousePressEvent(QMouseEvent* e) { e->accept(); }

void _LeftToolItem::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) press();
}

// ---- the bar ----

QString BasicToolBarWidget::labelKey(LeftToolBarAction action) {
    switch (action) {
        case LeftToolBarAction::drawShapes: return QStringLiteral("PATTERN");
        case LeftToolBarAction::insertShapes: return QStringLiteral("SHAPE");
        case LeftToolBarAction::text: return QStringLiteral("TEXT");
        case LeftToolBarAction::pen: return QStringLiteral("DRAWING_FUNCTION_PEN");
        case LeftToolBarAction::upload: return QStringLiteral("UPLOAD");
        case LeftToolBarAction::ai: return QStringLiteral("AI_GRAPHIC_ASSISTANT");
    }
    return {};
}

const std::vector<NVShape>& BasicToolBarWidget::drawShapes() {
    // All of these go in one line of the popup. The card is 240 wide with margins of 10, which
    // leaves 220, so five buttons of 40 fit but six do not.
    static const std::vector<NVShape> shapes{NVShape::rectangle, NVShape::circle, NVShape::hexagon, NVShape::line};
    return shapes;
}

const std::vector<NVShape>& BasicToolBarWidget::insertShapes() {
    // Twelve shapes in 4 columns make three lines, 120 of the 143 pixels left inside the card's
    // margins. A thirteenth would start a fourth line needing 160, so the card and popup heights
    // would have to grow.
    static const std::vector<NVShape> shapes{NVShape::star,    NVShape::triangle, NVShape::heart,   NVShape::arch,
                                             NVShape::diamond, NVShape::oval,     NVShape::banner1, NVShape::banner2,
                                             NVShape::circle,  NVShape::rect,     NVShape::hexagon, NVShape::semicircle};
    return shapes;
}

char16_t BasicToolBarWidget::shapeGlyph(NVShape shape) {
    switch (shape) {
    case NVShape::hexagon: return IconFont::shapeHexagon;
    // Two enum values share this glyph: rectangle is offered by the draw popup, rect by the insert
    // popup.
    case NVShape::rectangle:
    case NVShape::rect: return IconFont::shapeRect;
    case NVShape::circle: return IconFont::shapeCircle;
    case NVShape::star: return IconFont::shapeStar;
    case NVShape::heart: return IconFont::shapeHeart;
    case NVShape::arch: return IconFont::shapeArch;
    case NVShape::banner1: return IconFont::shapeBanner1;
    case NVShape::banner2: return IconFont::shapeBanner2;
    case NVShape::diamond: return IconFont::shapeDiamond;
    case NVShape::oval: return IconFont::shapeOval;
    case NVShape::triangle: return IconFont::shapeTriangle;
    case NVShape::line: return IconFont::shapeLine;
    case NVShape::semicircle: return 0;
    }
    return 0;
}

BasicToolBarWidget::BasicToolBarWidget(std::vector<LeftToolBarAction> leftToolList, QWidget* parent)
    : QWidget(parent), _list(std::move(leftToolList)) {
    setObjectName(QStringLiteral("basicToolBar"));
    auto& registry = ControllerRegistry::instance();
    _controller = registry.find<BasicToolBarController>();
    if (!_controller) {
        _controller = new BasicToolBarController(this);
        _ownsController = true;
        // Registered before onInit, whose bitmap handler looks the controller up in the registry
        // when it is called.
        registry.put<BasicToolBarController>(_controller);
        _controller->onInit();
    }
    // Done for a controller found in the registry too, so the dialogs open over the bar built
    // last.
    _controller->setContext(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _area = new QScrollArea(this);
    _area->setFrameShape(QFrame::NoFrame);
    _area->setWidgetResizable(true);
    _area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll bar is zero pixels wide, so a long list still scrolls with the wheel but takes no
    // width from the rows.
    _area->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;} QScrollBar:vertical{width:0px;}"));
    outer->addWidget(_area);

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("leftToolColumnList"));
    column->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, kTopInset, 0, 0);
    rows->setSpacing(0);
    for (LeftToolBarAction action : _list) {
        std::function<void()> onPressed;
        switch (action) {
        case LeftToolBarAction::drawShapes: onPressed = [this] { _buildDrawShape(); }; break;
        case LeftToolBarAction::insertShapes: onPressed = [this] { _buildInsertShape(); }; break;
        case LeftToolBarAction::ai:
            onPressed = [this] {
                _controller->onPressedWithAction(this, LeftToolBarAction::ai);
                _controller->openAiDialog();
            };
            break;
        default: onPressed = [this, action] { _controller->onPressedWithAction(this, action); }; break;
        }
        // The row starts without a label; the followLanguage callback fills it in from the
        // action's key, so a change of language needs no new row.
        auto* row = new _LeftToolItem(_controller, action, QString(), std::move(onPressed), column);
        followLanguage(row, [this, row, action] { row->setLabel(_getLeftToolActionName(action)); });
        _items.push_back(row);
        rows->addWidget(row);
        // Rows start 66 + 20 = 86 pixels apart, at 10, 96, 182 and so on. The popup positions are
        // fixed constants that also differ by 86 (50 and 136), so a new row height or gap, or
        // another order of the draw and insert rows, means changing them too.
        rows->addSpacing(kRowGap);
    }
    rows->addStretch(1);
    _area->setWidget(column);
    _area->viewport()->setAutoFillBackground(false);
    column->setStyleSheet(QStringLiteral("#leftToolColumnList{background:transparent;}"));
    _controller->registerRefresh(QString::fromLatin1(BasicToolBarController::kBarRefreshId), this, [this] {
        for (_LeftToolItem* item : _items) item->update();
    });
}

BasicToolBarWidget::~BasicToolBarWidget() {
    // The popup goes first, while the bar and its controller still exist for the popped handler.
    if (_popup) _popup->pop();
    auto& registry = ControllerRegistry::instance();
    // An owned controller is unregistered only if it is still the registered one. Otherwise the
    // entry is not ours to remove, and the controller is closed directly. A controller found at
    // construction is left alone.
    if (_ownsController && registry.find<BasicToolBarController>() == _controller) {
        registry.remove<BasicToolBarController>();
    } else if (_ownsController) {
        _controller->onClose();
    }
}

// A popped route may still exist as an object for a while, so the pointer alone does not show that
// the popup is open.
ModalRoute* BasicToolBarWidget::shapePopup() const { return _popup && !_popup->isPopped() ? _popup.data() : nullptr; }

_LeftToolItem* BasicToolBarWidget::item(LeftToolBarAction action) const {
    // If the list names an action twice, the first row is returned.
    for (_LeftToolItem* i : _items)
        if (i->action() == action) return i;
    return nullptr;
}

QString BasicToolBarWidget::_getLeftToolActionName(LeftToolBarAction action) const {
    return StringExt::localString(labelKey(action));
}

void BasicToolBarWidget::_buildDrawShape() {
    _controller->onPressedWithAction(this, LeftToolBarAction::drawShapes);
    // Passing the number of shapes as the column count puts them all in one line.
    openShapePopup(QPoint(kDrawPopupX, kDrawPopupY), QSize(kDrawPopupMaxW, kDrawPopupMaxH),
                   QSize(kDrawCardW, kDrawCardH), drawShapes(), int(drawShapes().size()));
}

void BasicToolBarWidget::_buildInsertShape() {
    // Taken before the press, because afterwards only a guarded pointer can tell whether the bar
    // still exists.
    QPointer<BasicToolBarWidget> self(this);
    _controller->onPressedWithAction(this, LeftToolBarAction::insertShapes);
    // The press may have taken the bar away (a session switch rebuilding the page).
    if (!self || !isVisible()) return;
    openShapePopup(QPoint(kInsertPopupX, kInsertPopupY), QSize(kInsertPopupMaxW, kInsertPopupMaxH),
                   QSize(kInsertCardW, kInsertCardH), insertShapes(), 4);
}

QWidget* BasicToolBarWidget::_buildShapeButtonWidget(NVShape shape) {
    // Created without a parent; adding it to the popup's grid gives it to the card widget.
    return new ShapeButton(shape, [this, shape] {
        _controller->onPressedFromShapeButtonWidget(this, shape);
        if (_popup) _popup->pop();
    }, nullptr);
}

void BasicToolBarWidget::openShapePopup(QPoint at, QSize limit, QSize card, const std::vector<NVShape>& shapes,
                                        int columns) {
    if (_popup) _popup->pop();
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("shapePopupPage"));
    auto* panel = new QWidget(page);
    panel->setObjectName(QStringLiteral("shapePopup"));
    // Adds 5 pixels at each side of the card and 10 above and below, up to the limit. The draw
    // popup gets min(250, 240 + 10) by min(100, 80 + 20), so both sizes just reach their limits,
    // and a larger card needs a larger limit.
    const QSize panelSize(std::min(limit.width(), card.width() + 10), std::min(limit.height(), card.height() + 20));
    panel->setGeometry(QRect(at, panelSize));
    panel->setStyleSheet(QStringLiteral("#shapePopup{background:white;border-radius:8px;}"));
    auto* shadow = new QGraphicsDropShadowEffect(panel);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 40));
    panel->setGraphicsEffect(shadow);

    auto* cardWidget = new QWidget(panel);
    cardWidget->setObjectName(QStringLiteral("shapeCard"));
    cardWidget->setGeometry((panelSize.width() - card.width()) / 2, (panelSize.height() - card.height()) / 2,
                            card.width(), card.height());
    auto* grid = new QGridLayout(cardWidget);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(0);
    // Fills line by line: with 4 columns, index 6 (banner1) lands in row 1, column 2.
    for (int i = 0; i < int(shapes.size()); ++i)
        grid->addWidget(_buildShapeButtonWidget(shapes[size_t(i)]), i / columns, i % columns, Qt::AlignCenter);

    ModalRouteOptions options;
    // The barrier is invisible but still catches a press outside the panel, which closes the
    // popup.
    options.barrierColor = Qt::transparent;
    options.barrierDismissible = true;
    _popup = ModalRoute::push(this, page, options);
    QPointer<BasicToolBarController> c(_controller);
    // Closing by a press outside, by choosing a shape or by another popup opening all ends here,
    // so the row does not stay lit by a stored action. The controller is held weakly because it
    // may belong to another bar.
    connect(_popup, &ModalRoute::popped, this, [c] {
        if (c) c->clearActionState();
    });
}
