/*
 * Builds the contents of the user menu popup. The outer item is a fixed-width shell, and its state
 * widget fills a column with the header and the rows from the controller. A refresh under
 * kUserNameInfoView throws that content away and builds it anew, so pointers to the header, labels
 * or rows do not outlive a rebuild. A row click closes the popup and then hands the chosen entry
 * to the controller, while the edit glyph opens the profile dialog and leaves the popup open.
 */
#include "pages/user/user_popup_menu_item.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "pages/user/user_info_edit/user_info_edit_view.h"
#include "theme/icon_font.h"
#include "theme/theme_data.h"
#include "widgets/avatar/user_avatar.h"
#include "widgets/button/plain_glyph_button.h"
#include "widgets/popover/popover.h"

namespace {

// Sizes are whole pixels, not points, so fractions are rounded: 10.4 becomes 10.
QFont userMenuFont(double px, int weight = QFont::Normal) {
    QFont f;
    f.setPixelSize(qRound(px));
    f.setWeight(QFont::Weight(weight));
    return f;
}

// A one-line label cut with an ellipsis at `width`.
QLabel* elidedLabel(const QString& text, const QFont& font, const QColor& color, int width, QWidget* parent,
                    const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(font);
    l->setFixedWidth(width);
    // The cut is made once, which is enough because the width is fixed; the tooltip keeps the full
    // text.
    l->setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
    l->setToolTip(text);
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(color.name()));
    return l;
}

}  // namespace

// ---- UserMenuRowButton

UserMenuRowButton::UserMenuRowButton(const UserInfoMenuItem& item, QWidget* parent)
    : QAbstractButton(parent), _item(item) {
    setObjectName(QStringLiteral("userMenuRow%1").arg(item.id));
    setText(item.title);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// paintEvent() takes its pen colour from here, so the text follows the hover state.
QColor UserMenuRowButton::textColor() const {
    return _hovered ? ThemeDataExtension::primaryTextColor() : ThemeDataExtension::primaryTextColor40();
}

void UserMenuRowButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // For a row of 240 x 39 the highlight is 220 x 35, and the text box, inset by 10 more on each
    // side, is 200 wide. Longer titles are elided to that.
    const QRectF box = QRectF(rect()).adjusted(10, 2, -10, -2);
    if (_hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(ThemeDataExtension::primaryFillColor20());
        p.drawRoundedRect(box, 4, 4);
    }
    const QFont f = userMenuFont(14);
    p.setFont(f);
    p.setPen(textColor());
    const QRectF textBox = box.adjusted(10, 0, -10, 0);
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(f).elidedText(text(), Qt::ElideRight, int(textBox.width())));
}

// The row paints itself, so a changed hover flag shows only after update() asks for a repaint.
void UserMenuRowButton::enterEvent(QEnterEvent* e) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(e);
}

void UserMenuRowButton::leaveEvent(QEvent* e) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(e);
}

// ---- UserPopupHeader

UserPopupHeader::UserPopupHeader(bool placeholder, QWidget* parent) : QWidget(parent), _placeholder(placeholder) {
    setObjectName(QStringLiteral("userPopupHeader"));
    setFixedSize(kWidth, kHeight);
}

// The two pictures are fitted differently. The placeholder keeps its proportions: one of 480 x 200
// would be drawn 240 x 100, and the header's 88-px height cuts off the last 12. The header picture
// is stretched to the whole rectangle. A picture that fails to load is skipped, leaving the header
// without it.
void UserPopupHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (_placeholder) {
        // Scaled to the width, from the top.
        const QImage img(QString::fromLatin1(kWaitPicture));
        if (!img.isNull()) {
            const double h = img.height() * double(width()) / img.width();
            p.drawImage(QRectF(0, 0, width(), h), img);
        }
        return;
    }
    const QImage img(QString::fromLatin1(kBackgroundPicture));
    if (!img.isNull()) p.drawImage(QRectF(rect()), img);
}

// ---- UserPopupMenuItemState

