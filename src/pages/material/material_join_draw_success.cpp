/*
 * Lays out a picture, a message and a link in one row over a rounded box it paints itself. The
 * constructor builds the three labels once, and retranslate is the one place that gives the
 * message and the link their texts. A plain QLabel does not report clicks, so the link's mouse
 * events come through an event filter on this widget.
 */
#include "pages/material/material_join_draw_success.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "localization/follow_language.h"
#include "localization/string_ext.h"
#include "theme/theme_data.h"
#include "widgets/button/pressable.h"

MaterialJoinDrawSuccess::MaterialJoinDrawSuccess(std::function<void()> onGoDesign, QWidget* parent)
    : QWidget(parent), _onGoDesign(std::move(onGoDesign)) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(0);

    _icon = new QLabel(this);
    _icon->setObjectName(QStringLiteral("joinSuccessIcon"));
    _icon->setFixedSize(kIconSize, kIconSize);
    _icon->setPixmap(QPixmap(QStringLiteral(":/assets/images/material/ic_success.png"))
                         .scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    row->addWidget(_icon);
    row->addSpacing(8);

    const QFont font = ButtonPaint::textFont(14);
    _text = new QLabel(this);
    _text->setObjectName(QStringLiteral("joinSuccessText"));
    _text->setFont(font);
    _text->setStyleSheet(QStringLiteral("color:#FFFFFF;"));
    row->addWidget(_text);
    row->addSpacing(kLinkGap);

    _link = new QLabel(this);
    _link->setObjectName(QStringLiteral("joinSuccessLink"));
    _link->setFont(font);
    _link->setStyleSheet(QStringLiteral("color:%1;").arg(QColor::fromRgba(kLinkColor).name()));
    _link->setCursor(Qt::PointingHandCursor);
    _link->installEventFilter(this);
    row->addWidget(_link);
    // The hosts keep one notice for every add: its texts follow the language in place.
    followLanguage(this, [this] { retranslate(); });
}

// The message label is as wide as its text, held between 120 and 300: a text of 90 pixels gets a
// label of 120, one of 340 is cut with an ellipsis at 300.
void MaterialJoinDrawSuccess::retranslate() {
    const QFontMetrics metrics(_text->font());
    const QString text = StringExt::localString(QStringLiteral("ADDED_TO_CANVAS"));
    const int textWidth = std::clamp(metrics.horizontalAdvance(text), kMinTextWidth, kMaxTextWidth);
    _text->setText(metrics.elidedText(text, Qt::ElideRight, textWidth));
    _text->setFixedWidth(textWidth);
    _link->setText(StringExt::localString(QStringLiteral("GO_DESIGN")));
    if (!isVisible()) return;
    // Shown now: the new width around the same centre.
    const int centre = geometry().center().x();
    // The resize must come before the move, which halves the new width: around centre 500, a box
    // now 360 wide starts at 320.
    adjustSize();
    move(centre - width() / 2, y());
}

void MaterialJoinDrawSuccess::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ThemeDataExtension::primaryTextColor40());
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}

bool MaterialJoinDrawSuccess::eventFilter(QObject* watched, QEvent* e) {
    if (watched == _link && e->type() == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(e);
        // A release outside the link does nothing, so a press can be cancelled by dragging away;
        // an empty callback is skipped.
        if (m->button() == Qt::LeftButton && _link->rect().contains(m->position().toPoint()) && _onGoDesign) _onGoDesign();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}
