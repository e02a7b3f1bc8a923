#pragma once
// An item of the design page's top tool bar: a 20-px icon above a 12-px label in a 52-px-high box.
// The icon is a glyph of the icon font, or an SVG asset in its own colours when a path is given.
// With hover style it is a standard button with the hover and press highlight and no background
// unless selected; otherwise a plain area on its background whose content dims while pressed.
// Without an action it is inert.
#include <QAbstractButton>
#include <QColor>
#include <functional>

class PelCustomToolButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Params {
        char16_t icon = 0;
        QString label;
        bool enabled = true;
        bool selected = false;
        std::function<void()> onPressed;
        QColor backgroundColor = Qt::transparent;
        int iconWidth = 20;
        int iconHeight = 20;
        bool hoverStyle = false;
        QString svgAssetPath;
    };

    explicit PelCustomToolButton(Params params, QWidget* parent = nullptr);

    const Params& params() const { return _params; }
    // New look and action in place (a bar that refreshes often keeps its buttons).
    void setParams(Params params);
    // The label becomes the translation of `key`, now and after every change of language.
    void followLabelKey(const QString& key);
    // 0xFFC9CDD4 when disabled, else the primary text colour when selected and its 40 % tone when not.
    QColor foregroundColor() const;
    // Transparent with hover style unless selected, else the given background.
    QColor boxColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    Params _params;
    bool _hovered = false;
};
