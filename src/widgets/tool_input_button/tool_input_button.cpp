/*
 * Lays out a property input from one Params value and turns what the user does in it into the
 * owner's callbacks. The constructor calls buildRow, which picks the layout by property and puts
 * it together from field, arrows, lockButton and box. Each field is bound to its controller and
 * entered in _fields and _controllers, which onPress and eventFilter consult later. Submitting,
 * abandoning and leaving start at the fields, presses outside at PointerRoute. No value is
 * computed here: an arrow passes on just its direction and its controller.
 */
#include "widgets/tool_input_button/tool_input_button.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>

#include "core/application/application.h"
#include "core/painting_board/painting_board.h"
#include "widgets/tool_input_button/check_view_model_widget.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/button/pressable.h"
#include "widgets/text_field/line_edit_binding.h"

namespace {

constexpr int kBoxHeight = 20;
constexpr int kFieldWidth = 46;
constexpr int kFieldTextPixels = 12;
// The smallest text a long value shrinks to; a longer one scrolls as any line edit does.
constexpr int kFieldMinTextPixels = 6;

// The alpha is dropped: 0xFFC9CDD4 becomes #c9cdd4.
QString css(QRgb c) { return QColor::fromRgba(c).name(QColor::HexRgb); }

// The field's text at the largest size up to the normal one that shows all of it: a line edit
// scrolls a text wider than its box, and a scrolled number reads as another number.
void fitFieldText(QLineEdit* edit) {
    // A line edit keeps 2 px at each side and a pixel for the cursor.
    const int box = edit->contentsRect().width() - 2 * 2 - 1;
    const QString text = edit->text();
    QFont font = edit->font();
    int pixels = kFieldTextPixels;
    // A field 46 wide without margins has 46 - 4 - 1 = 41 px for its text. Sizes 12 down to 7 are
    // measured against that; 6 is taken unmeasured when none of them fits.
    for (; pixels > kFieldMinTextPixels; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(text) <= box) break;
    }
    if (edit->font().pixelSize() == pixels) return;
    font.setPixelSize(pixels);
    edit->setFont(font);
}

// A 1-unit rounded border around a row.
class InputBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromRgba(ToolInputButton::kDisabledColor), 1));
        p.setBrush(Qt::NoBrush);
        // The half-unit inset keeps the whole 1-unit line inside the widget: centred on 0.5, it
        // covers 0 to 1.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
};

// A small press button showing a 6 x 6 image, tinted grey when the control is disabled.
class ArrowButton : public QAbstractButton {
public:
    ArrowButton(const QString& path, bool active, QWidget* parent = nullptr) : QAbstractButton(parent), _active(active) {
        QImage img(path);
        // Twice the 6 units paintEvent draws, which gives a screen of scale 2 one image pixel for
        // each of its own. An image that fails to load stays null: nothing is drawn, yet an active
        // button still takes clicks.
        if (!img.isNull()) img = img.scaledToWidth(12, Qt::SmoothTransformation);
        if (!active && !img.isNull()) {
            img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter tint(&img);
            // SourceIn replaces the colour and keeps the alpha already in the image, so only the
            // arrow's shape turns grey. That needs a format with an alpha channel, hence the
            // conversion before it.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(img.rect(), QColor::fromRgba(ToolInputButton::kDisabledColor));
        }
        _image = img;
        setMinimumSize(9, 9);
        setFixedSize(9, 9);
        // A click on an arrow thus leaves the focus in the field, and the owner gets no onLeft
        // from it.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Centred: in the 9 x 9 button the image starts at 4.5 - 3 = 1.5 on both axes.
        const QRectF target(width() / 2.0 - 3, height() / 2.0 - 3, 6, 6);
        p.drawImage(target, _image);
    }
    void mousePressEvent(QMouseEvent* e) override {
        // A disabled control's arrows stay inert.
        if (_active) QAbstractButton::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (_active) QAbstractButton::mouseReleaseEvent(e);
    }

private:
    QImage _image;
    bool _active;
};

