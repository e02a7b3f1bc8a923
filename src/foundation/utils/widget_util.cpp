#include "foundation/utils/widget_util.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

#include "localization/string_ext.h"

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
    lay->addStretch();

    auto* icon = new QLabel(QString(QChar(char16_t(58965))), row);
    icon->setObjectName(QStringLiteral("guideIcon"));
    QFont iconFont(QStringLiteral("iconfont"));
    iconFont.setPixelSize(10);
    icon->setFont(iconFont);
    icon->setStyleSheet(QStringLiteral("QLabel#guideIcon { border: 1px solid #86909c; border-radius: 12px; padding: 2px; }"));
    lay->addWidget(icon);
    lay->addSpacing(6);

    auto* text = new QLabel(row);
    text->setObjectName(QStringLiteral("guideText"));
    text->setTextFormat(Qt::RichText);
    text->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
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

void WidgetUtil::applyCardShadow(QWidget* card) {
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setColor(QColor(0, 0, 0, 26));
    shadow->setOffset(0, 4);
    shadow->setBlurRadius(10);
    card->setGraphicsEffect(shadow);
}
