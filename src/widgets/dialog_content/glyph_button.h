#pragma once
// A bare icon-font glyph as a button: no padding, at least the glyph's size, a round grey highlight
// under the mouse and while pressed (the standard hover highlight of icon buttons).
#include <QAbstractButton>
#include <QColor>

class GlyphButton : public QAbstractButton {
    Q_OBJECT
public:
    GlyphButton(char16_t codePoint, int size, QColor color, QWidget* parent = nullptr);

    char16_t codePoint() const { return _codePoint; }
    QColor color() const { return _color; }
    QSize sizeHint() const override { return {_size, _size}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    char16_t _codePoint;
    int _size;
    QColor _color;
    bool _hovered = false;
};
