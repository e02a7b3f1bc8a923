#pragma once
// Board and view commands.
#include <QByteArray>
#include <QRectF>
#include <QString>
#include <optional>

#include "core/event/event_enums.h"
#include "core/event/user_interface_event.h"
#include "platform/matrix4.h"

enum class SizeUnit;  // the display unit (layer model)

// A system font picked for the selected texts: {fontBytes, fontName, family}.
struct SystemFontMap {
    QByteArray fontBytes;
    QString fontName;
    QString family;
};

// Adds a design board.
class CreateCanvasBoardEvent : public CanvasEvent {
public:
    CreateCanvasBoardEvent() = default;
};

class DeleteCanvasBoardEvent : public CanvasEvent {
public:
    explicit DeleteCanvasBoardEvent(QString id) : id(std::move(id)) {}
    const QString id;  // the board's identifier
};

// Makes the board current.
class ChangeCanvasBoardEvent : public CanvasEvent {
public:
    explicit ChangeCanvasBoardEvent(QString id) : id(std::move(id)) {}
    const QString id;
};

// Pans the view so the rectangle (canvas coordinates) shows.
class FocusLayerInCanvasEvent : public CanvasEvent {
public:
    explicit FocusLayerInCanvasEvent(const QRectF& rect) : rect(rect) {}
    const QRectF rect;
};

// Zooms back to 75 %.
class ResetLayoutCanvasEvent : public CanvasEvent {
public:
    ResetLayoutCanvasEvent() = default;
};

// Applies a system font to the selected texts.
class SystemFontRefreshCanvasTextEvent : public CanvasEvent {
public:
    explicit SystemFontRefreshCanvasTextEvent(SystemFontMap map) : map(std::move(map)) {}
    const SystemFontMap map;
};

// Only returned by EventUtils::zoomByPercent; never posted.
class TransformCanvasEvent : public CanvasEvent {
public:
    explicit TransformCanvasEvent(const Matrix4& transform) : transform(transform) {}
    const Matrix4 transform;
};

// Changes the display unit.
class UpdateSizeUnitEvent : public CanvasEvent {
public:
    explicit UpdateSizeUnitEvent(SizeUnit sizeUnit) : sizeUnit(sizeUnit) {}
    const SizeUnit sizeUnit;
};

// A zoom step; the shortcut keys post it without a matrix, the zoom utilities with one.
class ZoomInOutCanvasEvent : public CanvasEvent {
public:
    explicit ZoomInOutCanvasEvent(ZoomAction action, std::optional<Matrix4> matrix = std::nullopt)
        : matrix(std::move(matrix)), action(action) {}
    const std::optional<Matrix4> matrix;
    const ZoomAction action;
};
