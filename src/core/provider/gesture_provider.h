#pragma once
// The state pointer gestures carry from one event to the next on one board, with the board's
// view state (GestureData). Plain records; the tools, gestures and boards give them meaning.
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

#include "core/graphic/history/board_view.h"
#include "core/graphic/history/id_value_map.h"
#include "core/metadata/gesture_data.h"

class GestureProvider {
public:
    GestureProvider() : gestureData(std::make_shared<GestureData>()) {}
    virtual ~GestureProvider() = default;

    // After a drag: no mirror flags, no pivot.
    virtual void reset() {
        inverseX = false;
        inverseY = false;
        scalePivot.reset();
        handleGap = QPointF(0, 0);
    }
    // reset(), and forgets the paste position, the pinch and scale state and the transform maps.
    // The view state stays.
    virtual void dispose() {
        reset();
        mousePos.reset();
        scaleBounds.reset();
        lastScale.reset();
        downPosition = QPointF(0, 0);
        forgetTransform();
    }
    // Forgets the transform maps and the turn and view change of the last drag: a new one begins.
    void forgetTransform() {
        originBoundsMap.clear();
        newBoundsMap.clear();
        originRotateMap.clear();
        newRotateMap.clear();
        originInverseMap.clear();
        newInverseMap.clear();
        turn.reset();
        viewSincePress = Matrix4();
    }

    // The view moved under the gesture: what it keeps of the design moves with the design, so the
    // gesture stays under the pointer and its record compares places of one view.
    void followView(const ViewChange& change) {
        downPosition = change.map(downPosition);
        if (scalePivot) scalePivot = change.map(*scalePivot);
        handleGap *= change.factor;
        if (scaleBounds) scaleBounds = change.map(*scaleBounds);
        if (mousePos) mousePos = change.map(*mousePos);
        const auto map = [&](const QString&, QRectF& r) { r = change.map(r); };
        originBoundsMap.forEach(map);
        newBoundsMap.forEach(map);
        viewSincePress = change.matrix() * viewSincePress;
    }
    // The pointer's travel on the design since the last place kept, which becomes `to`.
    QPointF travelTo(const QPointF& to) {
        const QPointF step = to - downPosition;
        downPosition = to;
        return step;
    }

    // Shared with the board's grid layer.
    std::shared_ptr<GestureData> gestureData;
    // Where the press was; a move or rotation drag keeps the pointer's last place here instead.
    QPointF downPosition{0, 0};
    bool inverseX = false;
    bool inverseY = false;
    std::optional<QPointF> scalePivot;
    // How much further out than the selection's edge the handle of the running scale drag was drawn
    // at its press (a small selection's frame keeps a least size): the edge keeps that far from the
    // pointer, so it moves as the pointer does instead of jumping to it.
    QPointF handleGap{0, 0};
    std::optional<double> lastScale;
    // Bounds and angles of the selected layers before and after the running transform, in the
    // order the layers were taken; handed to LayerProvider::addLayerTransformToHistory.
    IdValueMap<QRectF> originBoundsMap;
    IdValueMap<QRectF> newBoundsMap;
    IdValueMap<double> originRotateMap;
    IdValueMap<double> newRotateMap;
    // Their mirror flags (inverseX, inverseY) before and after, by id (looked up, never walked).
    QHash<QString, std::pair<bool, bool>> originInverseMap;
    QHash<QString, std::pair<bool, bool>> newInverseMap;
    // The turn of a rotate drag so far, in radians, about the scale pivot; none before its first step.
    std::optional<double> turn;
    // What the view did since the press: a layer drawn from its snapshot during the drag stays
    // where it stood at the press until the release.
    Matrix4 viewSincePress;
    std::optional<QRectF> scaleBounds;
    // Where the next paste lands.
    std::optional<QPointF> mousePos;
};
