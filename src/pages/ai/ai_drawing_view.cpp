/*
 * Builds the dialog that makes images from a prompt or a reference picture, with a form on the
 * left and the results or example pictures on the right. User input goes to one
 * AiDrawingController, which reaches back through three refresh callbacks registered in the
 * constructor: whole view, form and image panel. The form and the image panel are thrown away and
 * rebuilt from the controller's state, while slider positions and the waiting look are updated in
 * place. Old widgets go through deleteLater, so a click handler may cause the rebuild that
 * replaces its own button. State that must outlive a rebuild therefore belongs in the controller,
 * apart from the form's scroll offset, which is carried over by hand.
 */
#include "pages/ai/ai_drawing_view.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/tooltip/pel_tooltip.h"
#include "foundation/utils/string_util.h"
#include "localization/string_ext.h"
#include "pages/ai/ai_drawing_controller.h"
#include "theme/icon_font.h"
#include "widgets/button/toggle_switch_button.h"
#include "widgets/flow_layout/flow_layout.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/network_image/network_image_view.h"
#include "widgets/slider/custom_slider.h"
#include "widgets/tool_input_button/tool_input_button.h"

namespace {

using SliderType = AiDrawingController::SliderType;

// Both colours carry a full alpha byte (0xFF) because they are read with QColor::fromRgba, which
// keeps alpha; without it they would paint as fully transparent.
constexpr QRgb kAccent = 0xFF1ECAD3;
constexpr QRgb kPale = 0xFFBAF6F1;
const QString kDark = QStringLiteral("#131A20");
const QString kGrey = QStringLiteral("#5C636A");

QString loc(const char* key) { return StringExt::localString(QString::fromLatin1(key)); }

QLabel* textLabel(const QString& text, int px, const QString& color, QWidget* parent, int weight = 400) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;font-weight:%3;background:transparent;").arg(color).arg(px).arg(weight));
    return l;
}

// A required title: a red "*" before the text.
QLabel* commonTitle(const char* key, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::RichText);
    l->setText(QStringLiteral("<span style='color:#F53F3F'>*</span> ") + loc(key).toHtmlEscaped());
    l->setStyleSheet(QStringLiteral("color:#131A20;font-size:14px;font-weight:600;"));
    return l;
}

// A plain clickable box painted by its owner's lambda.
class PaintedTile : public QWidget {
public:
    // An empty onTap makes the tile purely decorative: the arrow cursor stays and releases do
    // nothing. The paint function has no such check in paintEvent, so it must not be empty.
    // Lambdas passed here should capture copies of what they draw, since painting happens long
    // after the builder has returned.
    PaintedTile(QSize size, std::function<void(QPainter&, const QRect&)> paint, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), _paint(std::move(paint)), _onTap(std::move(onTap)) {
        setFixedSize(size);
        if (_onTap) setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        _paint(p, rect());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The tap fires on release, and the position check lets the user cancel by dragging off
        // the tile before letting go.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onTap) {
            auto tap = _onTap;  // the tap may rebuild the tile's parent
            tap();
        }
    }

private:
    std::function<void(QPainter&, const QRect&)> _paint;
    std::function<void()> _onTap;
};

// The generate button: primary colour when ready, pale with a white spinner while waiting.
class GenerateButton : public QPushButton {
public:
    explicit GenerateButton(QWidget* parent) : QPushButton(parent) {
        setFixedSize(382, 40);
        setCursor(Qt::PointingHandCursor);
        // The spinner advances 30 degrees every 50 ms, so a full turn takes 12 ticks, about 600
        // ms. The modulo keeps the angle between 0 and 330.
        _spin.setInterval(50);
        connect(&_spin, &QTimer::timeout, this, [this] {
            _angle = (_angle + 30) % 360;
            update();
        });
    }
    // May be called repeatedly with the same value, as refreshView does on each refresh. Starting
    // a running QTimer just restarts its interval, and the angle is kept, so the spinner goes on
    // from where it was.
    void setWaiting(bool waiting) {
        _waiting = waiting;
        if (waiting) _spin.start();
        else _spin.stop();
        update();
    }
    bool waiting() const { return _waiting; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(_waiting ? kPale : kAccent));
        p.drawRoundedRect(QRectF(rect()), 20, 20);
        QFont f = font();
        f.setPixelSize(16);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        const QString label = loc("ONE_GENERATE");
        const int tw = QFontMetrics(f).horizontalAdvance(label);
        // The label is centred alone when idle. While waiting it moves 12 pixels right and a
        // 16-pixel arc sits 10 pixels before it, so the pair looks centred. With an 80-pixel label
        // on the 382-pixel button, the text starts at 151 when idle; when waiting it starts at 163
        // and the arc covers 137 to 153.
        int x = (width() - tw) / 2;
        if (_waiting) {
            x += 12;
            p.setPen(QPen(Qt::white, 2));
            // QPainter measures angles in sixteenths of a degree, hence the factor 16. The arc
            // spans 270 degrees, and the open quarter is what makes the rotation visible.
            p.drawArc(QRectF(x - 26, height() / 2.0 - 8, 16, 16), _angle * 16, 270 * 16);
        }
        p.setPen(Qt::white);
        p.drawText(QRect(x, 0, tw + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, label);
    }

private:
    QTimer _spin;
    int _angle = 0;
    bool _waiting = false;
};

