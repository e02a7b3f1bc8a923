#pragma once
// A pointer event as the canvas views hand it on: what happened (press, move, release, hover or a
// scroll signal), device kind, pointer id, pressed buttons, position in the canvas, movement, and
// the scroll delta of a wheel signal. Beside it the two navigation gestures the canvas forwards:
// the trackpad's pan-zoom and the two-finger touch scale.
#include <QPointF>
#include <optional>

enum class PointerDeviceKind { mouse, touch, stylus, trackpad };

// A scroll signal is told by its scroll delta, whatever the phase says.
enum class PointerPhase { down, move, up, hover };

struct PointerEvent {
    // Bits of `buttons`.
    static constexpr int kPrimaryButton = 1;
    static constexpr int kSecondaryButton = 2;
    static constexpr int kMiddleButton = 4;
    static constexpr int kBackButton = 8;
    static constexpr int kForwardButton = 16;

    PointerPhase phase = PointerPhase::down;
    PointerDeviceKind kind = PointerDeviceKind::mouse;
    // Tells apart the fingers of a touch gesture; the mouse keeps one id.
    int pointer = 0;
    int buttons = 0;
    QPointF localPosition;
    // The move since the last event, as on the screen.
    QPointF delta;
    // Set only for a scroll signal (wheel); y > 0 when the wheel turns towards the user.
    std::optional<QPointF> scrollDelta;

    bool isScroll() const { return scrollDelta.has_value(); }
};

// Trackpad pan-zoom: the start gives the position; each update the position, the pan since the
// last update and the scale since the start (1 while the fingers only pan).
struct PointerPanZoomStartEvent {
    QPointF localPosition;
};

struct PointerPanZoomUpdateEvent {
    QPointF localPosition;
    QPointF localPanDelta;
    double scale = 1;
};

// Two-finger touch scale: the focal point in global and in canvas coordinates, the scale since the
// start and the number of fingers on the screen.
struct ScaleStartDetails {
    QPointF focalPoint;
};

struct ScaleUpdateDetails {
    QPointF focalPoint;
    QPointF localFocalPoint;
    double scale = 1;
    int pointerCount = 0;
};
