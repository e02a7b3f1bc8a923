/*
 * Lays out the editing step of image conversion and keeps its widgets in step with an
 * EditImageConversionController. Control runs in a loop: clicks, slider moves and hovers call the
 * controller, and the callback given to registerRefresh runs EditmageConversionView::refresh(),
 * which restyles and refills the widgets from the controller's fields. Tool 0 shows the picture on
 * an EditPictureCanvas in a scroll area; the other tools get an EraserPage or ClipPage built on
 * demand. Two ImageScrollPosition objects carry the scroll offsets between these views. The build
 * methods run once, in the constructor, and must finish before the first refresh(), which uses the
 * widgets they create.
 */
#include "pages/image_conversion/edit_image_conversion/edit_image_conversion_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "foundation/utils/string_util.h"
#include "localization/string_ext.h"
#include "pages/image_conversion/conversion_picture_box.h"
#include "pages/image_conversion/edit_image_conversion/clip_view.h"
#include "pages/image_conversion/edit_image_conversion/edit_image_conversion_controller.h"
#include "pages/image_conversion/edit_image_conversion/eraser_view.h"
#include "pages/image_conversion/edit_image_conversion/image_scroll_view.h"
#include "theme/icon_font.h"
#include "widgets/button/toggle_switch_button.h"
#include "widgets/slider/custom_slider.h"
#include "widgets/tool_input_button/tool_input_button.h"

namespace {

// Accent marks the active tool and the two bottom buttons, dark is for headings, usable undo and
// redo and a hovered tool, grey is for undo or redo with nowhere to go, and blue is for a hovered
// zoom button.
const QString kAccentHex = QStringLiteral("#1ECAD3");
const QString kDarkHex = QStringLiteral("#131A20");
const QString kGreyHex = QStringLiteral("#C9CDD4");
const QString kBlueHex = QStringLiteral("#165DFF");

// Takes every pointer press, move and release so that nothing under it sees them.
class EditAbsorber : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // QWidget's default handlers ignore mouse and wheel events, which then travel on to the
    // parent. Accepting them ends them here. Key events are not overridden, so this widget does
    // not stop the keyboard.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void wheelEvent(QWheelEvent* e) override { e->accept(); }
};

// The key is looked up once, when the label is built; refresh() does not set these texts again.
QLabel* editText(const QString& key, int px, const QString& colour, QWidget* parent, bool bold = false) {
    auto* l = new QLabel(StringExt::localString(key), parent);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;%3").arg(colour).arg(px).arg(bold ? QLatin1String("font-weight:600;") : QLatin1String("")));
    return l;
}

QPushButton* glyphButton(ushort glyph, QWidget* parent) {
    auto* b = new QPushButton(QString(QChar(glyph)), parent);
    b->setFont(IconFont::font(20));
    b->setFlat(true);
    b->setFixedSize(32, 32);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QPushButton* textButton(const QString& key, bool filled, QWidget* parent) {
    auto* b = new QPushButton(StringExt::localString(key), parent);
    b->setFixedSize(180, 36);
    b->setCursor(Qt::PointingHandCursor);
    // The radius of 18 is half the height of 36, which gives fully round ends. In the outlined
    // style %1 appears twice, and the single arg() call fills both places.
    b->setStyleSheet(filled ? QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:18px;font-size:14px;}").arg(kAccentHex)
                            : QStringLiteral("QPushButton{background:white;color:%1;border:1px solid %1;border-radius:18px;font-size:14px;}").arg(kAccentHex));
    return b;
}

}  // namespace

// ---- EditPictureCanvas