UserPopupMenuItemState::UserPopupMenuItemState(UserInfoController* controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
    setObjectName(QStringLiteral("userPopupMenuItemState"));
    setFixedWidth(UserPopupMenuItem::kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // With no controller nothing is registered and rebuild() leaves the column empty.
    if (_controller) _controller->registerRefresh(UserInfoController::kUserNameInfoView, this, [this] { rebuild(); });
    rebuild();
}

// Empties the column and resets the pointers, so the accessors cannot return a widget that is
// about to be deleted. The avatar, labels and edit glyph are children of the header and go with
// it.
void UserPopupMenuItemState::clear() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    while (QLayoutItem* it = column->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            // deleteLater() waits for the event loop, so a widget whose own signal led here can
            // finish its handler; hiding it first keeps the old content from showing beside the
            // new.
            w->hide();
            w->deleteLater();
        }
        // takeAt() gives up the layout item but does not delete it, and for a spacer there is no
        // widget at all.
        delete it;
    }
    _header = nullptr;
    _avatar = nullptr;
    _name = nullptr;
    _email = nullptr;
    _edit = nullptr;
    _rows.clear();
}

// An empty full name selects the placeholder header, and then avatar, name, e-mail and edit glyph
// stay null. The menu rows are built in both cases.
void UserPopupMenuItemState::rebuild() {
    clear();
    if (!_controller) return;
    UserInfoController* c = _controller;
    auto* column = static_cast<QVBoxLayout*>(layout());

    _header = new UserPopupHeader(c->fullName.isEmpty(), this);
    if (!c->fullName.isEmpty()) {
        auto* row = new QHBoxLayout(_header);
        row->setContentsMargins(20, 20, 20, 20);
        row->setSpacing(10);
        _avatar = userAvatar(c->avatarUrl, {}, 48, _header);
        _avatar->setObjectName(QStringLiteral("userPopupAvatar"));
        row->addWidget(_avatar, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        texts->setContentsMargins(0, 0, 0, 0);
        _name = elidedLabel(c->fullName, userMenuFont(20, QFont::Medium), ThemeDataExtension::primaryTextColor(),
                            kTextWidth, _header, "userPopupName");
        texts->addWidget(_name);
        // The header leaves 240 - 40 margins - 48 avatar - 10 spacing = 142 px for the texts. The
        // e-mail line needs 110 + 15 + 16 = 141, so a wider label or glyph would no longer fit.
        auto* emailRow = new QHBoxLayout();
        emailRow->setContentsMargins(0, 0, 0, 0);
        emailRow->setSpacing(15);
        _email = elidedLabel(c->email, userMenuFont(10), ThemeDataExtension::primaryTextColor30(), kTextWidth, _header,
                             "userPopupEmail");
        emailRow->addWidget(_email);
        auto* edit = new PlainGlyphButton(IconFont::edit, 16, ThemeDataExtension::primaryTextColor40(), QSize(16, 16),
                                          _header);
        edit->setObjectName(QStringLiteral("userPopupEdit"));
        edit->setCursor(Qt::PointingHandCursor);
        connect(edit, &QAbstractButton::clicked, this, [this] { openProfile(); });
        _edit = edit;
        emailRow->addWidget(edit);
        emailRow->addStretch();
        texts->addLayout(emailRow);
        row->addLayout(texts, 1);
    }
    column->addWidget(_header);
    column->addSpacing(20);
    for (const UserInfoMenuItem& item : c->dataList()) {
        auto* rowButton = new UserMenuRowButton(item, this);
        connect(rowButton, &QAbstractButton::clicked, this, [this, rowButton] {
            // The entry is copied and the controller held in a local because closing the popup may
            // destroy the row and this widget; after closePopover() only these locals are used.
            const UserInfoMenuItem chosen = rowButton->item();
            QPointer<UserInfoController> controller = _controller;
            // The popup closes first; the action comes after.
            closePopover(this);
            if (controller) controller->onAction(chosen);
        });
        _rows.append(rowButton);
        column->addWidget(rowButton);
    }
    // Takes up spare height, so the rows keep their place under the header.
    column->addStretch();
}

// The dialog is created without a parent and passed to the controller's opener together with the
// edit glyph. Without a controller no dialog is created.
void UserPopupMenuItemState::openProfile() {
    // Over the popup, which stays open underneath.
    if (_controller) _controller->dialogOpener(new UserInfoEditView(), _edit);
}

// ---- UserPopupMenuItem

UserPopupMenuItem::UserPopupMenuItem(QWidget* context, UserInfoController* controller, QWidget* parent)
    : QWidget(parent), _context(context) {
    setObjectName(QStringLiteral("userPopupMenuItem"));
    setFixedWidth(kWidth);
    setAutoFillBackground(false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The state widget gets the controller and does the building; this shell keeps only a weak
    // pointer to the button it belongs to, which may be destroyed first.
    _state = new UserPopupMenuItemState(controller, this);
    column->addWidget(_state);
    column->addStretch();
}
