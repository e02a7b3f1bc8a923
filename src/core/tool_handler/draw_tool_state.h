#pragma once
// The pen tool's drawing state, held by the pen session: the finished segments, the segment being
// shown (rubber band or drag), the first point, the point a drag bends, the last few points, and
// the state machine that the pen's pointer callbacks drive.
#include <QPointF>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "core/graphic/history/board_view.h"
#include "platform/path/path.h"

enum class DrawToolType { pen };
enum class DrawToolStatus { none, start, next, move, end };
enum class DrawAct { down, up, move, hover, end };

// A holder of one path.
struct PenPath {
    Path path;
};

// centre - (point - centre): the point reflected through the centre.
QPointF calculateMirrorPoint(const QPointF& centre, const QPointF& point);

struct DrawToolState {
    // Recording a point while this many are held drops the oldest.
    static constexpr std::size_t kRecentPoints = 3;
    // Side of the square marking a point in the preview.
    static constexpr double kMarkerSize = 5;

    DrawToolType toolType = DrawToolType::pen;
    DrawToolStatus toolStatus = DrawToolStatus::none;
    std::vector<PathSegment> segments;
    std::optional<QPointF> startPoint;
    std::optional<QPointF> dragAnchor;
    std::deque<QPointF> recentPoints;
    std::optional<PathSegment> currentSegment;
    std::optional<DrawAct> lastAct;

    // The view moved: every point held moves with the design.
    void followView(const ViewChange& change);
    // Advances the state machine by one act at the canvas position.
    void draw(DrawAct act, const QPointF& p);
    // The path to show (first) and the overlay of markers and handles (second).
    std::pair<PenPath, PenPath> rendering() const;
    // Adds one segment's markers and handle lines to the overlay.
    static void renderSegmentOverlay(Path& overlay, const PathSegment& segment);
    const QPointF& recordPoint(const QPointF& p);
    std::optional<QPointF> _lastPoint() const;
};