// The ratio lock: the board's flag as a glyph of the icon font.
class LockButton : public QAbstractButton {
public:
    LockButton(char16_t glyph, QColor color, bool active, QWidget* parent = nullptr)
        : QAbstractButton(parent), _color(color), _active(active) {
        setText(IconFont::glyph(glyph));
        setMinimumSize(16, 16);
        setFixedSize(16, 16);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(IconFont::font(16));
        p.setPen(_color);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
    void mousePressEvent(QMouseEvent* e) override {
        // The base class makes the click out of a press and a release, so holding back both keeps
        // an inactive lock from emitting clicked.
        if (_active) QAbstractButton::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (_active) QAbstractButton::mouseReleaseEvent(e);
    }

private:
    QColor _color;
    bool _active;
};

}  // namespace

ToolInputButton::ToolInputButton(Params params, QWidget* parent) : QWidget(parent), _p(std::move(params)) {
    setObjectName(QStringLiteral("ToolInputButton"));
    setFixedHeight(qRound(_p.height));
    auto* column = new QVBoxLayout(this);
    const int pad = qRound(_p.padding);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(0);
    column->addWidget(buildRow(), 0, Qt::AlignHCenter | Qt::AlignTop);
    // The stretch pushes the title to the bottom edge; the offset layout consists of the row
    // alone.
    if (_p.property != NVLayerProperty::offset) {
        column->addStretch(1);
        auto* title = new QLabel(_p.title);
        title->setObjectName(QStringLiteral("title"));
        title->setFont(ButtonPaint::textFont(12));
        const QColor c = _p.enabled ? ThemeDataExtension::primaryTextColor40() : QColor::fromRgba(kDisabledColor);
        title->setStyleSheet(QStringLiteral("color:%1;").arg(c.name()));
        column->addWidget(title, 0, Qt::AlignHCenter | Qt::AlignBottom);
    }
    // Presses on other widgets do not arrive in this one's own handlers, so they are taken from
    // the route. With `this` as receiver the connection ends with the widget.
    connect(&PointerRoute::instance(), &PointerRoute::pressed, this, &ToolInputButton::onPress);
}

// Reports a press that falls outside the field in use. That is the first field in _fields that has
// the focus or has just lost it to a mouse press; when there is none, nothing is reported.
void ToolInputButton::onPress(const PointerPress& press) {
    if (!_p.onTapOutside) return;
    for (QLineEdit* f : _fields) {
        // A press delivered straight to a widget moves the focus before the route sees it.
        if (!f->hasFocus() && f != _focusLostByPress) continue;
        // rect() is in the field's own coordinates, so the global position is mapped into them
        // first.
        if (!f->rect().contains(f->mapFromGlobal(press.globalPosition).toPoint())) _p.onTapOutside(press);
        return;
    }
}

