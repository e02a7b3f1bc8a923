#pragma once
// Tool and creation commands.
#include <QString>
#include <memory>

#include "core/event/event_enums.h"
#include "core/event/user_interface_event.h"

class FolderLayer;
enum class NVShape;  // the basic shapes (layer model)

// Adds a folder made by the layer tree panel.
class CreateLayerEvent : public LayerToolEvent {
public:
    explicit CreateLayerEvent(std::shared_ptr<FolderLayer> layer) : layer(std::move(layer)) {}
    const std::shared_ptr<FolderLayer> layer;
};

// Adds an SVG from the material library or the cloud space to the design board.
class DownloadSVGRenderCanvasEvent : public LayerToolEvent {
public:
    explicit DownloadSVGRenderCanvasEvent(QString svg) : svg(std::move(svg)) {}
    const QString svg;
};

// A new text at the pointer (true) or at the origin (false).
class InputCanvasTextEvent : public LayerToolEvent {
public:
    explicit InputCanvasTextEvent(bool atPointer) : atPointer(atPointer) {}
    const bool atPointer;
};

// A top tool bar action; the dispatcher re-fires it on the bus.
class LayerToolBarActionEvent : public LayerToolEvent {
public:
    explicit LayerToolBarActionEvent(LayerToolBarAction action) : action(action) {}
    const LayerToolBarAction action;
};

class RedoEvent : public LayerToolEvent {
public:
    RedoEvent() = default;
};

// Inserts a basic shape.
class ShapeTemplateEvent : public LayerToolEvent {
public:
    explicit ShapeTemplateEvent(NVShape shape) : shape(shape) {}
    const NVShape shape;
};

class UndoEvent : public LayerToolEvent {
public:
    UndoEvent() = default;
};

// Imports a local file (after a short delay).
class UploadFileEvent : public LayerToolEvent {
public:
    UploadFileEvent() = default;
};
