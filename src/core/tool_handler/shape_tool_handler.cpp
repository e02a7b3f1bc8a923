/*
 * Inserts a shape at the press and resizes it while the pointer is dragged. The selection carries
 * the shape from one event to the next and the gesture provider carries the press point, so moves
 * and the release look both up again. A line is made at once, but a template may arrive later;
 * until then the session's inserting flag blocks further presses and a release is only noted, to
 * be carried out after the shape is placed.
 */
#include "core/tool_handler/shape_tool_handler.h"

#include <QCoreApplication>
#include <cmath>

#include "core/application/application.h"
#include "core/event/dirty_event.h"
#include "core/event/event_dispatcher.h"
#include "core/graphic/common/nv_shape.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/operation/layer_shape_operation.h"
#include "core/painting_board/painting_board.h"
#include "foundation/log/log.h"
#include "platform/pointer_event.h"

namespace {

DrawShapeSession* shapeSession() {
    Application* app = Application::instance();
    return app ? dynamic_cast<DrawShapeSession*>(&app->sessionCategory()) : nullptr;
}

std::shared_ptr<ShapeLayer> lastSelectedShape(const SelectProvider& selector) {
    const auto shapes = selector.selectedLayers<ShapeLayer>();
    return shapes.empty() ? nullptr : shapes.back();
}

// 1 for a factor of 0 or an infinite one; else the factor, negated when the flip changed.
double scaleFactorFor(double f, bool flip, bool mirrored) {
    // A factor of 0 would flatten the shape for good, since the next move divides by its size.
    // Infinite and NaN factors come from a side that is already 0. With 1 the side stays as it is.
    if (f == 0 || !std::isfinite(f)) return 1;
    // Scalings add up on the layer, so the sign is needed only when the pointer changes sides: the
    // first move to the left of the press gives -f, further moves on the left give f.
    return flip != mirrored ? -f : f;
}

}  // namespace

void ShapeToolHandler::placeTemplate(PaintingBoard& board, const LayerPtr& layer, const QPointF& press) {
    board.selectProvider->addLayer(layer);
    if (const std::optional<QRectF> b = layer->boundingBox(); b && b->width() > 0 && b->height() > 0) {
        // The corner goes to the press first, because the scaling is taken about that point and
        // leaves it in place. A 200 x 50 box at (30, 40) with a press at (100, 100) moves by (70,
        // 60), then scales by 1/200 and 1/50.
        layer->transform(Matrix4::translation(press.x() - b->left(), press.y() - b->top()));
        layer->transform(effectiveTransform(Matrix4::scaling(1 / b->width(), 1 / b->height()), press));
    }
    board.gestureProvider->downPosition = press;
}

void ShapeToolHandler::onPointerDown(const PointerEvent& event) {
    DrawShapeSession* session = shapeSession();
    PaintingBoard* board = Application::currentBoard();
    if (!session || !board || session->inserting) return;
    const QPointF press = event.localPosition;
    SelectProvider& selector = *board->selectProvider;
    if (session->shape == NVShape::line) {
        board->gestureProvider->downPosition = press;
        if (auto line = LayerShapeOperation().generateLineShapeLayer(press)) selector.addLayer(line);
    } else {
        QFuture<LayerPtr> insertion = LayerShapeOperation().insertTemplateShapeLayer(session->shape);
        if (insertion.isFinished()) {
            // The template is a resource parsed at once: the shape is there before the next event.
            try {
                // result() rethrows an exception stored by the insertion, hence the try block.
                if (const LayerPtr layer = insertion.result()) placeTemplate(*board, layer, press);
            } catch (const QException&) {
                Log::e(QStringLiteral("ShapeToolHandler"), QStringLiteral("template shape not available"));
            }
        } else {
            session->inserting = true;
            // A weak pointer, so a pending insertion does not keep the session alive after the
            // tool has changed.
            std::weak_ptr<UserInterfaceSession> owner = Application::instance()->sessionPtr();
            auto done = [owner, press](LayerPtr layer) {
                auto s = std::dynamic_pointer_cast<DrawShapeSession>(owner.lock());
                PaintingBoard* board = Application::currentBoard();
                if (!s) return;
                s->inserting = false;
                // Compares the session itself, not just its type: a newly started shape session
                // must not receive the shape of an older one.
                if (!board || shapeSession() != s.get()) return;
                if (layer) placeTemplate(*board, layer, press);
                if (s->releasedEarly) release(*board);
                repaint();
            };
            // The application object as context runs both continuations in its thread. A failure
            // also goes through done, which clears inserting so that the tool accepts presses
            // again.
            insertion.then(QCoreApplication::instance(), done).onFailed(QCoreApplication::instance(), [done] {
                done(nullptr);
            });
        }
    }
    eventBus().fireNew<LayerTreeDirtyEvent>(selector.selected, LayerTreeOperation::refresh);
}