// Sees the events of the fields, on which field() installs it. The base class answers false, so a
// watched event still reaches the field after the callbacks have run.
bool ToolInputButton::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Escape drops what was typed and leaves the field, which then has nothing to commit; the
        // key goes on to what else takes it (a popover closes).
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            // The order matters: clearFocus sends a FocusOut through this same filter before it
            // returns, so the owner gets onAbandoned first and onLeft second, both with the same
            // controller.
            if (_p.onAbandoned) _p.onAbandoned(_controllers.value(watched));
            edit->clearFocus();
        }
    } else if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::MouseFocusReason) {
            _focusLostByPress = qobject_cast<QLineEdit*>(watched);
            // Only the press that moved the focus counts; it is handled before the event loop turns.
            QTimer::singleShot(0, this, [this] { _focusLostByPress = nullptr; });
        }
        // A menu over the field or another window leaves the typing where it was.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && _p.onLeft)
            _p.onLeft(_controllers.value(watched));
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* ToolInputButton::buildRow() {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("fieldRow"));
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    const NVLayerProperty prop = _p.property;
    // Either member of a pair builds the same row: width or height gives both sizes with the lock,
    // x or y gives both positions without it. These four need two controllers, the other field
    // layouts only the first.
    const bool pair = prop == NVLayerProperty::width || prop == NVLayerProperty::height || prop == NVLayerProperty::x ||
                      prop == NVLayerProperty::y;
    if (prop == NVLayerProperty::viewMode) {
        // The callback is copied into the lambda, which therefore does not reach back into this
        // object. Without a viewMode the default entity is used, which shows fill.
        lay->addWidget(new CheckViewModelWidget(
            [cb = _p.onViewModeChanged](const ToolInputButtonEntity& e) {
                if (cb) cb(e);
            },
            _p.value, _p.enabled, _p.viewMode.value_or(ToolInputButtonEntity{}), row));
        return row;
    }
    // A missing controller leaves the row empty; the title still shows.
    if (!_p.first || (pair && !_p.second)) {
        row->setFixedHeight(kBoxHeight);
        return row;
    }
    // The parts are created without a parent; the layout makes them children of `content`, so they
    // are deleted along with the row.
    auto boxOf = [this](std::initializer_list<QWidget*> parts, int spacing, int left, int right) {
        auto* content = new QWidget;
        auto* h = new QHBoxLayout(content);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(spacing);
        for (QWidget* w : parts) h->addWidget(w, 0, Qt::AlignVCenter);
        return box(content, left, right);
    };
    switch (prop) {
    case NVLayerProperty::width:
    case NVLayerProperty::height:
        lay->addWidget(pairBox(_p.firstLabel, _p.first));
        lay->addSpacing(4);
        lay->addWidget(lockButton(), 0, Qt::AlignVCenter);
        lay->addSpacing(4);
        lay->addWidget(pairBox(_p.secondLabel, _p.second));
        break;
    case NVLayerProperty::x:
    case NVLayerProperty::y:
        lay->addWidget(pairBox(_p.firstLabel, _p.first));
        lay->addSpacing(10);
        lay->addWidget(pairBox(_p.secondLabel, _p.second));
        break;
    // onStep receives a null controller from these arrows, so the owner's handler has to allow for
    // one.
    case NVLayerProperty::angle: lay->addWidget(boxOf({field(_p.first), arrows(nullptr)}, 2, 10, 10)); break;
    case NVLayerProperty::fontSize: lay->addWidget(boxOf({field(_p.first), arrows(_p.first)}, 10, 10, 10)); break;
    case NVLayerProperty::fontSpace:
    case NVLayerProperty::fontLineSpace:
        lay->addWidget(image(prop == NVLayerProperty::fontSpace
                                 ? QStringLiteral(":/assets/images/canvas/ic_font_spacing.png")
                                 : QStringLiteral(":/assets/images/canvas/ic_font_line_spacing.png")),
                       0, Qt::AlignVCenter);
        lay->addSpacing(10);
        lay->addWidget(boxOf({field(_p.first), arrows(_p.first)}, 0, 10, 10));
        break;
    case NVLayerProperty::offset: {
        auto* gap = new QWidget;
        gap->setFixedWidth(10);
        // The left room is the gap's 10 with a box padding of 0, the same sum as the padding of 10
        // in the spacing layouts.
        lay->addWidget(boxOf({gap, field(_p.first), arrows(_p.first)}, 0, 0, 10));
        break;
    }
    // A property without a case of its own ends up with an empty row and no fields.
    default: break;
    }
    return row;
}

QWidget* ToolInputButton::box(QWidget* content, int left, int right) {
    auto* b = new InputBox;
    b->setObjectName(QStringLiteral("inputBox"));
    b->setFixedHeight(kBoxHeight);
    auto* h = new QHBoxLayout(b);
    h->setContentsMargins(left, 0, right, 0);
    h->setSpacing(0);
    h->addWidget(content, 0, Qt::AlignCenter);
    return b;
}

// Makes one labelled half of a pair. With a label 10 wide the box comes to 10 + 10 + 2 + 46 + 9 +
// 10 = 87: padding, label, gap, field, arrows, padding.
QWidget* ToolInputButton::pairBox(const QString& label, TextEditingController* ctl) {
    auto* sub = new QLabel(label);
    sub->setObjectName(QStringLiteral("subLabel"));
    sub->setFont(ButtonPaint::textFont(12));
    sub->setAlignment(Qt::AlignCenter);
    sub->setStyleSheet(QStringLiteral("color:%1;").arg(css(_p.enabled ? kSubLabelColor : kDisabledColor)));
    auto* content = new QWidget;
    auto* h = new QHBoxLayout(content);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    h->addWidget(sub, 0, Qt::AlignVCenter);
    h->addSpacing(2);
    h->addWidget(field(ctl), 0, Qt::AlignVCenter);
    h->addWidget(arrows(ctl), 0, Qt::AlignVCenter);
    return box(content, 10, 10);
}

