#pragma once
// Board and view commands.
#include <optional>

#include "core/event/event_enums.h"
#include "core/event/user_interface_event.h"
#include "platform/matrix4.h"

// Zooms back to 75 %.
class ResetLayoutCanvasEvent : public CanvasEvent {
public:
    ResetLayoutCanvasEvent() = default;
};

// A zoom step; the shortcut keys post it without a matrix, the zoom utilities with one.
class ZoomInOutCanvasEvent : public CanvasEvent {
public:
    explicit ZoomInOutCanvasEvent(ZoomAction action, std::optional<Matrix4> matrix = std::nullopt)
        : matrix(std::move(matrix)), action(action) {}
    const std::optional<Matrix4> matrix;
    const ZoomAction action;
};
