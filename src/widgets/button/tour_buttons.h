#pragma once
// The next and back buttons of a guided-tour step card: 32-px-high pills whose 12-px label has 35
// px on each side, less for long labels so the pill stays within 160 px (never below 0).
#include <QAbstractButton>
#include <functional>

// The horizontal padding on each side of a tour label `labelWidth` wide.
double tourButtonPadding(double labelWidth);

class NextBtnView : public QAbstractButton {
    Q_OBJECT
public:
    NextBtnView(const QString& label, std::function<void()> onPressed, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QRectF pillRect() const;

protected:
    void paintEvent(QPaintEvent* e) override;
};

class PreviousBtnView : public QAbstractButton {
    Q_OBJECT
public:
    PreviousBtnView(std::function<void()> onPressed, const QString& label, int height = 32, double cornerRadius = 100,
                    QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The outlined pill, centred in the (at least 44 × 44) pressable area.
    QRectF pillRect() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int _pillHeight;
    double _radius;
};
