#pragma once
// Tests of the layer operations: the registered application's first design board after its first
// paint, named shapes on it, the order of its top-level list, a full snapshot of its tree, and a
// recorder of the layer-tree notifications.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/event/dirty_event.h"
#include "core/graphic/layer/feature/nv_anchor_point_overlayer.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/nv_text_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/graphic/operation/layer_mutator_operation.h"
#include "core/painting_board/painting_board.h"
#include "support/board_test.h"
#include "support/test_util.h"

namespace lfx {

inline std::shared_ptr<ShapeLayer> shape(const QString& name, double x, double y, double w = 20, double h = 20,
                                         QRgb argb = 0xFFFF0000) {
    Path p;
    p.addRect(QRectF(x, y, w, h));
    auto s = std::make_shared<ShapeLayer>(p, PathStyle{FillStyle::fromColor(QColor::fromRgba(argb)), std::nullopt});
    s->layerName = name;
    return s;
}

template <class C = FolderLayer>
std::shared_ptr<C> container(const QString& name, std::initializer_list<LayerPtr> kids) {
    auto c = std::make_shared<C>();
    c->layerName = name;
    for (const LayerPtr& k : kids) c->addChild(k);
    return c;
}

inline std::string name(const LayerPtr& l) { return l->layerName.value_or(QStringLiteral("?")).toStdString(); }

inline std::string matrixText(const Matrix4& m) {
    std::string out;
    for (double v : m.data()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3f ", std::abs(v) < 5e-4 ? 0.0 : v);
        out += buf;
    }
    return out;
}

inline void rows(const LayerPtr& l, int depth, std::vector<std::string>& out) {
    std::string text;
    if (auto t = std::dynamic_pointer_cast<TextLayer>(l)) text = " text=" + t->text.toStdString();
    if (auto t = std::dynamic_pointer_cast<NVTextLayer>(l)) text = " label=" + t->text.toStdString();
    out.push_back(std::string(size_t(depth) * 2, ' ') + typeid(*l).name() + " " + l->id.toStdString() + " name=" +
                  l->layerName.value_or(QString()).toStdString() + text + " anc=" + l->ancestorId.toStdString() +
                  (l->isVisible() ? " visible" : " hidden") + (l->isDeleted() ? " deleted" : "") +
                  " m=" + matrixText(l->matrix));
    for (const LayerPtr& c : l->children) rows(c, depth + 1, out);
}

// Class, id, name, text, matrix, ancestor id and flags of every design layer, depth first in
// paint order.
inline std::vector<std::string> tree(const LayerProvider& provider) {
    std::vector<std::string> out;
    for (const LayerPtr& l : provider.layers) {
        if (!dynamic_cast<const FeatureLayer*>(l.get())) rows(l, 0, out);
    }
    return out;
}

// Every layer-tree notification fired while it lives.
struct TreeNotices {
    std::vector<LayerTreeOperation> types;
    EventSubscription sub = eventBus().onAny([this](const EventBus::Event& e) {
        if (auto t = dynamic_cast<const LayerTreeDirtyEvent*>(e.get())) types.push_back(t->type);
    });
    int count(LayerTreeOperation type) {
        testutil::drainEvents();
        return int(std::count(types.begin(), types.end(), type));
    }
    void clear() {
        testutil::drainEvents();
        types.clear();
    }
};

class LayerBoardTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        board = app->paintingBoard();
        paintBoard();
        testutil::drainEvents();
    }
    void TearDown() override {
        LayerProvider::newLayerDataListener() = nullptr;
        BoardTest::TearDown();
    }
    QImage paintBoard(QSize size = QSize(1000, 800)) { return firstPaint(*board, QSizeF(size)); }
    // Selects the layers after a paint has numbered them.
    void select(const LayerList& layers) {
        paintBoard();
        BoardTest::select(layers);
    }
    // The names of the top-level list after the board's own layers ("frame" for the selection
    // frame, "anchors" for the node-editing overlay).
    std::vector<std::string> order() {
        std::vector<std::string> out;
        for (const LayerPtr& l : provider().layers) {
            if (dynamic_cast<const NVToolsOverlayer*>(l.get())) out.push_back("frame");
            else if (dynamic_cast<const NVAnchorPointOverlayer*>(l.get())) out.push_back("anchors");
            else if (!dynamic_cast<const FeatureLayer*>(l.get())) out.push_back(name(l));
        }
        return out;
    }
    // No board, mat or grid layer lies above a design layer.
    bool furnitureBelowDesign() {
        bool design = false;
        for (const LayerPtr& l : provider().layers) {
            const bool feature = dynamic_cast<const FeatureLayer*>(l.get()) != nullptr;
            const bool overlay = dynamic_cast<const NVOverlayer*>(l.get()) != nullptr;
            if (!feature) design = true;
            else if (!overlay && design) return false;
        }
        return true;
    }
    static std::vector<std::string> names(const LayerList& list) {
        std::vector<std::string> out;
        for (const LayerPtr& l : list) out.push_back(name(l));
        return out;
    }

};

}  // namespace lfx
