#pragma once
// Base of the six canvas tool handlers, and itself the select tool: a press selects, a drag moves,
// scales or rotates the selection through the frame's handles or spans a marquee, the release
// records the change for undo, hovering picks the handle and the cursor. The trackpad, touch and
// scroll-bar navigation every tool shares lives here too.
//
// Handlers keep no state: a gesture's state lives in the current board's providers and in
// Application::hoverMode. Every operation does nothing without a current board.
#include <QString>
#include <Qt>

#include "core/graphic/common/layer_mixin.h"
#include "core/graphic/layer/layer_data.h"
#include "core/utils/mouse_cursor_config.h"

class GestureProvider;
class LayerProvider;
class SelectProvider;
struct PointerEvent;
struct PointerPanZoomStartEvent;
struct PointerPanZoomUpdateEvent;
struct ScaleStartDetails;
struct ScaleUpdateDetails;

class LayerHandler : public LayerMixin {
public:
    LayerHandler() = default;
    virtual ~LayerHandler() = default;
    LayerHandler(const LayerHandler&) = delete;
    LayerHandler& operator=(const LayerHandler&) = delete;

    // ---- pointer callbacks of the canvas (positions in canvas coordinates) ----
    virtual void onPointerDown(const PointerEvent& event);
    virtual void onPointerMove(const PointerEvent& event);
    virtual void onPointerUp(const PointerEvent& event);
    virtual void onPointerHover(const PointerEvent& event);
    // The hover mode for a pointer at `position`: the handle or rotation zone of the frame there,
    // none without one or with another tool than the select tool. The canvas asks again, with the
    // pointer still, when what lies under it may have changed; it then takes its cursor from the
    // mode.
    static void hoverAt(const QPointF& position);
    // Text editing on a selected text; else the target becomes path (something selected) or folder.
    void onDoubleTapDown();

    // Select all: every top-level design layer, framed.
    void allFolderSelected();
    // The selection frame's size text ("W:1.00 in  H:2.00 in"); "" without a current board or
    // without bounds.
    static QString overLayerTooltip();
    // The frame's text during a drag: the angle while rotating, the size while scaling, else the
    // position; `u` board units per display unit, `unit` its short name.
    static QString frameTooltip(std::optional<SelectorAction> action, const LayerProperty& property, double u,
                                const QString& unit);

    // The layers under the position, with the selection changes of a press, which takes the hover
    // mode there; see the select tool.
    LayerList hitTestLayer(const QPointF& position, bool isMultipleSelectMode = false);

    // ---- the steps of the select tool ----
    // The matrix of one move step: rotation swept since the last step, pointer delta, or the
    // factors that take the current bounds to the pointer.
    Matrix4 computeMatrixByAction(const PointerEvent& event);
    void applySelectedLayer(const PointerEvent& event);
    void applyMultipleSelectorLayer(SelectProvider& selector, GestureProvider& gesture, LayerProvider& provider,
                                    const PointerEvent& event);
    // End of a marquee or drag: select what the marquee touches, rebuild the frame, record.
    void computeSelectorOverLayer();
    void touchDownInterrupt(GestureProvider& gesture, const PointerEvent& event);
    void _rememberLayerBounds(SelectProvider& selector, GestureProvider& gesture, LayerProvider& provider,
                              bool isPress);
    // Whether the drag moved some edge of some selected layer by more than half a board unit.
    bool _checkNeedRecord(bool isPress, const GestureProvider& gesture) const;

    // ---- navigation, shared by every tool ----
    void onPointerPanZoomStart(const PointerPanZoomStartEvent& event);
    void onPointerPanZoomUpdate(const PointerPanZoomUpdateEvent& event);
    void onScaleStart(const ScaleStartDetails& details);
    void onScaleUpdate(const ScaleUpdateDetails& details);
    // A scroll bar's offset: the board's edge lands at minus the offset.
    void panUpdate(Qt::Orientation axis, double offset);

protected:
    // Fires the canvas repaint.
    static void repaint();
    // Takes the record that created `layer` off the undo stack; other records stay.
    static void removeCreationRecord(LayerProvider& provider, const LayerPtr& layer);
};
