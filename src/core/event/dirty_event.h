#pragma once
// Refresh notifications, fired on the event bus; listeners of `DirtyEvent` test the exact class.
#include <QPointF>
#include <memory>
#include <optional>
#include <vector>

#include "core/event/event_enums.h"
#include "core/event/user_interface_event.h"

class LayerData;
class TextLayer;
class FontData;  // an online font record (design workspace)

class CanvasDirtyEvent : public DirtyEvent {
public:
    CanvasDirtyEvent() = default;
};

class CanvasPanZoomDirtyEvent : public DirtyEvent {
public:
    CanvasPanZoomDirtyEvent() = default;
};

class CanvasDesignDirtyEvent : public DirtyEvent {
public:
    CanvasDesignDirtyEvent() = default;
};

// A board was added, deleted or changed; also the family of the three below.
class DesignEditDirtyEvent : public DirtyEvent {
public:
    DesignEditDirtyEvent() = default;
};

class DesignEditLayerOutputDirtyEvent : public DesignEditDirtyEvent {
public:
    DesignEditLayerOutputDirtyEvent() = default;
};

class DesignEditLayerTreeDirtyEvent : public DesignEditDirtyEvent {
public:
    DesignEditLayerTreeDirtyEvent() = default;
};

class DesignEditSecondToolBarDirtyEvent : public DesignEditDirtyEvent {
public:
    DesignEditSecondToolBarDirtyEvent() = default;
};

// A board's first paint of its default layers.
class InitCanvaseSpaceDirtyEvent : public DirtyEvent {
public:
    InitCanvaseSpaceDirtyEvent() = default;
};

class LayerPropertyDirtyEvent : public DirtyEvent {
public:
    LayerPropertyDirtyEvent() = default;
};

class LayerSubToolDirtyEvent : public DirtyEvent {
public:
    LayerSubToolDirtyEvent() = default;
};

// What the layer tree panel must do, with the layers concerned (absent when none are named).
class LayerTreeDirtyEvent : public DirtyEvent {
public:
    using LayerList = std::vector<std::shared_ptr<LayerData>>;
    explicit LayerTreeDirtyEvent(std::optional<LayerList> layerDataList = std::nullopt,
                                 LayerTreeOperation type = LayerTreeOperation::update)
        : layerDataList(std::move(layerDataList)), type(type) {}
    explicit LayerTreeDirtyEvent(LayerTreeOperation type) : type(type) {}
    const std::optional<LayerList> layerDataList;
    const LayerTreeOperation type = LayerTreeOperation::update;
};

// Shows or hides the right-click menu at a point in canvas coordinates.
class MouseMenuDirtyEvent : public DirtyEvent {
public:
    MouseMenuDirtyEvent(bool show, const QPointF& position) : show(show), position(position) {}
    const bool show;
    const QPointF position;
};

// A text was double-clicked (text layer set) or a font was picked (font data set).
class RefreshCanvasTextEvent : public DirtyEvent {
public:
    explicit RefreshCanvasTextEvent(std::shared_ptr<TextLayer> textLayer = nullptr,
                                    std::shared_ptr<const FontData> fontData = nullptr)
        : textLayer(std::move(textLayer)), fontData(std::move(fontData)) {}
    const std::shared_ptr<TextLayer> textLayer;
    const std::shared_ptr<const FontData> fontData;
};

// The floating text field re-places itself.
class RefreshCustomTextEvent : public DirtyEvent {
public:
    RefreshCustomTextEvent() = default;
};

class ToolBarItemDirtyEvent : public DirtyEvent {
public:
    ToolBarItemDirtyEvent() = default;
};

// Not a UserInterfaceEvent: fired when a selection frame is rebuilt, so the text sub tool bar
// reloads the text attributes.
class ChangeTextAttributesEvent : public BusEvent {
public:
    ChangeTextAttributesEvent() = default;
};
