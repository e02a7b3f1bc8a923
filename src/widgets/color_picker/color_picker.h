#pragma once
// The colour popup's content: the palette area and hue slider, a row with the current-colour
// swatch, the hex field and the eyedropper, the recently used colours (from the preference
// "recent_colors") and fourteen recommended colours. Every change is reported at once through
// `onColorUpdate`; the picker stores nothing. 296 px wide, as high as its content.
#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "widgets/color_picker/palette.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class GlyphButton;
class TextEditingController;
struct PointerPress;

// One cell of the swatch grids: 28 × 28, corners 3.26, a 1-px border; dims while pressed.
class ColorSwatchCell : public QAbstractButton {
    Q_OBJECT
public:
    ColorSwatchCell(QRgb color, QRgb border, QWidget* parent = nullptr);
    QRgb color() const { return _color; }
    QRgb borderColor() const { return _border; }
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QRgb _color;
    QRgb _border;
};

struct ColorPickerState {
    HSVColor currentColor;
    // The hex field's text; owned by the picker, released with it.
    TextEditingController* hexText = nullptr;
    static const std::array<QRgb, 14>& presetColors();
};

class CustomColorPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 296;

    CustomColorPicker(QRgb initialColor, std::function<void(QRgb)> onColorUpdate,
                      PaletteType paletteType = PaletteType::hsvWithHue, double areaBorderRadius = 5,
                      QWidget* parent = nullptr);
    ~CustomColorPicker() override;

    // The owner's rebuild: `currentColor` starts again from `color`; the hex text stays.
    void setInitialColor(QRgb color);

    // The common way a new colour is applied: set it, show its digits, report it, rebuild.
    void onColorChanging(const HSVColor& color);

    const ColorPickerState& state() const { return _state; }

    // The preference "recent_colors", read now: none without a store or key; none and one error
    // line when any piece is not a hexadecimal number.
    std::vector<QRgb> recentColors() const;

    ColorPickerArea* area() const { return _area; }
    ColorPickerSlider* slider() const { return _slider; }
    ColorIndicator* indicator() const { return _indicator; }
    QLineEdit* hexField() const { return _hexField; }
    QAbstractButton* eyedropperButton() const;
    QList<ColorSwatchCell*> presetCells() const { return _presetCells; }
    QList<ColorSwatchCell*> recentCells() const { return _recentCells; }
    QWidget* recentSection() const { return _recentSection; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void onSliderChanged(const HSVColor& color);
    void rebuild();
    void rebuildRecent();
    void applyHexText();
    void onPointerPress(const PointerPress& press);
    void openEyedropper();
    void onHoveredColor(QRgb color);
    void report();

    std::function<void(QRgb)> _onColorUpdate;
    PaletteType _paletteType;
    ColorPickerState _state;

    ColorPickerArea* _area = nullptr;
    ColorPickerSlider* _slider = nullptr;
    ColorIndicator* _indicator = nullptr;
    QLineEdit* _hexField = nullptr;
    GlyphButton* _eyedropper = nullptr;
    QWidget* _recentSection = nullptr;
    QGridLayout* _recentGrid = nullptr;
    QList<ColorSwatchCell*> _recentCells;
    QList<ColorSwatchCell*> _presetCells;
    std::vector<QRgb> _shownRecent;
    bool _recentBuilt = false;
};
