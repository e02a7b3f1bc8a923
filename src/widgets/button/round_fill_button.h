#pragma once
// A filled, fully rounded text button whose content dims while pressed. Given no style, colour or
// limits it shows 14-px text in 0xFF4E5969 on 0xFFF2F3F5, at least 44 wide and at most 40 high.
#include <QPushButton>
#include <QColor>
#include <functional>
#include <optional>

#include "theme/text_style.h"

// A push button (so dialogs treat it as one), painted by itself.
class RoundFillButton : public QPushButton {
    Q_OBJECT
public:
    RoundFillButton(std::function<void()> onPressed, const QString& label,
                    std::optional<TextStyle> textStyle = std::nullopt, std::optional<QColor> fill = std::nullopt,
                    std::optional<QSize> maxSize = std::nullopt, QWidget* parent = nullptr);
    // The explicit form of the quit dialog: text colour, size and weight, fill, and the minimum and
    // maximum sizes; 16 px of room on each side of the label.
    RoundFillButton(std::function<void()> onPressed, const QString& label, const QColor& textColor, int fontPx,
                    int fontWeight, const QColor& fill, QSize minSize, QSize maxSize, QWidget* parent = nullptr);

    QColor fillColor() const { return _fill; }
    QColor textColor() const { return _textColor; }
    QFont labelFont() const { return _font; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void connectPressed(std::function<void()> onPressed);

    QColor _fill;
    QColor _textColor;
    QFont _font;
    double _radius = 30;
    int _sidePadding = 0;
};
