/*
 * Builds the text sub bar: a scrolling row with the font entry, three number fields and the
 * alignment entry, an arrow for each direction, and a strip kept free while the layer tree is
 * visible. The widget makes and registers its controller, ties the fields to it through member
 * pointers and updates itself on the controller's refresh id. When editability or the language
 * changes, the whole row is deleted and built anew. An event filter on the row's parts reports
 * presses and hovering to the controller.
 */
#include "pages/canvas_design/layer_sub_tool_bar/layer_sub_tool_bar_widget.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "foundation/utils/string_util.h"
#include "localization/i18n_event.h"
#include "localization/string_ext.h"
#include "pages/canvas_design/layer_sub_tool_bar/font_tools_widget.h"
#include "pages/canvas_design/layer_sub_tool_bar/layer_sub_tool_bar_controller.h"
#include "pages/canvas_design/layer_tool_bar/tool_menu_widgets.h"
#include "pages/canvas_design/layer_tree/layer_tree_controller.h"
#include "platform/screen_controller.h"
#include "widgets/tool_input_button/tool_input_button.h"

namespace {

QWidget* subBarDivider() {
    auto* line = new QFrame;
    line->setFixedSize(1, 30);
    line->setStyleSheet(QStringLiteral("background:#E5E6EB;"));
    return line;
}


}  // namespace

LayerSubToolBarWidget::LayerSubToolBarWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("layerSubToolBar"));
    setFixedHeight(kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    _controller = new LayerSubToolBarController(this);
    _controller->setContext(this);
    ControllerRegistry::instance().put(_controller.data());

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _area = new ToolRowArea;
    _area->setObjectName(QStringLiteral("subToolRowArea"));
    _area->setFrameShape(QFrame::NoFrame);
    // The row keeps the size its own layout gives it and scrolls when it is wider than the area,
    // instead of being squeezed to fit.
    _area->setWidgetResizable(false);
    _area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _area->horizontalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:horizontal{height:4px;background:transparent;}"
                       "QScrollBar::handle:horizontal{background:#777679;border-radius:2px;}"
                       "QScrollBar::add-line,QScrollBar::sub-line{width:0;}"));
    _area->viewport()->installEventFilter(this);
    outer->addWidget(_area, 1);
    _reserve = new QWidget;
    _reserve->setFixedWidth(kTreeReserve);
    outer->addWidget(_reserve);

    QPointer<LayerSubToolBarController> c(_controller);
    // 34 x 60 white boxes with the arrow pictures at 24 x 24.
    const QSize arrowBox(34, kHeight), arrowImage(24, 24);
    _leftArrow = new ToolRowArrow(QStringLiteral(":/assets/images/canvas/ic_topbar_left.png"), arrowBox, [this, c] {
        // A jump is the area's width less 64, so part of the old view stays in sight: an 800 px
        // area asks for 736.
        if (c) c->changeScrollPositionLeft(_area->width() - LayerSubToolBarController::kArrowScrollInset);
    }, _area, arrowImage);
    _leftArrow->setObjectName(QStringLiteral("subLeftArrow"));
    _rightArrow = new ToolRowArrow(QStringLiteral(":/assets/images/canvas/ic_topbar_right.png"), arrowBox, [this, c] {
        if (c) c->changeScrollPositionRight(_area->width() - LayerSubToolBarController::kArrowScrollInset);
    }, _area, arrowImage);
    _rightArrow->setObjectName(QStringLiteral("subRightArrow"));
    // Moving from the row onto an arrow sends Leave to the viewport, which turns the thumb off;
    // the arrow's own Enter then turns it on again.
    for (QWidget* arrow : {_leftArrow, _rightArrow}) arrow->installEventFilter(this);

    // Must be set before the row is built, as refresh() compares against it to decide whether a
    // rebuild is due.
    _editable = !_controller->isTextEditSession();
    _area->setWidget(buildRow(_editable));
    _controller->registerRefresh(QString::fromLatin1(LayerSubToolBarController::kRefreshId), this, [this] { refresh(); });
    _controller->attachScrollController(_area->horizontalScrollBar());
    if (auto* tree = ControllerRegistry::instance().find<LayerTreeController>())
        connect(&tree->treeVisible, &RxBase::changed, this, [this] { refreshReserve(); });
    // Comes after the row, the refresh callback and the scroll bar are in place, because with a
    // text selected it fills the fields and asks for a refresh.
    _controller->onInit();
    // The field titles are read when the row is built.
    _language = eventBus().on<LocaleChangeEvent>([this](const std::shared_ptr<const LocaleChangeEvent>&) { rebuildRow(); });
    refreshReserve();
    refresh();
}

