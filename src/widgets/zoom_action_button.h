#pragma once
// The zoom pill of the design page: minus, the zoom percentage, plus. It holds no zoom of its own:
// the owner sets the text, which buttons are enabled and the callbacks, and sets them again
// whenever the zoom changes; the two hover flags live with the control and survive those sets.
#include <QString>
#include <QWidget>
#include <functional>

#include "core/event/event_enums.h"

class ZoomActionButton : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb kBlue = 0xFF3183FF;
    static constexpr QRgb kGrey = 0xFFC2C6CE;
    static constexpr QRgb kBackground = 0xFFE5E6EB;
    static constexpr QRgb kDisabledFill = 0x14747480;
    static constexpr QRgb kValueColor = 0xFF92979E;

    struct Params {
        QString value;
        bool zoomInEnable = true;
        bool zoomOutEnable = true;
        std::function<void(ZoomAction)> onPressed;
        std::function<void()> onReset;
    };

    explicit ZoomActionButton(Params params, QWidget* parent = nullptr);

    // A rebuild by the owner: new properties, the hover flags kept.
    void setParams(Params params);
    const Params& params() const { return _p; }

    bool minusHovered() const { return _minusHovered; }
    bool plusHovered() const { return _plusHovered; }
    // The icon colours as drawn now.
    QColor minusIconColor() const;
    QColor plusIconColor() const;

    // The text drawn in the middle: the value and a percent sign.
    QString valueText() const { return _p.value + QStringLiteral("%"); }

    QRect minusRect() const;
    QRect valueRect() const;
    QRect plusRect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    enum class Part { none, minus, value, plus };
    Part partAt(const QPoint& p) const;
    void trackHover(const QPoint& p);

    Params _p;
    bool _minusHovered = false;
    bool _plusHovered = false;
    Part _pressed = Part::none;
};
