#pragma once
// The dispatcher tests: a registered application with its first design board, helpers that build
// layers on that board, and a text snapshot of the whole tree for exact undo and redo checks.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <string>
#include <vector>

#include "support/board_fixtures.h"
#include "support/board_test.h"
#include "core/event/event_dispatcher.h"
#include "core/graphic/layer/feature/nv_anchor_point_overlayer.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "graphic_plugin_ffi/graphic_bindings.h"
#include "platform/pointer_event.h"
#include "support/layer_fixtures.h"
#include "support/build_paths.h"

namespace dfx {


inline std::string num(double v) {
    double r = std::round(v * 100) / 100;
    if (r == 0) r = 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", r);
    return buf;
}

inline std::string rect(const std::optional<QRectF>& r) {
    if (!r) return "none";
    return num(r->left()) + "," + num(r->top()) + " " + num(r->width()) + "x" + num(r->height());
}

inline void rows(const LayerPtr& l, int depth, std::vector<std::string>& out) {
    out.push_back(std::string(size_t(depth) * 2, ' ') + typeid(*l).name() + " " + l->id.toStdString() +
                  " anc=" + l->ancestorId.toStdString() + (l->isVisible() ? " visible" : " hidden") +
                  (l->isDeleted() ? " deleted" : "") + " angle=" + num(l->angle) +
                  " bounds=" + rect(l->boundingBox(false)));
    for (const LayerPtr& c : l->children) rows(c, depth + 1, out);
}

// Class, id, ancestor, visibility, deleted flag, angle and bounds of every layer, depth first in
// paint order (feature layers included).
inline std::vector<std::string> snapshot(const LayerProvider& provider) {
    std::vector<std::string> out;
    for (const LayerPtr& l : provider.layers) rows(l, 0, out);
    return out;
}

// As snapshot, without the selection overlays (undo and redo take them away).
inline std::vector<std::string> designSnapshot(const LayerProvider& provider) {
    std::vector<std::string> out;
    for (const LayerPtr& l : provider.layers) {
        if (!isOverlayer(l)) rows(l, 0, out);
    }
    return out;
}

inline std::shared_ptr<TextLayer> text(double x, double y, double w = 80, double h = 40) {
    auto t = std::make_shared<TextLayer>(fx::rectPath(x, y, w, h), fx::fillStyle(0xFF0000FF), QByteArray(), "Aclonica",
                                         64, "Hi");
    return t;
}

// A mouse event of the select tool at a canvas point.
inline PointerEvent pointer(PointerPhase phase, QPointF at, int buttons) {
    PointerEvent p;
    p.phase = phase;
    p.kind = PointerDeviceKind::mouse;
    p.buttons = buttons;
    p.localPosition = at;
    return p;
}

class DispatchTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        GraphicBindings::setLibraryPath(build_paths::graphicLibrary());
        board = app->paintingBoard();
        firstPaint(*board);
        bus.clear();
    }
    void dispatch(const UserInterfaceEvent& e, const PointerEvent* pointer = nullptr) {
        EventDispatcher::dispatch(e, nullptr, pointer);
    }
    // The design layers, bottom first.
    LayerList design() {
        LayerList out = provider().getLayers();
        std::reverse(out.begin(), out.end());
        return out;
    }
    double zoom() { return board->getScale(); }

    bfx::BusRecorder bus;
};

}  // namespace dfx