LayerSubToolBarController* LayerSubToolBarWidget::controller() const { return _controller.data(); }

LayerSubToolBarWidget::~LayerSubToolBarWidget() {
    auto& registry = ControllerRegistry::instance();
    if (_controller) {
        // Called while the row and its scroll bar still exist; child widgets are destroyed only
        // after this body ends.
        _controller->onClose();
        // Another bar may have registered its own controller since, and that entry must stay.
        if (registry.find<LayerSubToolBarController>() == _controller) registry.remove<LayerSubToolBarController>();
    }
}

// Returns a row without a parent, which the caller must hand to the scroll area. Each call
// overwrites the members that point into the row, so pointers to parts of an earlier row must not
// be kept across a rebuild.
QWidget* LayerSubToolBarWidget::buildRow(bool editable) {
    LayerSubToolBarController* c = _controller;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("subToolRow"));
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(20, 0, 20, 0);
    lay->setSpacing(20);
    // Ties the row's size to its contents; the area does not resize it, so the layout has to.
    lay->setSizeConstraint(QLayout::SetFixedSize);

    _fontTools = new FontToolsWidget(editable);
    lay->addWidget(_fontTools, 0, Qt::AlignVCenter);
    lay->addWidget(subBarDivider(), 0, Qt::AlignVCenter);

    // What differs between the fields. A submit runs commit, which posts even an unchanged value;
    // a press outside runs leave, which posts only an edit; the stepper runs step.
    struct Field {
        NVLayerProperty property;
        const char* titleKey;
        TextEditingController* controller;
        TextLayerToolBarAction action;
        void (LayerSubToolBarController::*commit)();
        void (LayerSubToolBarController::*leave)();
        void (LayerSubToolBarController::*step)(ModifyType);
    };
    const Field fields[] = {
        {NVLayerProperty::fontSize, "TEXTSIZE", &c->fontSizeController, TextLayerToolBarAction::size,
         &LayerSubToolBarController::changeFontSizeAttributes, &LayerSubToolBarController::onTextFontSizeTap,
         &LayerSubToolBarController::stepFontSize},
        {NVLayerProperty::fontSpace, "LETTER_SPACE", &c->wordSpaceController, TextLayerToolBarAction::spacing,
         &LayerSubToolBarController::changeFontWordSpaceAttributes, &LayerSubToolBarController::onTextFontSpaceTap,
         &LayerSubToolBarController::stepWordSpace},
        {NVLayerProperty::fontLineSpace, "LINE_SPACE", &c->lineSpaceController, TextLayerToolBarAction::lineSpacing,
         &LayerSubToolBarController::changeFontLineSpaceAttributes, &LayerSubToolBarController::onTextFontLineSpaceTap,
         &LayerSubToolBarController::stepLineSpace},
    };
    // The callbacks hold this guarded pointer, so one that fires after the controller is gone does
    // nothing.
    QPointer<LayerSubToolBarController> guard(c);
    int i = 0;
    for (const Field& f : fields) {
        ToolInputButton::Params p;
        p.property = f.property;
        p.title = StringExt::localString(QString::fromLatin1(f.titleKey));
        p.first = f.controller;
        p.enabled = editable;
        p.height = 48;
        if (f.property == NVLayerProperty::fontSize) p.formatters = StringUtil::inputNumAndSettingDigit();
        // Copied out because the callbacks outlive the local table; a captured reference to f
        // would dangle once this method returns.
        const auto commit = f.commit;
        const auto leave = f.leave;
        const auto step = f.step;
        p.onSubmitted = [guard, commit](TextEditingController*) { if (guard) (guard.data()->*commit)(); };
        p.onTapOutside = [guard, leave](const PointerPress&) { if (guard) (guard.data()->*leave)(); };
        if (editable) p.onStep = [guard, step](ModifyType t, TextEditingController*) { if (guard) (guard.data()->*step)(t); };
        auto* input = new ToolInputButton(std::move(p));
        input->setObjectName(QString::fromLatin1(f.titleKey));
        // The action travels as a property, so one event filter can serve all inputs. The inner
        // fields are tagged as well, because a press inside one is delivered to that field and not
        // first to the input around it.
        input->setProperty("subBarAction", int(f.action));
        input->installEventFilter(this);
        for (QWidget* field : input->fields()) {
            field->setProperty("subBarAction", int(f.action));
            field->installEventFilter(this);
        }
        // The slots follow the table: 0 is the size, 1 the letter spacing, 2 the line spacing.
        _inputs[i++] = input;
        lay->addWidget(input, 0, Qt::AlignVCenter);
        lay->addWidget(subBarDivider(), 0, Qt::AlignVCenter);
    }
    _align = new AlignTextWidget(editable, [guard](TextLayerToolBarAction a) { if (guard) guard->onAlignPressed(a); });
    lay->addWidget(_align, 0, Qt::AlignVCenter);
    return row;
}