QLineEdit* ToolInputButton::field(TextEditingController* ctl) {
    auto* edit = new QLineEdit;
    // The name follows from the controller and not from the order of calls, so first and second
    // have to be different controllers for the two names to differ. The null test keeps a row
    // without a second controller at firstField.
    edit->setObjectName(ctl == _p.second && _p.second ? QStringLiteral("secondField") : QStringLiteral("firstField"));
    edit->setFixedSize(kFieldWidth, kBoxHeight);
    edit->setAlignment(Qt::AlignCenter);
    edit->setFrame(false);
    edit->setFont(ButtonPaint::textFont(kFieldTextPixels));
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    edit->setReadOnly(!_p.enabled);
    edit->setStyleSheet(QStringLiteral("QLineEdit{border:none;background:transparent;padding:0;color:%1;}")
                            .arg(css(_p.enabled ? kFieldTextColor : kDisabledColor)));
    // The line edit is the binding's parent and deletes it. The binding writes the controller's
    // text into the field at once, and the first fit below needs that text; the fixed size set
    // above gives it the width to measure against.
    new LineEditBinding(edit, ctl, _p.formatters);
    fitFieldText(edit);
    // textChanged is also emitted for setText, unlike textEdited, so values coming from the
    // controller are fitted as well as typed ones.
    connect(edit, &QLineEdit::textChanged, edit, [edit] { fitFieldText(edit); });
    edit->installEventFilter(this);
    _controllers.insert(edit, ctl);
    connect(edit, &QLineEdit::returnPressed, this, [this, ctl, edit] {
        const QPointer<QLineEdit> field(edit);  // the commit may rebuild the row
        // This call may take the row away, so nothing but the guarded `field` is used after it. If
        // the field is still there and focused, clearing its focus runs through eventFilter, and
        // the owner gets onLeft after onSubmitted.
        if (_p.enabled && _p.onSubmitted) _p.onSubmitted(ctl);
        // Enter leaves the field, as Escape does: the keys that follow (Ctrl+Z) are the window's.
        if (field) field->clearFocus();
    });
    _fields << edit;
    return edit;
}

QWidget* ToolInputButton::arrows(TextEditingController* ctl) {
    auto* col = new QWidget;
    col->setObjectName(QStringLiteral("arrows"));
    auto* v = new QVBoxLayout(col);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    // Listed from top to bottom. Two buttons of 9 stack to 18, which fits the box height of 20.
    const struct {
        ModifyType type;
        const char* path;
        const char* name;
    } buttons[] = {{ModifyType::up, ":/assets/images/canvas/ic_arrow_up.png", "arrowUp"},
                   {ModifyType::down, ":/assets/images/canvas/ic_arrow.png", "arrowDown"}};
    for (const auto& b : buttons) {
        auto* button = new ArrowButton(QString::fromLatin1(b.path), _p.enabled, col);
        button->setObjectName(QString::fromLatin1(b.name));
        // Copied by value, because `b` refers to a local array that is gone by the time a click
        // comes.
        const ModifyType type = b.type;
        connect(button, &QAbstractButton::clicked, this, [this, type, ctl] {
            if (_p.enabled && _p.onStep) _p.onStep(type, ctl);
        });
        v->addWidget(button);
    }
    return col;
}

// Reads the board's flag once, while the row is built; with no application or no board the open
// lock is shown. A click only calls onLock, so the glyph shows a changed flag after the owner has
// rebuilt the control.
QWidget* ToolInputButton::lockButton() {
    Application* app = Application::instance();
    PaintingBoard* board = app ? app->paintingBoard() : nullptr;
    const char16_t glyph = board && board->ratioLocked ? IconFont::lockOn : IconFont::lockOff;
    const QColor c = _p.enabled ? ThemeDataExtension::primaryTextColor40() : QColor::fromRgba(kDisabledColor);
    auto* lock = new LockButton(glyph, c, _p.enabled);
    lock->setObjectName(QStringLiteral("lock"));
    connect(lock, &QAbstractButton::clicked, this, [this] {
        if (_p.enabled && _p.onLock) _p.onLock();
    });
    return lock;
}

QWidget* ToolInputButton::image(const QString& path) {
    auto* l = new QLabel;
    l->setObjectName(QStringLiteral("image"));
    // The aspect ratio is kept, so a 32 x 16 image becomes 16 x 8 while the label still takes 16 x
    // 16 in the row.
    l->setPixmap(QPixmap::fromImage(QImage(path).scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    l->setFixedSize(16, 16);
    return l;
}
