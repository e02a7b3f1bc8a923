#pragma once
// The COLOUR control of the top tool bar: a 20-px round swatch of the selection's colour above
// its label; a click opens the colour picker in a popover. The bar refreshes it in place, so an
// open popover survives canvas changes.
#include <QPointer>
#include <QRgb>
#include <QWidget>
#include <functional>
#include <optional>

#include "widgets/color_picker/color_picker.h"

class CustomPopupMenuButton;
class QLabel;

class ColorToolsWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSwatch = 20;
    static constexpr int kPopoverWidth = 296;
    static constexpr int kPopoverHeight = 440;

    struct Params {
        bool enabled = false;
        std::optional<QRgb> color;
        // The picker's first colour, read when the popover opens.
        std::function<QRgb()> initialColor;
        std::function<void(QRgb, bool needPop)> onColor;
        std::function<void()> onOpen;
        std::function<void()> onCancel;
    };

    explicit ColorToolsWidget(Params params, QWidget* parent = nullptr);

    void setState(bool enabled, std::optional<QRgb> color);
    bool isActive() const { return _p.enabled; }
    std::optional<QRgb> color() const { return _p.color; }
    CustomPopupMenuButton* opener() const { return _opener; }
    // The picker of the open popover, if any.
    CustomColorPicker* picker() const { return _picker; }
    QWidget* swatch() const { return _swatch; }

private:
    Params _p;
    QWidget* _swatch = nullptr;
    QLabel* _label = nullptr;
    CustomPopupMenuButton* _opener = nullptr;
    QPointer<CustomColorPicker> _picker;
};
