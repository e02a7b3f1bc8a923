#pragma once
// Shared pieces of the board tests: an event-bus recorder, a command recorder, selection overlays
// and the view moves; the application fixture is support/app_fixture.h.
#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

#include "core/application/application.h"
#include "core/event/canvas_event.h"
#include "core/event/dirty_event.h"
#include "core/graphic/layer/feature/nv_anchor_point_overlayer.h"
#include "core/graphic/layer/feature/nv_multiple_over_layer.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/layer/feature/nv_painting_board_layer.h"
#include "core/graphic/layer/feature/nv_painting_grid_style_layer.h"
#include "support/app_fixture.h"
#include "support/layer_fixtures.h"
#include "support/test_util.h"

namespace bfx {

// Everything fired on the bus while it lives.
struct BusRecorder {
    std::vector<EventBus::Event> events;
    EventSubscription sub = eventBus().onAny([this](const EventBus::Event& e) { events.push_back(e); });

    std::vector<EventBus::Event>& all() {
        testutil::drainEvents();
        return events;
    }
    template <class T>
    int count() {
        int n = 0;
        for (const auto& e : all()) n += typeid(*e) == typeid(T);
        return n;
    }
    template <class T>
    std::vector<std::shared_ptr<const T>> of() {
        std::vector<std::shared_ptr<const T>> out;
        for (const auto& e : all()) {
            if (typeid(*e) == typeid(T)) out.push_back(std::static_pointer_cast<const T>(e));
        }
        return out;
    }
    // Exact class names in firing order.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& e : all()) out.push_back(typeid(*e).name());
        return out;
    }
    void clear() {
        testutil::drainEvents();
        events.clear();
    }
};

// The commands a board posts, by exact class, with the zoom matrices kept.
struct CommandRecorder {
    std::vector<const std::type_info*> types;
    std::vector<Matrix4> zoomMatrices;

    PaintingBoard::CommandSink sink() {
        return [this](const UserInterfaceEvent& e) {
            types.push_back(&typeid(e));
            if (auto z = dynamic_cast<const ZoomInOutCanvasEvent*>(&e); z && z->matrix) zoomMatrices.push_back(*z->matrix);
        };
    }
    template <class T>
    int count() const {
        int n = 0;
        for (auto* t : types) n += *t == typeid(T);
        return n;
    }
};

// A selection frame around the bounds.
inline std::shared_ptr<NVToolsOverlayer> frame(const QRectF& bounds) {
    auto f = std::make_shared<NVToolsOverlayer>();
    f->create(bounds);
    return f;
}

// The node-editing overlay of the shape.
inline std::shared_ptr<NVAnchorPointOverlayer> anchorFor(const std::shared_ptr<ShapeLayer>& shape) {
    auto a = std::make_shared<NVAnchorPointOverlayer>();
    a->create(shape);
    return a;
}

inline bool isOverlay(const LayerPtr& l) { return dynamic_cast<const NVOverlayer*>(l.get()) != nullptr; }

// Applies a view matrix to every top-level layer of the board, as the canvas moves do.
inline void applyView(PaintingBoard& board, const Matrix4& m) {
    for (const LayerPtr& l : LayerList(board.layerProvider->layers)) l->transform(m);
}

}  // namespace bfx