EditPictureCanvas::EditPictureCanvas(EditImageConversionController* controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
    setObjectName(QStringLiteral("editPictureCanvas"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

// Sizes the widget to the picture at the current zoom, which is what gives the scroll area its
// range. A picture of 1000 x 600 at scale 0.376 becomes 376 x 226, the height rounded from 225.6.
// With no entry or an empty size the canvas shrinks to nothing, and paintEvent() returns early on
// the same test.
void EditPictureCanvas::refresh() {
    const EditImageInfo* entry = _controller->currentEntry();
    if (!entry || entry->pixelSize.isEmpty()) {
        setFixedSize(0, 0);
    } else {
        setFixedSize(int(std::lround(entry->pixelSize.width() * _controller->currentScale)),
                     int(std::lround(entry->pixelSize.height() * _controller->currentScale)));
    }
    update();
}

// The canvas moves inside the scroll area's viewport, so this corner changes with scrolling and
// has to be asked for afresh at each tap.
QPointF EditPictureCanvas::topLeftInWindow() const { return mapTo(window(), QPointF(0, 0)); }

QPointF EditPictureCanvas::bottomLeftInWindow() const {
    const EditImageInfo* entry = _controller->currentEntry();
    const double h = entry ? entry->pixelSize.height() * _controller->currentScale : 0;
    return topLeftInWindow() + QPointF(0, h);
}

// Maps the exposed rectangle back to image pixels and draws just that piece, so the cost follows
// the visible area and not the zoomed size. The previous picture is kept in _last, so the view
// does not go blank when decodedImage() has nothing yet for a new entry.
void EditPictureCanvas::paintEvent(QPaintEvent* e) {
    const EditImageInfo* entry = _controller->currentEntry();
    if (!entry || entry->pixelSize.isEmpty()) return;
    QImage image = _controller->decodedImage(entry->id);
    if (image.isNull()) image = _last;  // the previous picture while this one decodes
    else _last = image;
    if (image.isNull()) return;
    QPainter p(this);
    // Smoothing is for shrinking only; at scale 1 and above the picture's pixels keep hard edges.
    p.setRenderHint(QPainter::SmoothPixmapTransform, _controller->currentScale < 1);
    // Only the exposed part, through the scale: no scaled copy of the whole picture.
    const double sx = double(width()) / image.width();
    const double sy = double(height()) / image.height();
    const QRectF exposed = QRectF(e->rect()).intersected(QRectF(rect()));
    if (exposed.isEmpty() || sx <= 0 || sy <= 0) return;
    // With an 800 px wide image on a 400 px wide canvas sx is 0.5, so an exposed strip at x 100,
    // 50 wide, reads source x 200, 100 wide.
    const QRectF source(exposed.x() / sx, exposed.y() / sy, exposed.width() / sx, exposed.height() / sy);
    p.drawImage(exposed, image, source);
}

// Acts on release and only while the pointer is still over the picture, so a press can be called
// off by dragging out. The tap and both corners go to the controller in the same window
// coordinates, which lets it work out the position within the picture whatever the scroll offset.
void EditPictureCanvas::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
    const EditImageInfo* entry = _controller->currentEntry();
    if (!entry) return;
    _controller->getImagePosition(mapTo(window(), e->position()), topLeftInWindow(), bottomLeftInWindow(),
                                  QString::number(entry->id));
}

// ---- EditmageConversionView

EditmageConversionView::EditmageConversionView(const QByteArray& bytes, ConversionType nextPageType,
                                               std::function<void()> onImported, QWidget* parent)
    : QWidget(parent), _controller(new EditImageConversionController(bytes, nextPageType, std::move(onImported), this)) {
    setObjectName(QStringLiteral("EditmageConversionView"));
    // Created before buildLeft(), whose scroll bar connections capture both pointers and use them
    // as context objects.
    _horizontal = new ImageScrollPosition(this);
    _vertical = new ImageScrollPosition(this);
    // Makes the controller available to lookups by type. The view is still its QObject parent, so
    // the destructor must deal with this entry before the controller goes.
    ControllerRegistry::instance().put<EditImageConversionController>(_controller);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 8, 24, 8);
    row->setSpacing(24);
    row->addWidget(buildLeft(), 0, Qt::AlignTop);
    auto* divider = new QFrame(this);
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background:#E5E6EB;"));
    row->addWidget(divider);
    row->addWidget(buildRight(), 0, Qt::AlignTop);

    // Created after both columns so that it starts on top of them. It belongs to no layout, so
    // refresh() and resizeEvent() set its geometry by hand.
    _absorber = new EditAbsorber(this);
    _absorber->setObjectName(QStringLiteral("editAbsorber"));
    _absorber->hide();

    // The callback is registered before onInit() so that a refresh asked for from there can reach
    // the view. By now the widgets that refresh() touches exist.
    _controller->registerRefresh(QString::fromLatin1(EditImageConversionController::kEditPageId), this, [this] { refresh(); });
    _controller->onInit();
    // onReady() waits for the event loop, after this constructor has returned. With the controller
    // as context object the call is dropped if the controller is destroyed first.
    QTimer::singleShot(0, _controller, [c = _controller] { c->onReady(); });
    refresh();
}

// The registry holds entries by type, so the one found may belong to another controller. It is
// removed only when it is this view's own; otherwise that entry is left alone and onClose() is
// called directly on this controller.
EditmageConversionView::~EditmageConversionView() {
    if (ControllerRegistry::instance().find<EditImageConversionController>() == _controller)
        ControllerRegistry::instance().remove<EditImageConversionController>();
    else _controller->onClose();
}

// An index outside the tool list gives nullptr, so callers have to check the result.
QWidget* EditmageConversionView::toolButton(int index) const {
    return index >= 0 && index < _tools.size() ? _tools[index] : nullptr;
}

// Builds the history buttons, the picture stack and the zoom row. Undo and redo are not disabled
// at the ends of the history, only greyed by refresh(), so a click there still reaches the
// controller.
QWidget* EditmageConversionView::buildLeft() {
    auto* column = new QWidget(this);
    column->setFixedWidth(376);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* history = new QHBoxLayout();
    _undo = glyphButton(IconFont::toolUndo, column);
    _undo->setObjectName(QStringLiteral("undoButton"));
    _redo = glyphButton(IconFont::toolRedo, column);
    _redo->setObjectName(QStringLiteral("redoButton"));
    connect(_undo, &QPushButton::clicked, _controller, [c = _controller] { c->backList(); });
    connect(_redo, &QPushButton::clicked, _controller, [c = _controller] { c->nextList(); });
    history->addWidget(_undo);
    history->addWidget(_redo);
    history->addStretch();
    layout->addLayout(history);

    _pictureStack = new QStackedWidget(column);
    // The same 376 x 452 appears in refreshPictureArea() as the limit beyond which a picture needs
    // scrolling. Change the numbers together.
    _pictureStack->setFixedSize(376, 452);
    _scroll = new QScrollArea(_pictureStack);
    _scroll->setObjectName(QStringLiteral("editPictureScroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setAlignment(Qt::AlignCenter);
    // The canvas sets its own fixed size. A resizable widget would be fitted to the viewport, and
    // the zoomed picture could not be scrolled as intended.
    _scroll->setWidgetResizable(false);
    // Cleared pixels show the chequer behind the picture.
    _scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    _scroll->viewport()->setStyleSheet(QStringLiteral("background:transparent;"));
    _scroll->viewport()->setAutoFillBackground(false);
    auto* scrollHolder = new QWidget(_pictureStack);
    scrollHolder->setObjectName(QStringLiteral("editPictureBox"));
    scrollHolder->setAttribute(Qt::WA_StyledBackground);
    scrollHolder->installEventFilter(this);
    auto* holderLayout = new QVBoxLayout(scrollHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(_scroll);
    _canvas = new EditPictureCanvas(_controller);
    // The canvas is created without a parent; the scroll area takes ownership here.
    _scroll->setWidget(_canvas);
    // User scrolling is copied into the shared positions, and refreshPictureArea() writes them
    // back to the bars. This is how the offset survives a visit to the eraser or crop page.
    connect(_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, _horizontal, [h = _horizontal](int v) { h->setOffset(v); });
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, _vertical, [v = _vertical](int value) { v->setOffset(value); });
    // This must stay the first page in the stack, since refreshPictureArea() selects it by index
    // 0. A tool page is added behind it.
    _pictureStack->addWidget(scrollHolder);
    layout->addWidget(_pictureStack);

    auto* zoom = new QHBoxLayout();
    zoom->addStretch();
    _zoomOut = new QPushButton(QStringLiteral("-"), column);
    _zoomOut->setObjectName(QStringLiteral("zoomOutButton"));
    _zoomIn = new QPushButton(QStringLiteral("+"), column);
    _zoomIn->setObjectName(QStringLiteral("zoomInButton"));
    for (QPushButton* b : {_zoomOut, _zoomIn}) {
        b->setFixedSize(28, 28);
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        // The filter catches Enter and Leave, which eventFilter() turns into the hover flags that
        // refresh() colours by.
        b->installEventFilter(this);
    }
    connect(_zoomOut, &QPushButton::clicked, _controller, [c = _controller] { c->reduceScale(); });
    connect(_zoomIn, &QPushButton::clicked, _controller, [c = _controller] { c->amplifyScale(); });
    _zoomLabel = new QLabel(column);
    _zoomLabel->setObjectName(QStringLiteral("zoomLabel"));
    _zoomLabel->setAlignment(Qt::AlignCenter);
    _zoomLabel->setFixedWidth(56);
    _zoomLabel->setStyleSheet(QStringLiteral("color:%1;font-size:14px;").arg(kDarkHex));
    zoom->addWidget(_zoomOut);
    zoom->addWidget(_zoomLabel);
    zoom->addWidget(_zoomIn);
    zoom->addStretch();
    layout->addLayout(zoom);
    return column;
}

// Builds the tool buttons, one panel for each tool and the bottom row. A tool's position in
// buttonList() is also its workIndex, its panel's index and the number in its object name, so
// these orders must agree.
QWidget* EditmageConversionView::buildRight() {
    auto* column = new QWidget(this);
    column->setFixedSize(378, 568);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(editText(QStringLiteral("CLEAR_BACKGROUND"), 16, kDarkHex, column, true));
    auto* tools = new QHBoxLayout();
    // Three buttons of 120 and two gaps of 9 add up to 378, the width of the column.
    tools->setSpacing(9);
    const auto buttons = EditImageConversionController::buttonList();
    for (int i = 0; i < buttons.size(); ++i) {
        auto* b = new QPushButton(column);
        b->setObjectName(QStringLiteral("editTool%1").arg(i));
        b->setFixedSize(120, 64);
        b->setCursor(Qt::PointingHandCursor);
        auto* inner = new QVBoxLayout(b);
        inner->setContentsMargins(0, 6, 0, 6);
        inner->setSpacing(2);
        auto* glyph = new QLabel(QString(QChar(buttons[i].icon)), b);
        glyph->setObjectName(QStringLiteral("toolGlyph"));
        glyph->setFont(IconFont::font(22));
        glyph->setAlignment(Qt::AlignCenter);
        // The labels lie on top of the button and would otherwise receive the mouse events
        // themselves, breaking its click and hover.
        glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* text = new QLabel(StringExt::localString(buttons[i].text), b);
        text->setObjectName(QStringLiteral("toolText"));
        text->setAlignment(Qt::AlignCenter);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(glyph);
        inner->addWidget(text);
        b->installEventFilter(this);
        connect(b, &QPushButton::clicked, _controller, [c = _controller, i] { c->changeButton(i); });
        _tools.append(b);
        tools->addWidget(b);
    }
    tools->addStretch();
    layout->addLayout(tools);
    _panels = new QStackedWidget(column);
    // The order is wand, eraser, crop, to match workIndex 0, 1 and 2. The panels have no parent
    // until the stack adopts them.
    _panels->addWidget(buildWandPanel());
    _panels->addWidget(buildEraserPanel());
    _panels->addWidget(buildCutPanel());
    layout->addWidget(_panels);
    layout->addStretch();
    auto* bottom = new QHBoxLayout();
    _back = textButton(QStringLiteral("BACK"), false, column);
    _back->setObjectName(QStringLiteral("editBackButton"));
    // The caption is picked once from nextPageType, when the page is built; both captions lead to
    // the same goToNextPage() call.
    _next = textButton(_controller->nextPageType == ConversionType::eraser ? QStringLiteral("IMPORT_DRAWING_BOARD")
                                                                            : QStringLiteral("NEXT"),
                       true, column);
    _next->setObjectName(QStringLiteral("editNextButton"));
    connect(_back, &QPushButton::clicked, _controller, [c = _controller] { c->goToLastPage(); });
    connect(_next, &QPushButton::clicked, _controller, [c = _controller] { c->goToNextPage(); });
    bottom->addWidget(_back);
    bottom->addStretch();
    bottom->addWidget(_next);
    layout->addLayout(bottom);
    return column;
}

QWidget* EditmageConversionView::buildWandPanel() {
    auto* panel = new QWidget();
    panel->setObjectName(QStringLiteral("_selectWork"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(editText(QStringLiteral("REGIONS_THAT_NEED_TO_BE_DELETED"), 13, QStringLiteral("#5C636A"), panel));
    layout->addWidget(editText(QStringLiteral("CLEAR_COLOR_BLOCKS"), 14, kDarkHex, panel));
    const _ColorTypeEntry same{ColorProcessType::same, StringExt::localString(QStringLiteral("SAME_COLOR_BLOCK"))};
    const _ColorTypeEntry single{ColorProcessType::single, StringExt::localString(QStringLiteral("SINGLE_COLOR_BLOCK"))};
    auto* toggle = new ToggleSwitchButton<ColorProcessType>(
        {same, single}, _controller->colorProcessType == ColorProcessType::same ? same : single,
        [c = _controller](const _ColorTypeEntry& e) { c->colorProcessType = e.value; },
        ToggleSwitchView::Geometry{378, 32, 21, 2}, panel);
    toggle->setObjectName(QStringLiteral("colorTypeSwitch"));
    toggle->setFixedSize(378, 32);
    layout->addWidget(toggle);
    auto* advanced = new QPushButton(panel);
    advanced->setObjectName(QStringLiteral("advancedSetting"));
    advanced->setFlat(true);
    advanced->setCursor(Qt::PointingHandCursor);
    advanced->setFixedHeight(24);
    auto* advLayout = new QHBoxLayout(advanced);
    advLayout->setContentsMargins(0, 0, 0, 0);
    auto* advText = editText(QStringLiteral("ADVANCED_SETTING"), 14, kDarkHex, advanced);
    advText->setAttribute(Qt::WA_TransparentForMouseEvents);
    _advancedGlyph = new QLabel(advanced);
    _advancedGlyph->setFont(IconFont::font(14));
    _advancedGlyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    advLayout->addWidget(advText);
    advLayout->addWidget(_advancedGlyph);
    advLayout->addStretch();
    connect(advanced, &QPushButton::clicked, _controller, [c = _controller] { c->changeColorValueShow(); });
    layout->addWidget(advanced);

    _toleranceBlock = new QWidget(panel);
    _toleranceBlock->setObjectName(QStringLiteral("toleranceBlock"));
    auto* block = new QVBoxLayout(_toleranceBlock);
    block->setContentsMargins(0, 0, 0, 0);
    auto* labelRow = new QHBoxLayout();
    labelRow->addWidget(editText(QStringLiteral("COLOR_TOLERANCE"), 14, kDarkHex, _toleranceBlock));
    labelRow->addStretch();
    ToolInputButton::Params params;
    params.property = NVLayerProperty::offset;
    params.height = 20;
    // The input works on the controller's own text object by pointer, so the controller has to
    // outlive this widget. Typed values and steps both go to the controller, with
    // SliderType::color telling it that tolerance is meant.
    params.first = &_controller->colorValueController;
    params.formatters = StringUtil::inputIntegerAndSettingDigit();
    params.onSubmitted = [c = _controller](TextEditingController* ctl) { c->inputComplete(ctl->text(), SliderType::color); };
    params.onStep = [c = _controller](ModifyType t, TextEditingController*) { c->modifyInputValue(t, SliderType::color); };
    auto* input = new ToolInputButton(params, _toleranceBlock);
    input->setObjectName(QStringLiteral("toleranceInput"));
    labelRow->addWidget(input);
    block->addLayout(labelRow);
    _toleranceSlider = new CustomSlider(_toleranceBlock);
    _toleranceSlider->setObjectName(QStringLiteral("toleranceSlider"));
    _toleranceSlider->setOrientation(Qt::Horizontal);
    _toleranceSlider->setShapedTheme(ShapedSliderTheme::withThumb(8));
    // QSlider holds integers, so the slider runs in tenths: a tolerance of 12.5 is position 125.
    // The handler divides by 10.0 to keep the fraction, while the bubble label rounds, showing 13
    // for 125.
    _toleranceSlider->setRange(int(EditImageConversionController::kToleranceMin * 10),
                               int(EditImageConversionController::kToleranceMax * 10));
    _toleranceSlider->setValueLabel([](int v) { return QString::number(std::lround(v / 10.0)); });
    connect(_toleranceSlider, &QSlider::valueChanged, _controller,
            [c = _controller](int v) { c->sliderValueChanged(v / 10.0, SliderType::color); });
    block->addWidget(_toleranceSlider);
    layout->addWidget(_toleranceBlock);
    layout->addStretch();
    return panel;
}

// Wired like the tolerance block, with the eraser's text object, limits and SliderType::size. The
// slider again counts in tenths, so its range, label, handler and the write in refresh() must
// share the factor of 10.
QWidget* EditmageConversionView::buildEraserPanel() {
    auto* panel = new QWidget();
    panel->setObjectName(QStringLiteral("_eraserWork"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(editText(QStringLiteral("IMAGE_ERASE_AREA"), 13, QStringLiteral("#5C636A"), panel));
    auto* labelRow = new QHBoxLayout();
    labelRow->addWidget(editText(QStringLiteral("ERASER_SIZE"), 14, kDarkHex, panel));
    labelRow->addStretch();
    ToolInputButton::Params params;
    params.property = NVLayerProperty::offset;
    params.height = 20;
    params.first = &_controller->eraserSizeController;
    params.formatters = StringUtil::inputIntegerAndSettingDigit();
    params.onSubmitted = [c = _controller](TextEditingController* ctl) { c->inputComplete(ctl->text(), SliderType::size); };
    params.onStep = [c = _controller](ModifyType t, TextEditingController*) { c->modifyInputValue(t, SliderType::size); };
    auto* input = new ToolInputButton(params, panel);
    input->setObjectName(QStringLiteral("eraserSizeInput"));
    labelRow->addWidget(input);
    layout->addLayout(labelRow);
    _eraserSlider = new CustomSlider(panel);
    _eraserSlider->setObjectName(QStringLiteral("eraserSlider"));
    _eraserSlider->setOrientation(Qt::Horizontal);
    _eraserSlider->setShapedTheme(ShapedSliderTheme::withThumb(8));
    _eraserSlider->setRange(int(EditImageConversionController::kEraserMin * 10),
                            int(EditImageConversionController::kEraserMax * 10));
    _eraserSlider->setValueLabel([](int v) { return QString::number(std::lround(v / 10.0)); });
    connect(_eraserSlider, &QSlider::valueChanged, _controller,
            [c = _controller](int v) { c->sliderValueChanged(v / 10.0, SliderType::size); });
    layout->addWidget(_eraserSlider);
    layout->addStretch();
    return panel;
}

// Holds only a hint, because cropping itself takes place on the ClipPage that refreshPictureArea()
// puts in the picture stack.
QWidget* EditmageConversionView::buildCutPanel() {
    auto* panel = new QWidget();
    panel->setObjectName(QStringLiteral("_cutWork"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editText(QStringLiteral("SELECT_THE_AREA_THAT_NEEDS_TO_BE_KEPT"), 13, QStringLiteral("#5C636A"), panel));
    layout->addStretch();
    return panel;
}

// Chooses what the picture stack shows. Tool 0, or having no current entry, brings back the
// canvas; any other tool reuses its page if it is already open and builds it if not.
void EditmageConversionView::refreshPictureArea() {
    const EditImageConversionController& c = *_controller;
    const EditImageInfo* entry = c.currentEntry();
    if (c.workIndex == 0 || !entry) {
        _pictureStack->setCurrentIndex(0);
        if (_toolPage) {  // another tool: the page and its state go
            // removeWidget() takes the page out of the stack but does not delete it. deleteLater()
            // waits for the event loop, so a refresh that began inside the page does not destroy
            // it while its code is running. Clearing the pointer makes the next use of a tool
            // build a new page.
            _pictureStack->removeWidget(_toolPage);
            _toolPage->deleteLater();
            _toolPage = nullptr;
            _toolPageIndex = -1;
        }
        // Sizes are rounded before the test, so a width of 376.4 counts as 376 and brings no
        // scroll bars. When either side overflows, both bars are shown.
        const bool overflow = entry && (std::lround(entry->displayWidth) > 376 || std::lround(entry->displayHeight) > 452);
        const Qt::ScrollBarPolicy policy = overflow ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
        _scroll->setHorizontalScrollBarPolicy(policy);
        _scroll->setVerticalScrollBarPolicy(policy);
        // The canvas is resized before the offsets are restored, because a scroll bar limits
        // setValue() to its current range.
        _canvas->refresh();
        _scroll->horizontalScrollBar()->setValue(int(std::lround(_horizontal->offset())));
        _scroll->verticalScrollBar()->setValue(int(std::lround(_vertical->offset())));
        return;
    }
    // The eraser or crop page stays while its tool does and takes the new inputs on every rebuild.
    if (_toolPage && _toolPageIndex != c.workIndex) {
        _pictureStack->removeWidget(_toolPage);
        _toolPage->deleteLater();
        _toolPage = nullptr;
    }
    const bool scrollable = entry->displayWidth > 376 || entry->displayHeight > 452;
    const int dw = int(std::lround(entry->displayWidth)), dh = int(std::lround(entry->displayHeight));
    // A new page is handed the two shared scroll positions once, at construction; setInputs()
    // passes only what may change between refreshes, such as bytes, scale and size. Index 1 means
    // the eraser, and any other index that gets here means crop.
    if (!_toolPage) {
        if (c.workIndex == 1)
            _toolPage = new EraserPage(entry->bytes, dw, dh, c.currentIndex, c.currentScale, _horizontal, _vertical, scrollable);
        else _toolPage = new ClipPage(entry->bytes, c.currentScale, _horizontal, _vertical, scrollable, entry->displayWidth);
        _toolPageIndex = c.workIndex;
        _pictureStack->addWidget(_toolPage);
    } else if (auto* eraser = qobject_cast<EraserPage*>(_toolPage)) {
        eraser->setInputs(entry->bytes, dw, dh, c.currentIndex, c.currentScale, scrollable);
    } else if (auto* clip = qobject_cast<ClipPage*>(_toolPage)) {
        clip->setInputs(entry->bytes, c.currentScale, scrollable, entry->displayWidth);
    }
    _pictureStack->setCurrentWidget(_toolPage);
}

// Rewrites the visible state from the controller's fields without asking what changed, so it can
// be run at any time after construction. A new controller field that affects the look needs its
// line here.
void EditmageConversionView::refresh() {
    const EditImageConversionController& c = *_controller;
    // An empty history gives -1. With three entries and currentIndex 1 both buttons are dark; at
    // index 2 redo turns grey, and at index 0 undo does.
    const int last = int(c.history.size()) - 1;
    _undo->setStyleSheet(QStringLiteral("QPushButton{border:none;color:%1;}").arg(c.currentIndex >= 1 ? kDarkHex : kGreyHex));
    _redo->setStyleSheet(QStringLiteral("QPushButton{border:none;color:%1;}").arg(c.currentIndex < last ? kDarkHex : kGreyHex));
    refreshPictureArea();
    _zoomLabel->setText(c.scaleLabel());
    _zoomOut->setStyleSheet(QStringLiteral("QPushButton{border:none;font-size:20px;color:%1;}").arg(c.zoomOutHover ? kBlueHex : kDarkHex));
    _zoomIn->setStyleSheet(QStringLiteral("QPushButton{border:none;font-size:20px;color:%1;}").arg(c.zoomInHover ? kBlueHex : kDarkHex));
    for (int i = 0; i < _tools.size(); ++i) {
        const bool active = c.workIndex == i;
        // Being active wins over being hovered, so the current tool keeps its accent colour under
        // the pointer.
        const QString colour = active ? kAccentHex : c.hoverIndex == i ? kDarkHex : QStringLiteral("#86909C");
        _tools[i]->setStyleSheet(QStringLiteral("QPushButton{background:white;border:1px solid %1;border-radius:8px;}"
                                                "QLabel{color:%2;background:transparent;font-size:13px;}")
                                     .arg(active ? kAccentHex : QStringLiteral("#E5E6EB"), colour));
    }
    // An index outside 0 to 2 falls to the nearest panel, so the stack is not asked for a page it
    // does not have.
    _panels->setCurrentIndex(std::clamp(c.workIndex, 0, 2));
    _advancedGlyph->setText(QString(QChar(c.toleranceHidden ? IconFont::dropArrowClosed : IconFont::dropArrowOpen)));
    _toleranceBlock->setVisible(!c.toleranceHidden);
    for (auto [slider, value] : {std::pair{_toleranceSlider, c.colorTolerance}, std::pair{_eraserSlider, c.eraserSize}}) {
        // A slider being dragged is left alone, or the refresh caused by the drag could move the
        // handle under the pointer.
        if (slider->isSliderDown()) continue;
        // Without the blocker setValue() would emit valueChanged and send a rounded value back to
        // the controller: 12.34 becomes position 123 and would return as 12.3.
        const QSignalBlocker block(slider);
        slider->setValue(int(std::lround(value * 10)));
    }
    _absorber->setGeometry(rect());
    _absorber->setVisible(c.absorbing);
    // Raised on each refresh while absorbing, so it covers any sibling that has come above it. The
    // wait cursor needs both flags; otherwise the cursor goes back to the arrow.
    if (c.absorbing) _absorber->raise();
    _absorber->setCursor(c.absorbing && c.modifyCursor ? Qt::WaitCursor : Qt::ArrowCursor);
}

void EditmageConversionView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // No layout manages the cover, so without this a resize during a job would leave part of the
    // page open to clicks.
    _absorber->setGeometry(rect());
}

// Serves the tool buttons, the zoom buttons and the picture holder. It only observes: the base
// call lets the events carry on, so the widgets still handle them as usual.
bool EditmageConversionView::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Enter || e->type() == QEvent::Leave) {
        const bool enter = e->type() == QEvent::Enter;
        // A watched object that is not a button casts to null, which is not in the list, so the
        // index is -1 and the zoom buttons are tried next. Leaving a tool passes -1, meaning no
        // tool is hovered.
        const int tool = int(_tools.indexOf(qobject_cast<QPushButton*>(watched)));
        if (tool >= 0) _controller->updateButton(enter ? tool : -1);
        else if (watched == _zoomOut) _controller->updateLeftBtn(enter);
        else if (watched == _zoomIn) _controller->updateRightBtn(enter);
    } else if (e->type() == QEvent::Paint && watched->objectName() == QLatin1String("editPictureBox")) {
        // Painting the chequer here, before the holder handles its own paint event, puts it behind
        // the scroll area. The area and its viewport are transparent, so it shows around the
        // picture and through its cleared pixels.
        auto* w = static_cast<QWidget*>(watched);
        QPainter p(w);
        p.fillRect(w->rect(), conversionChequerBrush());
    }
    return QWidget::eventFilter(watched, e);
}
