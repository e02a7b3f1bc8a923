#pragma once
// A pointer event as the canvas views hand it on: device kind, pressed buttons, position in the
// canvas, movement, and the scroll delta of a wheel signal.
#include <QPointF>
#include <optional>

enum class PointerDeviceKind { mouse, touch, stylus, trackpad };

struct PointerEvent {
    // Bits of `buttons`.
    static constexpr int kPrimaryButton = 1;
    static constexpr int kSecondaryButton = 2;
    static constexpr int kMiddleButton = 4;
    static constexpr int kBackButton = 8;
    static constexpr int kForwardButton = 16;

    PointerDeviceKind kind = PointerDeviceKind::mouse;
    int buttons = 0;
    QPointF localPosition;
    QPointF delta;
    // Set only for a scroll signal (wheel); y > 0 when the wheel turns towards the user.
    std::optional<QPointF> scrollDelta;

    bool isScroll() const { return scrollDelta.has_value(); }
};