// Takes every pointer event over the content while the input is blocked.
class InputBlocker : public QWidget {
public:
    explicit InputBlocker(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    bool event(QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            // Accepting the event and returning true ends its delivery here, so it does not travel
            // on to a parent widget. Other event types, painting included, take the normal route.
            e->accept();
            return true;
        default: return QWidget::event(e);
        }
    }
};

// A two-line text field of at most 200 characters with its counter below.
QWidget* promptField(TextEditingController* ctl, const char* hintKey, int width, const QString& name, QWidget* parent) {
    // The text lives in ctl, not in the editor: the field starts from ctl's text and writes each
    // edit back, so a rebuilt form shows what was typed before. ctl must outlive the editor
    // because the handler keeps the raw pointer.
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto* edit = new QPlainTextEdit(box);
    edit->setObjectName(name);
    edit->setFixedSize(width, 90);
    edit->setPlaceholderText(loc(hintKey));
    edit->setPlainText(ctl->text());
    edit->setStyleSheet(QStringLiteral("QPlainTextEdit{background:#F7F8FA;border:1px solid #E5E6EB;border-radius:6px;"
                                       "font-size:13px;color:#131A20;padding:4px;}"));
    auto* counter = textLabel(QStringLiteral("%1/%2").arg(ctl->text().size()).arg(AiDrawingController::kMaxPromptLength), 12,
                              kGrey, box);
    counter->setObjectName(name + QStringLiteral("Counter"));
    counter->setAlignment(Qt::AlignRight);
    counter->setFixedWidth(width);
    // Connected after the first setPlainText, so filling the field while building does not write
    // back to ctl.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, ctl, counter] {
        QString t = edit->toPlainText();
        // Sizes count UTF-16 units, so a character outside the basic plane, such as many emoji,
        // uses two. A paste that brings the text to 250 is cut to its first 200 units.
        if (t.size() > AiDrawingController::kMaxPromptLength) {
            t.truncate(AiDrawingController::kMaxPromptLength);
            // setPlainText would emit textChanged and enter this handler again, so the editor's
            // signals are blocked until the end of this branch. It also sends the caret to the
            // start, which is why the caret is then moved to the end.
            const QSignalBlocker block(edit);
            edit->setPlainText(t);
            edit->moveCursor(QTextCursor::End);
        }
        ctl->setText(t);
        counter->setText(QStringLiteral("%1/%2").arg(t.size()).arg(AiDrawingController::kMaxPromptLength));
    });
    v->addWidget(edit);
    v->addWidget(counter);
    return box;
}

// Gives the stem of the object names: buildNumber names its widgets "countSlider" and
// "countInput", for example, and syncNumbers looks the sliders up by the same stem. Changing a
// stem here keeps both in step; changing it in one of them breaks the lookup silently, because a
// slider that is not found is skipped.
const char* sliderName(SliderType t) {
    switch (t) {
    case SliderType::size: return "count";
    case SliderType::step: return "steps";
    case SliderType::effect: break;
    }
    return "strength";
}

}  // namespace

ModalRoute* AiDrawingView::open(QWidget* context) {
    auto* view = new AiDrawingView();
    // The context is set before the dialog is shown, so the controller already has it when onReady
    // runs.
    view->_controller->context = context;
    ModalRouteOptions o = kitDialogOptions();
    // A click on the barrier must not close the dialog, so leaving goes through the close callback
    // or the controller's closeDialog.
    o.barrierDismissible = false;
    ModalRoute* route = showKitDialog(context, view, o);
    // A null route means the dialog was not shown. The view then still belongs to this function
    // and is deleted here, and the caller gets nullptr.
    if (!route) {
        delete view;
        return nullptr;
    }
    return route;
}

