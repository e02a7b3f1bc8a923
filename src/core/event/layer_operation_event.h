#pragma once
// Edit commands on the selection.
#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/event/event_enums.h"
#include "core/event/user_interface_event.h"
#include "platform/matrix4.h"

enum class NVLayerOperation;  // group or ungroup (layer model)

class AlignEvent : public LayerOperationEvent {
public:
    explicit AlignEvent(NVLayerAlignment align) : align(align) {}
    const NVLayerAlignment align;
};

class ArrangeEvent : public LayerOperationEvent {
public:
    explicit ArrangeEvent(NVLayerArrange arrange) : arrange(arrange) {}
    const NVLayerArrange arrange;
};

// Boolean, split, segmentation or crossover removal.
class BooleanEvent : public LayerOperationEvent {
public:
    explicit BooleanEvent(NVLayerBoolean boolean) : boolean(boolean) {}
    const NVLayerBoolean boolean;
};

// Recolours the selection; `color` is 32-bit ARGB.
class ColorEvent : public LayerOperationEvent {
public:
    explicit ColorEvent(quint32 color, bool shouldFillColor = true) : color(color), shouldFillColor(shouldFillColor) {}
    const quint32 color;
    const bool shouldFillColor;
};

// Copies the selection to the clipboards of all boards.
class CopyLayerEvent : public LayerOperationEvent {
public:
    CopyLayerEvent() = default;
};

class CreateLayerUpdateGridLayerEvent : public LayerOperationEvent {
public:
    CreateLayerUpdateGridLayerEvent() = default;
};

// The print-border layer of a page size.
class CreatePrePrintLayerEvent : public LayerOperationEvent {
public:
    CreatePrePrintLayerEvent(const QSizeF& size, bool shown) : size(size), shown(shown) {}
    const QSizeF size;
    const bool shown;
};

class CutLayerEvent : public LayerOperationEvent {
public:
    CutLayerEvent() = default;
};

class DeleteLayerEvent : public LayerOperationEvent {
public:
    DeleteLayerEvent() = default;
};

class DuplicateLayerEvent : public LayerOperationEvent {
public:
    DuplicateLayerEvent() = default;
};

class GroupEvent : public LayerOperationEvent {
public:
    explicit GroupEvent(NVLayerOperation group) : group(group) {}
    const NVLayerOperation group;
};

class MirrorEvent : public LayerOperationEvent {
public:
    explicit MirrorEvent(NVLayerMirror mirror) : mirror(mirror) {}
    const NVLayerMirror mirror;
};

// Pastes the board's clipboard.
class PasteLayerEvent : public LayerOperationEvent {
public:
    PasteLayerEvent() = default;
};

// Contour offset: a preview of the offset path's SVG (`apply` false), or apply it (no SVG).
class PathContourOffsetEvent : public LayerOperationEvent {
public:
    explicit PathContourOffsetEvent(bool apply, std::optional<QString> svg = std::nullopt)
        : svg(std::move(svg)), apply(apply) {}
    const std::optional<QString> svg;
    const bool apply;
};

// A picture (encoded image bytes) for the board: without SVG one image layer, with SVG the traced
// layers and the picture in one folder.
class PushSvgAndBitmapLayerEvent : public LayerOperationEvent {
public:
    PushSvgAndBitmapLayerEvent(std::optional<QString> svg, QByteArray bitmap)
        : svg(std::move(svg)), bitmap(std::move(bitmap)) {}
    const std::optional<QString> svg;
    const QByteArray bitmap;
};

// Several SVG imports at once.
class PushSvgsLayerEvent : public LayerOperationEvent {
public:
    explicit PushSvgsLayerEvent(QStringList svgs) : svgs(std::move(svgs)) {}
    const QStringList svgs;
};

// Turns the selected texts into outlines.
class TextToShapLayerEvent : public LayerOperationEvent {
public:
    TextToShapLayerEvent() = default;
};

// Nudges the selection by a translation matrix.
class TranslateLayerEvent : public LayerOperationEvent {
public:
    explicit TranslateLayerEvent(const Matrix4& matrix) : matrix(matrix) {}
    const Matrix4 matrix;
};

// Rebuilds the grid layer, for a page size or none.
class UpdateGridLayerEvent : public LayerOperationEvent {
public:
    explicit UpdateGridLayerEvent(std::optional<QSizeF> size = std::nullopt) : size(size) {}
    const std::optional<QSizeF> size;
};