void ShapeToolHandler::onPointerMove(const PointerEvent& event) {
    const QPointF p = event.localPosition;
    if (p.x() <= 0 || p.y() <= 0) return;
    DrawShapeSession* session = shapeSession();
    PaintingBoard* board = Application::currentBoard();
    if (!session || !board) return;
    const std::shared_ptr<ShapeLayer> layer = lastSelectedShape(*board->selectProvider);
    if (!layer) return;
    const QPointF down = board->gestureProvider->downPosition;
    if (session->shape == NVShape::line) {
        Path path;
        path.moveTo(float(down.x()), float(down.y()));
        path.lineTo(float(p.x()), float(p.y()));
        layer->path = path;
        layer->updateProperties(Matrix4());
    } else {
        const QRectF b = layer->boundingBox().value_or(QRectF());
        // The factor is relative to the present size, not to the size at the press: a box 1 wide
        // with the pointer 50 away gets 50, and at 60 the next move gets 60 / 50 = 1.2.
        const double c = std::abs(p.x() - down.x()) / b.width();
        const double d = std::abs(p.y() - down.y()) / b.height();
        const bool flipX = p.x() < down.x();
        const bool flipY = p.y() < down.y();
        double sx = c;
        double sy = d;
        if (Application::instance()->isModifierShiftKey()) {
            // The smaller factor on both axes keeps the present proportions and the box within the
            // pointer's reach: a 30 x 30 box with the pointer 60 and 40 away takes 40 / 30 and
            // becomes 40 x 40.
            const double f = std::min(c, d) == 0 ? 1 : std::min(c, d);
            sx = sy = f;
        }
        sx = scaleFactorFor(sx, flipX, layer->inverseX);
        sy = scaleFactorFor(sy, flipY, layer->inverseY);
        // Stored only after both factors are worked out, as they compare the new side with the old
        // one.
        layer->inverseX = flipX;
        layer->inverseY = flipY;
        layer->transform(effectiveTransform(Matrix4::scaling(sx, sy), down));
    }
    repaint();
}

void ShapeToolHandler::release(PaintingBoard& board) {
    SelectProvider& selector = *board.selectProvider;
    if (const std::shared_ptr<ShapeLayer> layer = lastSelectedShape(selector)) {
        const std::optional<QRectF> b = layer->boundingBox();
        layer->originBounds = b;
        const QRectF box = b.value_or(QRectF());
        // Both sides must be short, so a flat shape of 200 x 3 is kept. A layer without bounds
        // counts as 0 x 0 and is discarded.
        if (box.width() < kMinimumSide && box.height() < kMinimumSide) {
            board.layerProvider->removeLayerById(layer->id);
            removeCreationRecord(*board.layerProvider, layer);
            // Taken out of the selection too, so that the refresh event below does not carry a
            // discarded layer.
            selector.removeLayer(layer);
        }
    }
    EventDispatcher::dispatch(UserSessionEvent(std::make_shared<SelectToolSession>(SelectorTarget::folder)));
    eventBus().fireNew<LayerTreeDirtyEvent>(selector.selected, LayerTreeOperation::refresh);
}

void ShapeToolHandler::onPointerUp(const PointerEvent& event) {
    DrawShapeSession* session = shapeSession();
    PaintingBoard* board = Application::currentBoard();
    if (!session || !board) return;
    if (session->inserting) {
        // Applied when the shape is there.
        session->releasedEarly = true;
        return;
    }
    release(*board);
}
