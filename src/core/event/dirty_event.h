#pragma once
// Refresh notifications, fired on the event bus; listeners of `DirtyEvent` test the exact class.
#include <memory>
#include <optional>
#include <vector>

#include "core/event/event_enums.h"
#include "core/event/user_interface_event.h"

class LayerData;

class CanvasDirtyEvent : public DirtyEvent {
public:
    CanvasDirtyEvent() = default;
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

// Not a UserInterfaceEvent: fired when a selection frame is rebuilt, so the text sub tool bar
// reloads the text attributes.
class ChangeTextAttributesEvent : public BusEvent {
public:
    ChangeTextAttributesEvent() = default;
};
