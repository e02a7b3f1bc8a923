/*
 * Builds small ready-made widgets: a fixed gap, the centred hint with its link for a missing
 * connection, and the shadow of a card. Children are created with a parent, so Qt deletes them
 * together with it; a top widget made without a parent belongs to the caller.
 */
#include "foundation/utils/widget_util.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QWidget>

#include "localization/string_ext.h"
#include "theme/icon_font.h"

namespace {
// The round information mark before "Unable to connect?": a 1-pixel ring (0xFF86909C) around the
// icon font's help glyph at 10 pixels with 2 of padding. Painted rather than styled: a style
// sheet's corner radius larger than half the box leaves the box square.
class GuideIcon : public QWidget {
public:
    explicit GuideIcon(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("guideIcon"));
        setFixedSize(kSide, kSide);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor grey = QColor::fromRgba(0xFF86909C);
        p.setPen(QPen(grey, 1));
        p.setBrush(Qt::NoBrush);
        // A 1-pixel pen is centred on the outline, so moving the edge in by half a pixel keeps the
        // whole ring inside the widget.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        QFont font(QString::fromLatin1(IconFont::kFamily));
        font.setPixelSize(kGlyph);
        p.setFont(font);
        p.setPen(grey);
        p.drawText(rect(), Qt::AlignCenter, QString(QChar(char16_t(IconFont::help))));
    }

private:
    static constexpr int kGlyph = 10;
    // Glyph, padding on both sides and ring on both sides: 10 + 4 + 2 = 16 pixels.
    static constexpr int kSide = kGlyph + 2 * 2 + 2 * 1;
};
}  // namespace

QWidget* WidgetUtil::spaceWidget(double width, double height, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setFixedSize(qRound(width), qRound(height));
    return w;
}

QWidget* WidgetUtil::notConnectDeviceGuideWidget(std::function<void()> onTap, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("notConnectDeviceGuide"));
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    // This stretch and the one after the label share the spare width, which keeps icon and text
    // centred.
    lay->addStretch();

    auto* icon = new GuideIcon(row);
    lay->addWidget(icon, 0, Qt::AlignVCenter);
    lay->addSpacing(6);

    auto* text = new QLabel(row);
    text->setObjectName(QStringLiteral("guideText"));
    text->setTextFormat(Qt::RichText);
    text->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The label is rich text, so the translations are escaped before they go into the markup. Both
    // are passed in one arg() call, so a "%2" inside the first is not replaced by the second. The
    // target "more" is only a token: QLabel reports it through linkActivated, and the handler
    // ignores it.
    text->setText(QStringLiteral("<span style=\"color:#92979e; font-size:12px;\">%1 </span>"
                                 "<a href=\"more\" style=\"color:#3183ff; font-size:12px; text-decoration:underline;\">%2</a>")
                      .arg(StringExt::localString(QStringLiteral("UNABLE_TO_CONNECT")).toHtmlEscaped(),
                           StringExt::localString(QStringLiteral("MORE_INFORMATION")).toHtmlEscaped()));
    QObject::connect(text, &QLabel::linkActivated, row, [onTap = std::move(onTap)](const QString&) {
        if (onTap) onTap();
    });
    lay->addWidget(text);
    lay->addStretch();
    return row;
}

// The card owns the effect, and setting it replaces and deletes any effect the card had before.
// Alpha 26 of 255 is about 10 %.
void WidgetUtil::applyCardShadow(QWidget* card) {
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setColor(QColor(0, 0, 0, 26));
    shadow->setOffset(0, 4);
    shadow->setBlurRadius(10);
    card->setGraphicsEffect(shadow);
}
