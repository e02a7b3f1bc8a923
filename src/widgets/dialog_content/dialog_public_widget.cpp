/*
 * Lays out a confirmation dialog over a tinted background and runs its two answers. The
 * constructor stacks title, text, agreement row and buttons in a white box, and placeBox()
 * recomputes the box's height from the wrapped text on each resize. A tick in the agreement row
 * travels only to the caller's callback; the flag that gates the confirm button changes when the
 * owner calls setAgreed(). Both answers take a copy of their callback, pop the route and then run
 * the copy, in that order.
 */
#include "widgets/dialog_content/dialog_public_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "localization/string_ext.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/easy_loading/easy_loading.h"
#include "widgets/modal_route/modal_route.h"

namespace {

// fromRgba keeps the alpha, here 0x33, which is 51 of 255 or 20 %. The QColor constructor used for
// the text colours ignores it and gives an opaque colour.
const QColor kTint = QColor::fromRgba(0x33131A20);
const QColor kDivider = QColor::fromRgba(0xE6E5E6EB);
const QColor kTitleColor(0xFF131A20);
const QColor kTextColor(0xFF5C636A);
const QColor kUncheckedColor(0xFFE5E6EB);
// Height of the title and of each button; placeBox() counts it twice.
constexpr int kRowHeight = 42;
constexpr int kTextPadding = 20;

QFont pixelFont(const QFont& base, int px) {
    QFont f = base;
    f.setPixelSize(px);
    return f;
}

// Sets the text roles of both labels and buttons, so the caller need not know which one the widget
// draws with.
void setTextColor(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

// A text across its cell that runs `onPress` when pressed.
class TextButton : public QLabel {
public:
    TextButton(const QString& text, QColor color, std::function<void()> onPress, QWidget* parent)
        : QLabel(text, parent), _onPress(std::move(onPress)) {
        setAlignment(Qt::AlignCenter);
        setFont(pixelFont(font(), 12));
        setTextColor(this, color);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kRowHeight);
    }
    void setColor(const QColor& c) { setTextColor(this, c); }

protected:
    // Accepting the press makes this label the receiver of the release; left ignored, the press
    // would pass to the parent and the release with it.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        // A release outside the label cancels the press. The callback comes last because it can
        // close the dialog this button belongs to.
        if (rect().contains(e->position().toPoint()) && _onPress) _onPress();
    }

private:
    std::function<void()> _onPress;
};

class Line : public QWidget {
public:
    Line(Qt::Orientation o, QWidget* parent) : QWidget(parent) {
        // One axis is fixed at a single pixel and the layout stretches the other.
        if (o == Qt::Horizontal) setFixedHeight(1);
        else setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kDivider); }
};

class WhiteBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    // Keeps a press on the box from passing to the tinted dialog behind it and on to its parents.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
};

}  // namespace

// ---- SubContentWidget

namespace {
// Shared by sizeHint() and paintEvent(), which must agree: the glyph covers x 26 to 39 and the
// text starts at 43.
constexpr int kAgreeLeft = 26, kAgreeGlyph = 14, kAgreeGap = 3;
}

SubContentWidget::SubContentWidget(std::function<void(bool)> agreementCallback, QWidget* parent)
    : QWidget(parent), _callback(std::move(agreementCallback)),
      _text(StringExt::localString(QStringLiteral("I_HAVE_READ_AND_AGREE"))) {
    setObjectName(QStringLiteral("SubContentWidget"));
    setCursor(Qt::PointingHandCursor);
    setFont(pixelFont(font(), 14));
    // The fixed vertical policy holds the row at its hinted height, the one placeBox() adds up.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The text is painted by hand, so assistive tools can learn it only from this name.
    setAccessibleName(_text);
}

QSize SubContentWidget::sizeHint() const {
    const QFontMetrics fm(font());
    // The height is the taller of the glyph and one line of text, so neither is cut.
    return {kAgreeLeft + kAgreeGlyph + kAgreeGap + fm.horizontalAdvance(_text), std::max(kAgreeGlyph, fm.height())};
}

void SubContentWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect glyphRect(kAgreeLeft, (height() - kAgreeGlyph) / 2, kAgreeGlyph, kAgreeGlyph);
    p.setFont(IconFont::font(kAgreeGlyph));
    p.setPen(_checked ? kLightThemeData().primaryColor : kUncheckedColor);
    p.drawText(glyphRect, Qt::AlignCenter, IconFont::glyph(_checked ? IconFont::checkedBox : IconFont::uncheckedBox));
    p.setFont(font());
    p.setPen(kTitleColor);
    // QRect::right() is the last pixel inside, 39 here, so 1 is added before the gap: 39 + 1 + 3 =
    // 43.
    const int x = glyphRect.right() + 1 + kAgreeGap;
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, _text);
}

void SubContentWidget::mousePressEvent(QMouseEvent* e) {
    e->accept();
    _checked = !_checked;
    // repaint() draws at once, where update() would wait for the event loop, so the new tick is on
    // screen before the callback runs, however long that takes.
    repaint();
    if (_callback) _callback(_checked);
}

// ---- DialogPublicWidget

DialogPublicWidget::DialogPublicWidget(const QString& title, const QString& contentText, const QString& cancelText,
                                       const QString& confirmText, std::function<void()> cancelCallback,
                                       std::function<void()> confirmCallback, DialogBottonType buttonType,
                                       std::function<void(bool)> agreementCallback, bool agreed, QSize sizeLimit,
                                       QWidget* parent)
    : QWidget(parent),
      _cancelCallback(std::move(cancelCallback)),
      _confirmCallback(std::move(confirmCallback)),
      _agreed(agreed),
      _sizeLimit(sizeLimit.boundedTo(QSize(kMaxWidth, kMaxHeight))) {
    setObjectName(QStringLiteral("DialogPublicWidget"));
    _box = new WhiteBox(this);
    _box->setObjectName(QStringLiteral("dialogPublicBox"));
    auto* col = new QVBoxLayout(_box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    _title = new QLabel(title, _box);
    _title->setObjectName(QStringLiteral("dialogPublicTitle"));
    _title->setAlignment(Qt::AlignCenter);
    _title->setFixedHeight(kRowHeight);
    _title->setFont(pixelFont(font(), 14));
    setTextColor(_title, kTitleColor);
    col->addWidget(_title);
    // This and the other spacings of the column are repeated as numbers in placeBox(), so a change
    // here needs the same change there.
    col->addSpacing(20);

    _text = new QLabel(contentText);
    _text->setObjectName(QStringLiteral("dialogPublicText"));
    _text->setWordWrap(true);
    _text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    _text->setFont(pixelFont(font(), 14));
    setTextColor(_text, kTextColor);
    // The padding lives in a layout so that height-for-width sees the width the text really has.
    _textPad = new QWidget;
    auto* pad = new QVBoxLayout(_textPad);
    // With 20 on each side, a box 380 wide wraps the text at 340.
    pad->setContentsMargins(kTextPadding, 0, kTextPadding, 0);
    pad->addWidget(_text);
    _textArea = new QScrollArea(_box);
    _textArea->setObjectName(QStringLiteral("dialogPublicTextArea"));
    _textArea->setFrameShape(QFrame::NoFrame);
    _textArea->setWidgetResizable(true);
    _textArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the padded widget and of the label inside it; both were
    // made without a parent.
    _textArea->setWidget(_textPad);
    // The area and its contents are see-through so that the white of the box shows behind the
    // text.
    _textArea->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;} QScrollArea>QWidget>QWidget{background:transparent;}"));
    // The only stretched row of the column: when the box is cut to its limit, the text area gives
    // up the height and scrolls.
    col->addWidget(_textArea, 1);
    col->addSpacing(12);

    _agreeRow = new SubContentWidget(std::move(agreementCallback), _box);
    col->addWidget(_agreeRow);
    col->addSpacing(26);
    col->addWidget(new Line(Qt::Horizontal, _box));

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    // A button the type leaves out is not created and its pointer stays null, so users of _cancel
    // and _confirm have to allow for that.
    if (buttonType != DialogBottonType::singleConfirmButton) {
        _cancel = new TextButton(cancelText, kTextColor, [this] { onCancel(); }, _box);
        _cancel->setObjectName(QStringLiteral("dialogPublicCancel"));
        buttons->addWidget(_cancel, 1);
    }
    if (buttonType == DialogBottonType::doubleButton) buttons->addWidget(new Line(Qt::Vertical, _box));
    if (buttonType != DialogBottonType::singleCancelButton) {
        // An unagreed confirm is only paler, not disabled, since its press has to reach
        // onConfirm() to bring up the toast.
        _confirm = new TextButton(confirmText, confirmColor(_agreed), [this] { onConfirm(); }, _box);
        _confirm->setObjectName(QStringLiteral("dialogPublicConfirm"));
        buttons->addWidget(_confirm, 1);
    }
    col->addLayout(buttons);
}