void LayerSubToolBarWidget::refresh() {
    if (!_controller) return;
    const bool editable = !_controller->isTextEditSession();
    // Updates come often, but a rebuild is costly and replaces the widgets, so it is done only
    // when editability has flipped.
    if (editable != _editable) {
        _editable = editable;
        rebuildRow();
    }
    refreshArrows();
}

void LayerSubToolBarWidget::rebuildRow() {
    // Taking the row out shrinks the scroll range and loses the position, so it is saved first and
    // put back at the end, bounded by the new row's range. The texts are kept by the controller
    // and not by the row, so the new fields can show them again.
    const int offset = _area->horizontalScrollBar()->value();
    // takeWidget() gives up ownership, so the old row has to be deleted here.
    delete _area->takeWidget();
    _area->setWidget(buildRow(_editable));
    _area->horizontalScrollBar()->setValue(offset);
}

void LayerSubToolBarWidget::refreshArrows() {
    if (!_controller) return;
    placeRowArrows(_leftArrow, _rightArrow, _area, _controller->scrollPosition());
    // The bar shows only while the thumb flag is set and the row is wider than the area.
    _area->setHorizontalScrollBarPolicy(_controller->showScrollThumb() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void LayerSubToolBarWidget::refreshReserve() {
    auto* tree = ControllerRegistry::instance().find<LayerTreeController>();
    // Without a registered layer tree controller the strip is hidden and the row gets the full
    // width.
    _reserve->setVisible(tree && tree->treeVisible.value());
}

void LayerSubToolBarWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The arrows are in no layout, so they have to be placed again by hand when the size changes.
    refreshArrows();
}

bool LayerSubToolBarWidget::eventFilter(QObject* watched, QEvent* e) {
    if (_controller) {
        if (e->type() == QEvent::MouseButtonPress) {
            // Widgets without the property, such as the viewport and the arrows, give an invalid
            // value and report no press.
            const QVariant action = watched->property("subBarAction");
            if (action.isValid()) _controller->onTextLayerToolPressed(TextLayerToolBarAction(action.toInt()));
        }
        // The inputs share this filter, so hovering is limited to the viewport and the arrows; an
        // Enter or Leave of a single field must not switch the thumb.
        if (watched == _area->viewport() || watched == _leftArrow || watched == _rightArrow) {
            if (e->type() == QEvent::Enter) _controller->updateLeftBtn(true);
            else if (e->type() == QEvent::Leave) _controller->updateLeftBtn(false);
            else if (e->type() == QEvent::Resize) refreshArrows();
        }
    }
    // The filter only watches: the base class answers false, so the event still reaches the widget
    // it was meant for.
    return QWidget::eventFilter(watched, e);
}