AiDrawingView::AiDrawingView(QWidget* parent)
    : DialogCommonContentWidget(StringExt::localString(QStringLiteral("AI_GRAPHIC_ASSISTANT")), kWidth, kHeight,
                                QStringLiteral("close"),
                                [this] {
                                    // This callback drops the session state before it pops the
                                    // route. The closeDialog function set below pops the route
                                    // without resetting, so the two ways out are not
                                    // interchangeable.
                                    AiDrawingController::resetSession();
                                    ModalRoute::popOf(this);
                                },
                                new QWidget(), true, Qt::AlignCenter, parent),
      _controller(new AiDrawingController(this)) {
    setObjectName(QStringLiteral("AiDrawingView"));
    ControllerRegistry::instance().put<AiDrawingController>(_controller);
    // The QPointer becomes null when the view is destroyed, so a late call to closeDialog does
    // nothing instead of using a dead pointer.
    QPointer<AiDrawingView> self(this);
    _controller->closeDialog = [self] {
        if (self) ModalRoute::popOf(self);
    };

    auto* outer = new QVBoxLayout(content());
    outer->setContentsMargins(0, 0, 0, 0);
    _hscroll = new QScrollArea(content());
    _hscroll->setObjectName(QStringLiteral("aiHorizontalScroll"));
    _hscroll->setFrameShape(QFrame::NoFrame);
    // The body fills the viewport while there is room and stops shrinking at kContentWidth, where
    // the horizontal bar appears. Vertical scrolling is left to the form's own scroll area. The
    // stretches on both sides of the fixed-width column keep it centred in a wider dialog.
    _hscroll->setWidgetResizable(true);
    _hscroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _hscroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    outer->addWidget(_hscroll);

    _body = new QWidget();
    _body->setObjectName(QStringLiteral("aiBody"));
    _body->setStyleSheet(QStringLiteral("#aiBody{background:white;}"));
    _body->setMinimumWidth(kContentWidth);
    auto* centre = new QHBoxLayout(_body);
    centre->setContentsMargins(0, 16, 0, 16);
    auto* column = new QWidget(_body);
    column->setFixedWidth(kContentWidth);
    centre->addStretch();
    centre->addWidget(column);
    centre->addStretch();
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);

    using Switch = ToggleSwitchButton<AiWorkkMode>;
    ToggleSwitchView::Geometry g;
    g.width = 382;
    g.height = 40;
    g.cornerRadius = 20;
    g.padding = 3;
    auto* sw = new Switch({{AiWorkkMode::textType, loc("TEXT_TO_IMAGE")}, {AiWorkkMode::graphType, loc("IMAGE_TO_IMAGE")}},
                          {AiWorkkMode::textType, loc("TEXT_TO_IMAGE")},
                          [c = _controller](const Switch::Entry& e) { c->changeWorkMode(e.value); }, g, column);
    sw->setObjectName(QStringLiteral("modeSwitch"));
    sw->setFixedSize(382, 40);
    _modeSwitch = sw;
    v->addWidget(sw);

    // The form is 395 wide, the gap 23 and the image panel 478, so the row needs 896 pixels. A
    // change to one of these widths has to be weighed against kContentWidth.
    auto* row = new QHBoxLayout();
    row->setSpacing(23);
    auto* left = new QVBoxLayout();
    left->setSpacing(16);
    // The two host layouts are permanent slots. The rebuild functions swap the widget inside them,
    // which leaves the mode switch and the generate button untouched.
    _formHost = new QVBoxLayout();
    _formHost->setContentsMargins(0, 0, 0, 0);
    left->addLayout(_formHost);
    _generate = new GenerateButton(column);
    _generate->setObjectName(QStringLiteral("generateButton"));
    // The mode is read at click time, so the same button serves both modes without being
    // reconnected when the switch changes.
    connect(_generate, &QPushButton::clicked, _controller, [c = _controller] {
        if (c->mode == AiWorkkMode::textType) c->textToImage();
        else c->imageToImage();
    });
    left->addWidget(_generate);
    left->addStretch();
    row->addLayout(left);
    _imageHost = new QVBoxLayout();
    _imageHost->setContentsMargins(0, 0, 0, 0);
    row->addLayout(_imageHost);
    row->addStretch();
    v->addLayout(row);
    v->addStretch();
    _hscroll->setWidget(_body);

    // The blocker is a child of the content but in no layout, so it takes no room there. Its
    // geometry has to be set by hand, in resizeEvent and refreshView.
    _blocker = new InputBlocker(content());
    _blocker->setObjectName(QStringLiteral("aiInputBlocker"));
    _blocker->hide();

    // The callbacks touch the hosts, the generate button and the blocker, so they are registered
    // after all of these exist. They come before onInit so that a refresh asked for during
    // initialisation finds its handler.
    _controller->registerRefresh(QString::fromLatin1(AiDrawingController::kViewId), this, [this] { refreshView(); });
    _controller->registerRefresh(QString::fromLatin1(AiDrawingController::kFormViewId), this, [this] { rebuildForm(); });
    _controller->registerRefresh(QString::fromLatin1(AiDrawingController::kImageViewId), this,
                                 [this] { rebuildImagePanel(); });
    _controller->onInit();
    // The first build is done explicitly and does not depend on onInit asking for a refresh. The
    // form comes before refreshView, which reads its style count and sets its sliders.
    rebuildForm();
    rebuildImagePanel();
    refreshView();
}

AiDrawingView::~AiDrawingView() {
    // The registry holds one controller per type. The comparison makes sure this view takes out
    // its own entry and leaves alone one that another view has put there since.
    if (ControllerRegistry::instance().find<AiDrawingController>() == _controller)
        ControllerRegistry::instance().remove<AiDrawingController>();  // runs the close step
    _controller->onClose();
}

