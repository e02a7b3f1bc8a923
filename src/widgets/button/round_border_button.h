#pragma once
// An outlined, fully rounded text button: a 12-px label in the theme's primary colour, 22 × 6 px
// of padding, a 1-px primary border; as wide as its content, at least 32 × 32, dims while pressed.
#include <QAbstractButton>
#include <functional>

class RoundBorderButton : public QAbstractButton {
    Q_OBJECT
public:
    RoundBorderButton(std::function<void()> onPressed, const QString& label, double cornerRadius = 38,
                      QWidget* parent = nullptr);

    // The outlined box: the label and its padding, centred in the button and no larger than it.
    QRectF boxRect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QSize boxSize() const;
    double _radius;
};
