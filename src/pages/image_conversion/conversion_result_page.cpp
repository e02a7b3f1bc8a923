/*
 * Builds the widgets that the result pages have in common. The functions create their widgets
 * under the parent passed in, which then owns them, and take localization keys, not finished
 * texts. text() is the base for the labels of glyphLink() and rightColumn(). Signals, positions
 * and later updates are left to the caller.
 */
#include "pages/image_conversion/conversion_result_page.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "localization/string_ext.h"
#include "theme/icon_font.h"

namespace ConversionResultPage {

// The weight is a number on QFont's scale, such as 400 for normal or 500 for medium. The text
// wraps unless the caller turns that off.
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
    // The 24 is the 12-pixel padding on both sides from the style sheet below, so a pill of 180
    // leaves 156 for the text. Keep the two in step.
    b->setText(QFontMetrics(f).elidedText(full, Qt::ElideRight, width - 24));
    // The full text appears as a tooltip only when it was cut.
    b->setToolTip(b->text() == full ? QString() : full);
    // The radius is half of the minimum height, which makes the ends round. HexArgb keeps the
    // alpha of the colours.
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
    // Lets a plain QWidget paint the background from its style sheet.
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background:rgba(229,230,235,229);"));
    return line;
}

GlyphLink glyphLink(const QString& objectName, const QString& key, const QColor& colour, QWidget* parent) {
    GlyphLink link{new QPushButton(parent), nullptr, nullptr};
    link.button->setObjectName(objectName);
    link.button->setFlat(true);
    link.button->setCursor(Qt::PointingHandCursor);
    link.button->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;}"));
    // The glyph and label sit in a layout inside the button, whose own text stays empty. A caller
    // that wants the button to fit them must size it from this layout.
    auto* row = new QHBoxLayout(link.button);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    link.glyph = new QLabel(link.button);
    link.glyph->setFont(IconFont::font(20));
    link.label = text(key, 14, colour, 400, link.button);
    link.label->setWordWrap(false);
    for (QLabel* l : {link.glyph, link.label}) {
        // Clicks on the labels pass through to the button beneath.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->setStyleSheet(QStringLiteral("color:%1;").arg(colour.name()));
        row->addWidget(l);
    }
    return link;
}

QVBoxLayout* rightColumn(QWidget* column, const QString& title, const QString& hint, const QString& section,
                         const QColor& dark, const QColor& grey) {
    column->setFixedSize(378, 568);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    // With no spacing of its own, the layout's gaps are exactly the ones added below. The last one
    // already separates the section head from the caller's first row.
    layout->setSpacing(0);
    layout->addWidget(text(title, 16, dark, 500, column));
    layout->addSpacing(20);
    layout->addWidget(text(hint, 14, grey, 400, column));
    layout->addSpacing(30);
    layout->addWidget(text(section, 14, dark, 400, column));
    layout->addSpacing(20);
    return layout;
}

Absorber::Absorber(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("resultAbsorber")); }

// Accepting the event and returning true keeps it from travelling on to the parent page.
// Everything else, painting and key events included, takes QWidget's usual path.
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