void AiDrawingView::showEvent(QShowEvent* e) {
    DialogCommonContentWidget::showEvent(e);
    // A widget gets a show event each time it is shown again, so the flag limits onReady to the
    // first one. The zero timer puts the call off until control returns to the event loop, after
    // the show has been handled, and with the controller as context the call is dropped if the
    // controller dies first.
    if (_readySent) return;
    _readySent = true;
    QTimer::singleShot(0, _controller, [c = _controller] { c->onReady(); });
}

void AiDrawingView::resizeEvent(QResizeEvent* e) {
    DialogCommonContentWidget::resizeEvent(e);
    _blocker->setGeometry(content()->rect());
}

// "Ai_view": the whole content. The form keeps its widgets (a slider being dragged must survive);
// its numbers follow the controller.
void AiDrawingView::refreshView() {
    const AiDrawingController& c = *_controller;
    static_cast<GenerateButton*>(_generate)->setWaiting(c.resultMode == AiResultMode::wait);
    _blocker->setGeometry(content()->rect());
    // Visibility follows c.blocked, and raising puts the blocker above the other children of the
    // content; below them it would catch no clicks.
    _blocker->setVisible(c.blocked);
    if (c.blocked) _blocker->raise();
    syncNumbers();
    // Detects a style list that changed size after the form was built: a form built with 0 styles
    // and a list that now has 12 leads to a rebuild. A change that keeps the count, such as a new
    // selection, is not noticed here and needs the form's own refresh id.
    if (_form && _form->property("styleCount").toInt() != c.styleList.size()) rebuildForm();
    rebuildImagePanel();
}

void AiDrawingView::syncNumbers() {
    if (!_form) return;
    // The step and effect sliders exist only while the advanced section is open, so a failed
    // lookup is normal and is skipped.
    for (SliderType t : {SliderType::size, SliderType::step, SliderType::effect}) {
        if (auto* s = _form->findChild<CustomSlider*>(QString::fromLatin1(sliderName(t)) + QStringLiteral("Slider"))) {
            // Without the blocker, setValue would emit valueChanged, and the controller would take
            // its own value back as user input. The value is rounded to the nearest whole step, so
            // 7.6 puts the slider at 8.
            const QSignalBlocker block(s);
            s->setValue(int(std::lround(_controller->valueOf(t))));
        }
    }
}

// Builds one numeric row, a title and input field above a slider. typeIndex is a SliderType passed
// as an int, and the type picks the range, the names and the value that the callbacks change.
QWidget* AiDrawingView::buildNumber(int typeIndex, const QString& titleKey, QWidget* parent) {
    const auto type = static_cast<SliderType>(typeIndex);
    const auto& p = AiDrawingController::parameter(type);
    const QString name = QString::fromLatin1(sliderName(type));
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    auto* head = new QHBoxLayout();
    head->addWidget(textLabel(StringExt::localString(titleKey), 13, kDark, box));
    head->addStretch();
    ToolInputButton::Params params;
    params.property = NVLayerProperty::offset;
    params.height = 20;
    // The field works on the text controller that the drawing controller hands out for this type,
    // so both see the same text.
    params.first = _controller->inputOf(type);
    params.formatters = StringUtil::inputIntegerAndSettingDigit();
    params.onSubmitted = [c = _controller, type](TextEditingController* ctl) { c->inputComplete(ctl->text(), type); };
    // Clicking elsewhere commits the number just as submitting does. This callback receives a
    // pointer press and no text, so the text is fetched from the controller.
    params.onTapOutside = [c = _controller, type](const PointerPress&) { c->inputComplete(c->inputOf(type)->text(), type); };
    params.onStep = [c = _controller, type](ModifyType m, TextEditingController*) { c->modifyInputValue(m, type); };
    auto* input = new ToolInputButton(params, box);
    input->setObjectName(name + QStringLiteral("Input"));
    head->addWidget(input);
    v->addLayout(head);
    auto* slider = new CustomSlider(box);
    slider->setObjectName(name + QStringLiteral("Slider"));
    slider->setShapedTheme(ShapedSliderTheme::withThumb(8));
    slider->setOrientation(Qt::Horizontal);
    // The range must come before the value: a QSlider starts with 0 to 99 and clamps, so a value
    // of 150 set first would become 99. The signal is connected last, so building the row does not
    // report a change to the controller.
    slider->setRange(int(p.min), int(p.max));  // one step per division
    slider->setValue(int(std::lround(_controller->valueOf(type))));
    connect(slider, &QSlider::valueChanged, _controller, [c = _controller, type](int value) { c->sliderValueChanged(value, type); });
    v->addWidget(slider);
    return box;
}

