#pragma once
// Parts the result pages (contours, depict) share: their texts, pill buttons, the column divider
// and the cover that swallows pointer input while the page is busy.
#include <QColor>
#include <QPushButton>
#include <QWidget>

class QLabel;

namespace ConversionResultPage {

QLabel* text(const QString& key, int px, const QColor& colour, int weight, QWidget* parent);
// A fully rounded button `width` wide and at least 32 high.
QPushButton* pill(const QString& key, const QColor& background, const QColor& textColour, const QColor& border,
                  int weight, int width, QWidget* parent);
QWidget* divider(QWidget* parent);

// Takes every pointer event over the page while it is busy.
class Absorber : public QWidget {
public:
    explicit Absorber(QWidget* parent);

protected:
    bool event(QEvent* e) override;
};

}  // namespace ConversionResultPage
