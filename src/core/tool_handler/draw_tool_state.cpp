/*
 * Builds a pen path from pointer acts and turns it into a path to show plus an overlay of markers
 * and handles. A press opens currentSegment, a hover or drag replaces it, and the release appends
 * it to segments and moves the status to next. The last recorded point is where the next line or
 * bend starts. Points are held in canvas positions, so followView must run when the view changes.
 */
#include "core/tool_handler/draw_tool_state.h"

#include <QRectF>

namespace {

PathPoint toPathPoint(const QPointF& p) { return PathPoint{float(p.x()), float(p.y())}; }

PathSegment moveSegment(const QPointF& p) {
    PathSegment s;
    s.verb = PathVerb::Move;
    s.points[0] = toPathPoint(p);
    return s;
}

PathSegment lineSegment(const QPointF& a, const QPointF& b) {
    PathSegment s;
    s.verb = PathVerb::Line;
    s.points[0] = toPathPoint(a);
    s.points[1] = toPathPoint(b);
    return s;
}

PathSegment cubicSegment(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3) {
    PathSegment s;
    s.verb = PathVerb::Cubic;
    s.points = {toPathPoint(p0), toPathPoint(p1), toPathPoint(p2), toPathPoint(p3)};
    return s;
}

// The square is centred on the point: at (10, 10) with side 5 it spans 7.5 to 12.5 both ways.
void addMarker(Path& overlay, const PathPoint& p) {
    const double h = DrawToolState::kMarkerSize / 2;
    overlay.addRect(QRectF(p.x - h, p.y - h, DrawToolState::kMarkerSize, DrawToolState::kMarkerSize));
}

}  // namespace

QPointF calculateMirrorPoint(const QPointF& centre, const QPointF& point) {
    return QPointF(2 * centre.x() - point.x(), 2 * centre.y() - point.y());
}

const QPointF& DrawToolState::recordPoint(const QPointF& p) {
    // With A, B and C held, recording D leaves B, C, D. The returned reference is good until its
    // point is dropped or the list is cleared.
    if (recentPoints.size() >= kRecentPoints) recentPoints.pop_front();
    recentPoints.push_back(p);
    return recentPoints.back();
}

std::optional<QPointF> DrawToolState::_lastPoint() const {
    if (recentPoints.empty()) return std::nullopt;
    return recentPoints.back();
}

void DrawToolState::followView(const ViewChange& change) {
    const auto segment = [&](PathSegment& s) {
        for (PathPoint& p : s.points) p = toPathPoint(change.map(QPointF(p.x, p.y)));
    };
    // Everything held is mapped together; an anchor left in the old view would be mirrored against
    // a pointer in the new one and skew the handles.
    for (PathSegment& s : segments) segment(s);
    if (currentSegment) segment(*currentSegment);
    if (startPoint) startPoint = change.map(*startPoint);
    if (dragAnchor) dragAnchor = change.map(*dragAnchor);
    for (QPointF& p : recentPoints) p = change.map(p);
}

void DrawToolState::draw(DrawAct act, const QPointF& p) {
    lastAct = act;
    switch (act) {
    case DrawAct::down:
        if (toolStatus == DrawToolStatus::none && segments.empty()) {
            toolStatus = DrawToolStatus::start;
            startPoint = p;
            recordPoint(p);
            currentSegment = moveSegment(p);
        } else if (toolStatus == DrawToolStatus::next) {
            recordPoint(p);
            // Replaces the hover's rubber band with a line whose two ends are the pressed point; a
            // drag before the release turns it into a cubic.
            currentSegment = lineSegment(p, p);
        } else if (toolStatus == DrawToolStatus::move) {
            recordPoint(p);
        }
        return;
    case DrawAct::up:
        if (toolStatus != DrawToolStatus::start && toolStatus != DrawToolStatus::next &&
            toolStatus != DrawToolStatus::move)
            return;
        toolStatus = DrawToolStatus::next;
        recordPoint(p);
        if (currentSegment) segments.push_back(*currentSegment);
        currentSegment.reset();
        dragAnchor.reset();
        return;
    case DrawAct::hover:
        if (toolStatus == DrawToolStatus::next) {
            if (const std::optional<QPointF> last = _lastPoint()) currentSegment = lineSegment(*last, p);
        }
        return;
    case DrawAct::move:
        if (!dragAnchor) {
            // Before the first point there is nothing to bend (the status would stay `move` and no
            // press could start a path).
            if (!_lastPoint()) return;
            toolStatus = DrawToolStatus::move;
            dragAnchor = _lastPoint();
        }
        if (toolStatus == DrawToolStatus::move && dragAnchor) {
            // The cubic's order is pointer, mirrored handle, anchor, last point. With the anchor
            // at (10, 10) and the pointer at (14, 12), the mirrored handle is (6, 8).
            if (const std::optional<QPointF> last = _lastPoint())
                currentSegment = cubicSegment(p, calculateMirrorPoint(*dragAnchor, p), *dragAnchor, *last);
        }
        return;
    case DrawAct::end:
        // The finished segments stay, but without startPoint rendering() returns two empty paths.
        // No branch of a press matches this status, so further presses add nothing.
        toolStatus = DrawToolStatus::end;
        startPoint.reset();
        dragAnchor.reset();
        currentSegment.reset();
        recentPoints.clear();
        return;
    }
}

void DrawToolState::renderSegmentOverlay(Path& overlay, const PathSegment& s) {
    switch (s.verb) {
    case PathVerb::Move:
        addMarker(overlay, s.points[0]);
        overlay.moveTo(s.points[0]);
        return;
    case PathVerb::Line:
        addMarker(overlay, s.points[1]);
        overlay.moveTo(s.points[1]);
        return;
    case PathVerb::Cubic:
        addMarker(overlay, s.points[1]);
        addMarker(overlay, s.points[2]);
        addMarker(overlay, s.points[0]);
        // One stroke runs from the mirrored handle through the anchor to the pointer, then on to
        // the last recorded point.
        overlay.moveTo(s.points[1]);
        overlay.lineTo(s.points[2]);
        overlay.lineTo(s.points[0]);
        overlay.lineTo(s.points[3]);
        return;
    default:
        return;
    }
}

std::pair<PenPath, PenPath> DrawToolState::rendering() const {
    PenPath main;
    PenPath overlay;
    if (!startPoint) return {main, overlay};
    main.path.moveTo(toPathPoint(*startPoint));
    renderSegmentOverlay(overlay.path, moveSegment(*startPoint));
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const PathSegment& s = segments[i];
        renderSegmentOverlay(overlay.path, s);
        // Dragging on the very first press replaces the Move segment with a cubic. It has no
        // earlier point to curve from, so it gives handles only; the moveTo above already starts
        // the path.
        if (i == 0 && s.verb == PathVerb::Cubic) continue;
        main.path.appendSegment(s);
    }
    if (currentSegment) {
        // Just a drag shows handles for the unfinished segment; a rubber band gets no marker at
        // its moving end.
        if (toolStatus == DrawToolStatus::move) renderSegmentOverlay(overlay.path, *currentSegment);
        if (!(currentSegment->verb == PathVerb::Cubic && segments.empty())) main.path.appendSegment(*currentSegment);
    }
    return {main, overlay};
}