// "Ai_form_view": the form column, built afresh (the old one goes after the current event, as it
// may hold the sender of the change).
void AiDrawingView::rebuildForm() {
    AiDrawingController& c = *_controller;
    int scroll = 0;
    if (_form) {
        // The offset is read before the old form is let go and is handed to the new form's scroll
        // bar at the end, so that choosing a style far down need not throw the user back to the
        // top. The first build starts at 0.
        if (_formScroll) scroll = _formScroll->verticalScrollBar()->value();
        _form->hide();
        // Removing the parent takes the old form out of the host layout at once, while the object
        // itself lives until the event loop deletes it. Hiding it first keeps it from turning up
        // as a separate window.
        _form->setParent(nullptr);
        _form->deleteLater();
    }
    auto* form = new QScrollArea();
    form->setObjectName(QStringLiteral("aiForm"));
    form->setFixedSize(395, 628);
    form->setFrameShape(QFrame::NoFrame);
    form->setWidgetResizable(true);
    // The bar is always shown so that the width left for the fields stays the same whether or not
    // the content overflows.
    form->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    form->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Records how many styles this form was built with, for the comparison in refreshView.
    form->setProperty("styleCount", int(c.styleList.size()));
    auto* inner = new QWidget();
    inner->setObjectName(QStringLiteral("aiFormInner"));
    inner->setStyleSheet(QStringLiteral("#aiFormInner{background:white;}"));
    auto* v = new QVBoxLayout(inner);
    v->setContentsMargins(0, 0, 0, 12);
    v->setSpacing(10);

    if (c.mode == AiWorkkMode::graphType) {
        v->addWidget(commonTitle("REFERENCE_IMAGE", inner));
        // Missing bytes, or bytes that do not decode as an image, give a null pixmap. The box thus
        // has three looks: the picture, the upload hint when nothing is loaded, and the bare frame
        // when something is loaded but cannot be drawn.
        const QPixmap picture = c.pictureBytes ? QPixmap::fromImage(QImage::fromData(*c.pictureBytes)) : QPixmap();
        const bool loaded = c.pictureLoaded;
        auto* refBox = new PaintedTile(
            QSize(372, 90),
            [loaded, picture](QPainter& p, const QRect& r) {
                QPen pen(QColor(0xC9, 0xCD, 0xD4), 1, Qt::DotLine);
                p.setPen(pen);
                p.setBrush(QColor(0xF7, 0xF8, 0xFA));
                // The half-pixel inset puts the centre of the 1-pixel pen on pixel centres, which
                // keeps the border sharp and inside the widget.
                p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
                if (loaded && !picture.isNull()) {
                    // The picture is fitted into 312 by 82 pixels. A 1000 by 500 image becomes 164
                    // by 82 and is drawn at (8, 4). Even the widest picture ends at 320, clear of
                    // the delete button, which starts at 332.
                    const QSize s = picture.size().scaled(QSize(r.width() - 60, r.height() - 8), Qt::KeepAspectRatio);
                    p.drawPixmap(QRect(QPoint(8, (r.height() - s.height()) / 2), s), picture);
                } else if (!loaded) {
                    p.setPen(QColor(0x5C, 0x63, 0x6A));
                    p.setFont(IconFont::font(20));
                    p.drawText(QRect(0, 12, r.width(), 30), Qt::AlignCenter, IconFont::glyph(IconFont::plus));
                    QFont f;
                    f.setPixelSize(12);
                    p.setFont(f);
                    p.drawText(QRect(0, 46, r.width(), 30), Qt::AlignCenter, loc("UPLOAD_IMAGES_TO_CREATE_VARIATIONS"));
                }
            },
            loaded ? std::function<void()>() : std::function<void()>([ctl = &c] { ctl->uploadImage(); }), inner);
        refBox->setObjectName(QStringLiteral("referenceBox"));
        if (loaded) {
            auto* del = new QPushButton(IconFont::glyph(IconFont::taskDelete), refBox);
            del->setObjectName(QStringLiteral("referenceDelete"));
            del->setFont(IconFont::font(18));
            del->setFlat(true);
            del->setCursor(Qt::PointingHandCursor);
            del->setStyleSheet(QStringLiteral("QPushButton{color:#5C636A;border:none;background:transparent;}"));
            del->setGeometry(372 - 40, 29, 32, 32);
            connect(del, &QPushButton::clicked, _controller, [ctl = &c] { ctl->clearImage(); });
        }
        v->addWidget(refBox);
    }

    v->addWidget(commonTitle("PROMPTS", inner));
    v->addWidget(promptField(&c.promptController,
                             "ENTER_PROMPTS_IN_GREAT_DETAIL_TO_PORTRAY_THE_IMAGE_E_G_A_DOG_WEARING_GLASSES_A_GOLDEN_RETRIEVER_A_PLAIN_BACKGROUND",
                             392 - 20, QStringLiteral("promptField"), inner));

    v->addWidget(commonTitle("USAGE_SCENARIOS", inner));
    auto* tiles = new QHBoxLayout();
    tiles->setSpacing(8);
    // The lit tile is found by comparing labelType, while the tap reports the list index. What the
    // tile draws is captured by value, so a later change to the list cannot affect a tile that is
    // still on screen.
    for (int i = 0; i < c.scenarios.size(); ++i) {
        const AiScenario& s = c.scenarios[i];
        const bool lit = s.labelType == c.labelType;
        const QString title = StringExt::localString(s.title);
        auto* tile = new PaintedTile(
            QSize(118, 72),
            [lit, title, glyph = s.glyph](QPainter& p, const QRect& r) {
                p.setPen(lit ? QPen(QColor::fromRgba(kAccent), 1) : QPen(QColor(0xE5, 0xE6, 0xEB), 1));
                p.setBrush(lit ? QColor(0xE8, 0xFA, 0xFB) : QColor(0xF7, 0xF8, 0xFA));
                p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
                p.setPen(lit ? QColor::fromRgba(kAccent) : QColor(0x5C, 0x63, 0x6A));
                p.setFont(IconFont::font(18));
                p.drawText(QRect(0, 6, r.width(), 24), Qt::AlignCenter, glyph);
                QFont f;
                f.setPixelSize(12);
                p.setFont(f);
                p.drawText(QRect(4, 32, r.width() - 8, 36), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, title);
            },
            [ctl = &c, i] { ctl->updateLabelType(i); }, nullptr);
        tile->setObjectName(QStringLiteral("scenarioTile%1").arg(i));
        // The tile has room for about two lines of its wrapped title and clips the rest, so the
        // tooltip carries the whole title. The tooltip wrapper goes into the row in place of the
        // tile.
        PelTooltip::Options o;
        o.message = title;
        o.waitDurationMs = 500;
        o.enableFeedback = false;
        o.verticalOffset = 40;
        auto* tip = new PelTooltip(tile, o, inner);
        tiles->addWidget(tip);
    }
    tiles->addStretch();
    v->addLayout(tiles);
    auto* chips = new QWidget(inner);
    chips->setFixedWidth(372);
    auto* flow = new FlowLayout(chips, 8, 8);
    // A scenarioIndex outside the list, such as -1, leaves the chip box empty instead of reading
    // past the list.
    if (c.scenarioIndex >= 0 && c.scenarioIndex < c.scenarios.size()) {
        const auto& items = c.scenarios[c.scenarioIndex].labelItem;
        for (int i = 0; i < items.size(); ++i) {
            // A plain "&" in a button text marks a shortcut: written twice it shows as itself.
            auto* chip = new QPushButton(QString(items[i].text).replace(QLatin1Char('&'), QStringLiteral("&&")), chips);
            chip->setObjectName(QStringLiteral("scenarioChip%1").arg(i));
            chip->setCursor(Qt::PointingHandCursor);
            // A scenarioItemIndex that matches no chip leaves them all grey, so "nothing chosen"
            // needs no special case.
            const bool lit = i == c.scenarioItemIndex;
            chip->setStyleSheet(QStringLiteral("QPushButton{font-size:12px;padding:4px 10px;border-radius:12px;border:1px solid %1;"
                                               "color:%2;background:%3;}")
                                    .arg(lit ? QStringLiteral("#1ECAD3") : QStringLiteral("#E5E6EB"),
                                         lit ? QStringLiteral("#1ECAD3") : kGrey,
                                         lit ? QStringLiteral("#E8FAFB") : QStringLiteral("#F7F8FA")));
            connect(chip, &QPushButton::clicked, _controller, [ctl = &c, i] { ctl->updateLabelItemIndex(i); });
            flow->addWidget(chip);
        }
    }
    v->addWidget(chips);

    v->addWidget(commonTitle("STYLE", inner));
    auto* grid = new QGridLayout();
    grid->setSpacing(8);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < c.styleList.size(); ++i) {
        const AIStyleInfo& s = c.styleList[i];
        const bool lit = i == c.styleIndex;
        // The tile takes the press; its picture, name and badge let it through.
        auto* tile = new PaintedTile(
            QSize(88, 110),
            [lit](QPainter& p, const QRect&) {
                if (!lit) return;
                p.setPen(QPen(QColor::fromRgba(kAccent), 2));
                p.setBrush(Qt::NoBrush);
                // With its 2-pixel pen the ring fills the outer 2 pixels of an 88-pixel square.
                // The picture covers 3 to 85 inside it, so it does not hide the ring, although
                // children are painted over their parent.
                p.drawRoundedRect(QRectF(1, 1, 86, 86), 6, 6);
            },
            [ctl = &c, i] { ctl->updateStyle(i); }, inner);
        tile->setObjectName(QStringLiteral("styleTile%1").arg(i));
        auto* picture = new NetworkImageView(s.icon.value_or(QString()), QString(),
                                             QSize(82, 82), tile);
        picture->setGeometry(3, 3, 82, 82);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* name = textLabel(s.styleName.value_or(QString()), 12, lit ? QStringLiteral("#1ECAD3") : kDark, tile);
        name->setGeometry(0, 88, 88, 20);
        name->setAlignment(Qt::AlignCenter);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A style without a recommended value counts as not recommended and gets no badge.
        if (s.recommended.value_or(false)) {
            auto* badge = new QLabel(tile);
            badge->setObjectName(QStringLiteral("recommendBadge"));
            badge->setPixmap(QPixmap(QStringLiteral(":/assets/images/ai/popular2.png")));
            badge->setScaledContents(true);
            badge->setGeometry(88 - 20, 0, 20, 20);
            badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        // Fills rows of four from the left: index 5 goes to row 1, column 1.
        grid->addWidget(tile, i / 4, i % 4, Qt::AlignLeft | Qt::AlignTop);
    }
    v->addLayout(grid);

    v->addWidget(buildNumber(int(SliderType::size), QStringLiteral("IMAGE_COUNTS"), inner));

    auto* advanced = new QPushButton(inner);
    advanced->setObjectName(QStringLiteral("advancedToggle"));
    advanced->setFlat(true);
    advanced->setCursor(Qt::PointingHandCursor);
    advanced->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;text-align:left;}"));
    auto* advRow = new QHBoxLayout(advanced);
    advRow->setContentsMargins(0, 0, 0, 0);
    auto* advText = textLabel(loc("ADVANCED_SETTING"), 14, kDark, advanced, 600);
    // The labels lie on top of the button and let the mouse through, so a press on the text or the
    // arrow still reaches the button.
    advText->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* chevron = new QLabel(IconFont::glyph(c.showAdvanced ? IconFont::dropArrowOpen : IconFont::dropArrowClosed), advanced);
    chevron->setFont(IconFont::font(14));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    advRow->addWidget(advText);
    advRow->addWidget(chevron);
    advRow->addStretch();
    advanced->setFixedHeight(24);
    connect(advanced, &QPushButton::clicked, _controller, [ctl = &c] { ctl->changeColorValueShow(); });
    v->addWidget(advanced);

    // Closing the section destroys these widgets but loses no input, as the negative prompt and
    // both numbers are read from the controller when it is opened again.
    if (c.showAdvanced) {
        auto* adv = new QWidget(inner);
        adv->setObjectName(QStringLiteral("advancedBox"));
        adv->setFixedHeight(264);
        auto* av = new QVBoxLayout(adv);
        av->setContentsMargins(0, 0, 0, 0);
        av->setSpacing(8);
        av->addWidget(textLabel(loc("NEGATIVE_PROMPT"), 12, kDark, adv, 600));
        av->addWidget(promptField(&c.negativePromptController, "ENTER_THE_PROMPTS_YOU_WANT_TO_AVOID", 362,
                                  QStringLiteral("negativePromptField"), adv));
        av->addWidget(buildNumber(int(SliderType::step), QStringLiteral("GENERATION_STEPS"), adv));
        av->addWidget(buildNumber(int(SliderType::effect), QStringLiteral("PROMPT_STRENGTH"), adv));
        v->addWidget(adv);
    }
    v->addStretch();
    form->setWidget(inner);
    _form = form;
    _formScroll = form;
    _formHost->addWidget(form);
    form->verticalScrollBar()->setValue(scroll);
    // Refreshes can arrive while the input is blocked, so the blocker is put back on top after the
    // form has been swapped.
    if (c.blocked) _blocker->raise();
}

