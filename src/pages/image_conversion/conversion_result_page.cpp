#include "pages/image_conversion/conversion_result_page.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

#include "localization/string_ext.h"

namespace ConversionResultPage {

QLabel* text(const QString& key, int px, const QColor& colour, int weight, QWidget* parent) {
    auto* l = new QLabel(StringExt::localString(key), parent);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

QPushButton* pill(const QString& key, const QColor& background, const QColor& textColour, const QColor& border,
                  int weight, int width, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedWidth(width);
    b->setMinimumHeight(32);
    QFont f = b->font();
    f.setPixelSize(14);
    f.setWeight(QFont::Weight(weight));
    b->setFont(f);
    // Too long a text ends in an ellipsis inside the pill.
    const QString full = StringExt::localString(key);
    b->setText(QFontMetrics(f).elidedText(full, Qt::ElideRight, width - 24));
    b->setToolTip(b->text() == full ? QString() : full);
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:16px;"
                                    "padding:0 12px;min-height:32px;}")
                         .arg(background.name(QColor::HexArgb), textColour.name(QColor::HexArgb),
                              border.name(QColor::HexArgb)));
    return b;
}

QWidget* divider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("resultDivider"));
    line->setFixedWidth(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background:rgba(229,230,235,229);"));
    return line;
}

Absorber::Absorber(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("resultAbsorber")); }

bool Absorber::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        e->accept();
        return true;
    default: return QWidget::event(e);
    }
}

}  // namespace ConversionResultPage
