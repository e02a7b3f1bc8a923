#pragma once
// The text sub bar's font entry: the current font's name field; a click opens the font panel in a
// draggable floating window starting at the entry's bottom-left corner.
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <optional>

class FontCurrentSelectedNameWidget;
class ModalRoute;

class FontToolsWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr double kInsetLeft = 80, kInsetTop = 160, kInsetRight = 20, kInsetBottom = 20;

    explicit FontToolsWidget(bool enabled, QWidget* parent = nullptr);

    void setEntryEnabled(bool enabled);
    FontCurrentSelectedNameWidget* field() const { return _field; }
    // The entry's rectangle in window coordinates, nothing before it is laid out.
    std::optional<QRectF> _getWidgetBoundingBox() const;
    // Opens the panel as a click does; answers its route (nothing while disabled).
    ModalRoute* open();

private:
    bool _enabled;
    FontCurrentSelectedNameWidget* _field;
};
