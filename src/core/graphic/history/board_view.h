#pragma once
// The view a board shows: where the board's corner stands on the canvas and its current width over
// its width when laid out. A scroll or a zoom changes both, and every layer in the tree moves with
// them; what an undo record holds out of the tree follows through a ViewChange.
#include <QPointF>
#include <QRectF>
#include <cmath>
#include <optional>

#include "platform/matrix4.h"

struct BoardView {
    QPointF origin;
    double zoom = 1;
    bool operator==(const BoardView&) const = default;
};

// Takes a place of the design as seen in one view to the same place as seen in another.
struct ViewChange {
    QPointF from;
    QPointF to;
    double factor = 1;

    // No change where either view is unknown (a board not yet laid out).
    static ViewChange between(const std::optional<BoardView>& then, const std::optional<BoardView>& now) {
        if (!then || !now) return {};
        const double f = now->zoom / then->zoom;
        return {then->origin, now->origin, std::isfinite(f) && f > 0 ? f : 1};
    }
    // The change a pan or zoom step makes: a matrix of one scale and a move.
    static ViewChange of(const Matrix4& m) { return {{}, {m[12], m[13]}, m[0]}; }
    bool isNone() const { return from == to && factor == 1; }
    QPointF map(const QPointF& p) const { return to + (p - from) * factor; }
    QRectF map(const QRectF& r) const { return {map(r.topLeft()), r.size() * factor}; }
    Matrix4 matrix() const {
        return Matrix4::translation(to.x(), to.y()) * Matrix4::scaling(factor, factor) *
               Matrix4::translation(-from.x(), -from.y());
    }
};
