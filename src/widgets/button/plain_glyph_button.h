#pragma once
// An icon-font glyph as a button without hover or press highlight, centred in a box of its own
// size (the glyph's size when none is given).
#include <QAbstractButton>
#include <QColor>

class PlainGlyphButton : public QAbstractButton {
    Q_OBJECT
public:
    PlainGlyphButton(char16_t codePoint, int glyphSize, QColor color, QSize box = {}, QWidget* parent = nullptr);

    void setGlyph(char16_t codePoint, QColor color);
    char16_t codePoint() const { return _codePoint; }
    QColor color() const { return _color; }
    QSize sizeHint() const override { return _box; }
    QSize minimumSizeHint() const override { return _box; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    char16_t _codePoint;
    QColor _color;
    QSize _box;
};
