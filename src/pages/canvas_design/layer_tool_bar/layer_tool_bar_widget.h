#pragma once
// The top tool bar over the board area: 60 px high, its action groups scrolling in a row, and MAKE
// fixed at the right end calling the design page's make callback. A refresh of the controller's
// "Tool" id updates the existing controls in place (an open popover and a field being typed in
// stay); only an input group whose enabled state, lock or labels changed is built anew.
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "core/event/event_enums.h"
#include "core/graphic/layer/layer_data.h"
#include "pages/canvas_design/layer_tool_bar/tool_row_scroll.h"

class ColorToolsWidget;
class ToolMenuButton;
struct ToolBarEnableState;
class LayerOffsetWidget;
class LayerToolBarController;
class PelCustomToolButton;
class QHBoxLayout;
class ToolInputButton;

class LayerToolBarWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 60;
    static constexpr int kMakeWidth = 247;
    static constexpr int kMakeHeight = 40;

    explicit LayerToolBarWidget(std::function<void()> onMake, QWidget* parent = nullptr);
    ~LayerToolBarWidget() override;

    QPushButton* makeButton() const { return _make; }
    // The MAKE button with its insets (the guided tour's target).
    QWidget* makeArea() const { return _makeArea; }
    LayerToolBarController* controller() const { return _controller; }
    // The tool button of an action of the first and third groups, else nullptr.
    PelCustomToolButton* toolButton(LayerToolBarAction action) const;
    // The input group of width (SIZE), angle (ROTATE), x (POSITION) or viewMode (VIEW_MODE).
    ToolInputButton* input(NVLayerProperty property) const;
    ColorToolsWidget* colorTool() const { return _color; }
    LayerOffsetWidget* offsetTool() const { return _offset; }
    // The FLIP, ALIGN, ARRANGE and COMBINE menu buttons.
    ToolMenuButton* menuButton(LayerToolBarAction action) const;
    QScrollArea* rowArea() const { return _area; }
    QWidget* leftArrow() const { return _leftArrow; }
    QWidget* rightArrow() const { return _rightArrow; }
    // The width the row has to show its groups in.
    int rowAreaWidth() const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* buildRow();
    void refresh();
    void refreshInputs(const ToolBarEnableState& s);
    void refreshArrows();
    ToolInputButton* makeInput(NVLayerProperty property, bool enabled);
    QWidget* divider();

    std::function<void()> _onMake;
    LayerToolBarController* _controller = nullptr;
    QPushButton* _make = nullptr;
    QWidget* _makeArea = nullptr;
    ToolRowArea* _area = nullptr;
    QHBoxLayout* _rowLayout = nullptr;
    QWidget* _leftArrow = nullptr;
    QWidget* _rightArrow = nullptr;
    ColorToolsWidget* _color = nullptr;
    LayerOffsetWidget* _offset = nullptr;
    std::map<LayerToolBarAction, PelCustomToolButton*> _buttons;
    std::map<LayerToolBarAction, ToolMenuButton*> _menus;
    struct Input {
        QWidget* widget = nullptr;  // an empty slot until the first refresh
        QString signature;
        bool built = false;
    };
    std::map<NVLayerProperty, Input> _inputs;
    // Pointer x and scroll offset where a drag of the row started.
    std::optional<std::pair<double, double>> _dragFrom;
};
