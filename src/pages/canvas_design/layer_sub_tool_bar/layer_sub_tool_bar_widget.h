#pragma once
// The text sub bar under the top tool bar, shown while a text layer is selected: the font entry,
// size, letter and line spacing fields and the alignment menu in a row that scrolls when narrow.
// It creates and registers its controller on its first build and removes it when it goes.
#include <QPointer>
#include <QWidget>

#include "pages/canvas_design/layer_tool_bar/tool_row_scroll.h"
#include "platform/event_bus.h"

class AlignTextWidget;
class FontToolsWidget;
class LayerSubToolBarController;
class QHBoxLayout;
class ToolInputButton;

class LayerSubToolBarWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 60;
    static constexpr int kTreeReserve = 308;

    explicit LayerSubToolBarWidget(QWidget* parent = nullptr);
    ~LayerSubToolBarWidget() override;

    LayerSubToolBarController* controller() const;
    ToolInputButton* fontSizeInput() const { return _inputs[0]; }
    ToolInputButton* wordSpaceInput() const { return _inputs[1]; }
    ToolInputButton* lineSpaceInput() const { return _inputs[2]; }
    AlignTextWidget* alignMenu() const { return _align; }
    FontToolsWidget* fontTools() const { return _fontTools; }
    QWidget* leftArrow() const { return _leftArrow; }
    QWidget* rightArrow() const { return _rightArrow; }
    QScrollArea* rowArea() const { return _area; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* buildRow(bool editable);
    // The row built anew where it stood: for a change of editability or of language.
    void rebuildRow();
    void refresh();
    void refreshArrows();
    void refreshReserve();

    QPointer<LayerSubToolBarController> _controller;
    ToolRowArea* _area = nullptr;
    QWidget* _reserve = nullptr;
    FontToolsWidget* _fontTools = nullptr;
    ToolInputButton* _inputs[3] = {nullptr, nullptr, nullptr};
    AlignTextWidget* _align = nullptr;
    QWidget* _leftArrow = nullptr;
    QWidget* _rightArrow = nullptr;
    bool _editable = true;
    EventSubscription _language;
};