QColor DialogPublicWidget::confirmColor(bool agreed) { return agreed ? QColor(0xFF1ECAD3) : QColor(0xFF8FEDE9); }

void DialogPublicWidget::setAgreed(bool agreed) {
    _agreed = agreed;
    // _confirm is held as a plain QWidget because TextButton is local to this file; the cast holds
    // as the constructor stores nothing else in it. A null pointer stays null and skips the
    // recolouring.
    if (auto* b = static_cast<TextButton*>(_confirm)) b->setColor(confirmColor(agreed));
}

void DialogPublicWidget::onCancel() {
    // Popping the route can destroy this dialog, so the callback is copied to the stack first and
    // no member is touched after the pop.
    auto cb = _cancelCallback;
    ModalRoute::popOf(this);
    if (cb) cb();
}

void DialogPublicWidget::onConfirm() {
    // The dialog stays open and the confirm callback does not run, so the user can tick the row
    // and press again.
    if (!_agreed) {
        EasyLoading::showToast(StringExt::localString(QStringLiteral("CHECK_AGREE")));
        return;
    }
    // Copied before the pop for the same reason as in onCancel().
    auto cb = _confirmCallback;
    ModalRoute::popOf(this);
    if (cb) cb();
}

void DialogPublicWidget::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), kTint); }

// The box is placed by hand, not by a layout of the dialog, so each new size has to go through
// placeBox().
void DialogPublicWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeBox();
}

void DialogPublicWidget::placeBox() {
    // The width comes first because the wrapped text's height depends on it.
    const int w = std::min(_sizeLimit.width(), width());
    // The column's natural height, the text at its full length, limited by the size limit.
    // The text at its full length (its side padding included).
    const int textHeight = std::max(0, _textPad->heightForWidth(w));
    // The terms follow the column from top to bottom, the 1 being the line above the buttons. A
    // text 100 high and a row 20 high give 42 + 20 + 100 + 12 + 20 + 26 + 1 + 42 = 263.
    const int natural = kRowHeight + 20 + textHeight + 12 + _agreeRow->sizeHint().height() + 26 + 1 + kRowHeight;
    // With a limit of 340 and enough room, those 263 are used as they are. A text 300 high would
    // need 463, so the box stops at 340 and 177 remain for the scrolling text.
    const int h = std::min({natural, _sizeLimit.height(), height()});
    // When the whole text fits, a scroll bar must not take its width and wrap it anew.
    _textArea->setVerticalScrollBarPolicy(h >= natural ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // Centred in whole pixels: a 380 × 263 box in a 1000 × 700 dialog area sits at (310, 218).
    _box->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}