// "Ai_image_view": the result panel.
void AiDrawingView::rebuildImagePanel() {
    AiDrawingController& c = *_controller;
    if (_imagePanel) {
        _imagePanel->hide();
        _imagePanel->setParent(nullptr);
        _imagePanel->deleteLater();
    }
    auto* panel = new QWidget();
    panel->setObjectName(QStringLiteral("aiImagePanel"));
    panel->setFixedWidth(478);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    // This flag picks between real results and built-in examples for the whole panel: the save
    // controls exist only with results, and the import button changes its look.
    const bool has = !c.results.isEmpty();

    auto* top = new QHBoxLayout();
    top->addStretch();
    if (has) {
        auto* all = new QPushButton(loc("SAVE_ALL_IMAGES"), panel);
        all->setObjectName(QStringLiteral("saveAllLink"));
        all->setFlat(true);
        all->setCursor(Qt::PointingHandCursor);
        all->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:#1ECAD3;font-size:13px;}"));
        connect(all, &QPushButton::clicked, _controller, [ctl = &c] { ctl->savaAllImage(); });
        top->addWidget(all);
    }
    auto* topBox = new QWidget(panel);
    // The fixed height keeps the strip in place even without the link, so the preview does not
    // jump when the first results arrive.
    topBox->setFixedHeight(24);
    topBox->setLayout(top);
    top->setContentsMargins(0, 0, 0, 0);
    v->addWidget(topBox);

    const int index = c.imageIndex;
    QWidget* preview = nullptr;
    if (has) {
        // The selected index may lie past a shorter list, such as index 3 with 2 results. The
        // preview then gets no address, and the list is not read out of range.
        const QString url = index < c.results.size() ? c.results[index].picPath.value_or(QString()) : QString();
        auto* net = new NetworkImageView(url, QString(), QSize(478, 478), panel);
        preview = net;
    } else {
        // An index without an example of its own falls back to the first example, and QList::value
        // also copes with an empty list.
        const QString asset = c.exampleImages.value(index, c.exampleImages.value(0));
        const QPixmap pm(QStringLiteral(":/") + asset);
        preview = new PaintedTile(QSize(478, 478), [pm](QPainter& p, const QRect& r) {
            QPainterPath clip;
            clip.addRoundedRect(QRectF(r), 8, 8);
            p.setClipPath(clip);
            p.drawPixmap(r, pm);
        }, {}, panel);
    }
    preview->setObjectName(QStringLiteral("previewImage"));
    preview->setFixedSize(478, 478);
    if (has) {
        auto* save = new QPushButton(IconFont::glyph(IconFont::toolSave), preview);
        save->setObjectName(QStringLiteral("previewSave"));
        save->setFont(IconFont::font(18));
        save->setCursor(Qt::PointingHandCursor);
        save->setStyleSheet(QStringLiteral("QPushButton{color:white;border:none;border-radius:18px;background:rgba(19,26,32,120);}"));
        // A 36-pixel button at 430 leaves 12 pixels to the right and bottom edges, and its radius
        // of 18 makes it a circle.
        save->setGeometry(478 - 48, 478 - 48, 36, 36);
        // The index is read from the controller when the button is clicked, so the image saved is
        // the one selected at that moment.
        connect(save, &QPushButton::clicked, _controller, [ctl = &c] { ctl->downloadImageSingle(ctl->imageIndex); });
    }
    v->addWidget(preview);

    auto* thumbs = new QHBoxLayout();
    thumbs->setSpacing(10);
    // Four 112-pixel slots and three 10-pixel gaps add up to the panel's 478 pixels. With 2
    // results, slots 0 and 1 show pictures and slots 2 and 3 are grey and cannot be tapped; with
    // none, all four offer the examples.
    for (int i = 0; i < 4; ++i) {
        const bool lit = i == index;
        QWidget* thumb = nullptr;
        if (has && i >= c.results.size()) {
            thumb = new PaintedTile(QSize(112, 112), [](QPainter& p, const QRect& r) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0xF2, 0xF3, 0xF5));
                p.drawRoundedRect(QRectF(r), 6, 6);
            }, {}, panel);
            thumb->setObjectName(QStringLiteral("thumbEmpty%1").arg(i));
        } else {
            auto* holder = new PaintedTile(QSize(112, 112), [lit](QPainter& p, const QRect& r) {
                if (!lit) return;
                p.setPen(QPen(QColor::fromRgba(kAccent), 2));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 6, 6);
            }, [ctl = &c, i] { ctl->changeImageIndex(i); }, panel);
            QWidget* pic = nullptr;
            if (has) {
                pic = new NetworkImageView(c.results[i].picPath.value_or(QString()),
                                           QString(), QSize(104, 104), holder);
            } else {
                const QPixmap pm(QStringLiteral(":/") + c.exampleImages.value(i));
                pic = new PaintedTile(QSize(104, 104), [pm](QPainter& p, const QRect& r) { p.drawPixmap(r, pm); }, {}, holder);
            }
            // The picture is inset by 4 pixels because a child covers its parent, and the
            // selection ring takes the outer 2 pixels of the holder. It also ignores the mouse, so
            // the holder gets the tap.
            pic->setGeometry(4, 4, 104, 104);
            pic->setAttribute(Qt::WA_TransparentForMouseEvents);
            pic->lower();
            thumb = holder;
            thumb->setObjectName(QStringLiteral("thumb%1").arg(i));
        }
        thumbs->addWidget(thumb);
    }
    thumbs->addStretch();
    v->addLayout(thumbs);

    auto* bottom = new QHBoxLayout();
    bottom->addStretch();
    auto* import = new QPushButton(loc("IMPORT_DRAWING_BOARD"), panel);
    import->setObjectName(QStringLiteral("importButton"));
    import->setFixedSize(140, 36);
    import->setCursor(has ? Qt::PointingHandCursor : Qt::ArrowCursor);
    import->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:18px;color:white;font-size:13px;background:%1;}")
                              .arg(has ? QStringLiteral("#1ECAD3") : QStringLiteral("#BAF6F1")));
    // The button stays enabled without results and is merely pale, so the handler checks the list
    // itself and ignores such a click.
    connect(import, &QPushButton::clicked, _controller, [ctl = &c] {
        if (!ctl->results.isEmpty()) ctl->importOriginal();
    });
    bottom->addWidget(import);
    v->addLayout(bottom);
    v->addStretch();
    _imagePanel = panel;
    _imageHost->addWidget(panel);
    if (c.blocked) _blocker->raise();
}
