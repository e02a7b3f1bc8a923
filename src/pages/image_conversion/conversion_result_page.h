#pragma once
// Parts the result pages (contours, depict) share: their texts, pill buttons, the column divider
// and the cover that swallows pointer input while the page is busy.
#include <QColor>
#include <QPushButton>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace ConversionResultPage {

QLabel* text(const QString& key, int px, const QColor& colour, int weight, QWidget* parent);
// A fully rounded button `width` wide and at least 32 high.
QPushButton* pill(const QString& key, const QColor& background, const QColor& textColour, const QColor& border,
                  int weight, int width, QWidget* parent);
QWidget* divider(QWidget* parent);

// A flat button holding a 20-px glyph and a label in one colour (the pages' view switches).
struct GlyphLink {
    QPushButton* button;
    QLabel* glyph;
    QLabel* label;
};
GlyphLink glyphLink(const QString& objectName, const QString& key, const QColor& colour, QWidget* parent);

// Sizes the right column and lays out its title, hint and section head; the caller adds the rest.
QVBoxLayout* rightColumn(QWidget* column, const QString& title, const QString& hint, const QString& section,
                         const QColor& dark, const QColor& grey);

// Takes every pointer event over the page while it is busy.
class Absorber : public QWidget {
public:
    explicit Absorber(QWidget* parent);

protected:
    bool event(QEvent* e) override;
};

}  // namespace ConversionResultPage
