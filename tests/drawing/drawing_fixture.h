#pragma once
// The drawing tests: the registered application's first design board at zoom 1 after its first
// paint, sessions entered through the dispatcher as the shortcuts do, the pointer handed to the
// current session's handler as the canvas does, and a recorder of the layer-tree notices.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "core/application/application.h"
#include "core/event/dirty_event.h"
#include "core/event/event_dispatcher.h"
#include "core/graphic/history/create_history.h"
#include "core/graphic/layer/feature/nv_anchor_point_overlayer.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/tool_handler/layer_handler.h"
#include "platform/pointer_event.h"
#include "support/board_test.h"
#include "support/test_util.h"

namespace dfx {

inline PointerEvent pointer(PointerPhase phase, QPointF at, int buttons,
                            PointerDeviceKind kind = PointerDeviceKind::mouse, QPointF delta = {}) {
    PointerEvent p;
    p.phase = phase;
    p.kind = kind;
    p.buttons = buttons;
    p.localPosition = at;
    p.delta = delta;
    return p;
}

class DrawingTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        board = app->paintingBoard();
        firstPaint(*board);
        testutil::drainEvents();
    }

    void enter(std::shared_ptr<UserInterfaceSession> session) { EventDispatcher::dispatch(UserSessionEvent(session)); }
    LayerHandler& handler() { return app->getLayerHandler(); }

    void hover(QPointF at, PointerDeviceKind kind = PointerDeviceKind::mouse) {
        _last = at;
        handler().onPointerHover(pointer(PointerPhase::hover, at, 0, kind));
    }
    void press(QPointF at, int buttons = PointerEvent::kPrimaryButton, PointerDeviceKind kind = PointerDeviceKind::mouse) {
        _last = at;
        _buttons = buttons;
        handler().onPointerDown(pointer(PointerPhase::down, at, buttons, kind));
    }
    // Moves with the pressed buttons to `to` in equal steps, each with its delta.
    void moveTo(QPointF to, int steps = 1, PointerDeviceKind kind = PointerDeviceKind::mouse) {
        const QPointF from = _last;
        for (int i = 1; i <= steps; ++i) {
            const QPointF at = from + (to - from) * (double(i) / steps);
            handler().onPointerMove(pointer(PointerPhase::move, at, _buttons, kind, at - _last));
            _last = at;
        }
    }
    void release(PointerDeviceKind kind = PointerDeviceKind::mouse) {
        handler().onPointerUp(pointer(PointerPhase::up, _last, 0, kind));
        _buttons = 0;
    }
    // Hover, press and release at one spot, as a mouse click does.
    void click(QPointF at, int buttons = PointerEvent::kPrimaryButton) {
        hover(at);
        press(at, buttons);
        release();
    }
    void drag(QPointF from, QPointF to, int steps = 4) {
        hover(from);
        press(from);
        moveTo(to, steps);
        release();
    }

    LayerProvider& provider() { return *board->layerProvider; }
    SelectProvider& selector() { return *board->selectProvider; }
    bool onBoard(const LayerPtr& l) {
        return std::find(provider().layers.begin(), provider().layers.end(), l) != provider().layers.end();
    }
    template <class T>
    int countOnBoard() {
        return int(std::count_if(provider().layers.begin(), provider().layers.end(),
                                 [](const LayerPtr& l) { return dynamic_cast<const T*>(l.get()) != nullptr; }));
    }
    bool inSelectToolWithFolderTarget() {
        auto* s = dynamic_cast<SelectToolSession*>(&app->sessionCategory());
        return s && typeid(*s) == typeid(SelectToolSession) && s->target == SelectorTarget::folder;
    }
    QImage render(QSize size = QSize(800, 600)) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        board->paint(painter, QSizeF(size));
        return image;
    }

    // Saves the picture as drawing_<name>.png in $PENWICK_TEST_OUTPUT, when set, for a look.
    static void keep(const QImage& image, const char* name) {
        if (const QByteArray dir = qgetenv("PENWICK_TEST_OUTPUT"); !dir.isEmpty())
            image.save(QDir(QString::fromUtf8(dir)).filePath(QStringLiteral("drawing_%1.png").arg(QLatin1String(name))));
    }

    PaintingBoard* board = nullptr;

private:
    QPointF _last;
    int _buttons = 0;
};

// Every layer-tree notice fired while it lives.
struct TreeNotices {
    std::vector<LayerTreeOperation> types;
    EventSubscription sub = eventBus().onAny([this](const EventBus::Event& e) {
        if (auto t = dynamic_cast<const LayerTreeDirtyEvent*>(e.get())) types.push_back(t->type);
    });
    int count(LayerTreeOperation type) {
        testutil::drainEvents();
        return int(std::count(types.begin(), types.end(), type));
    }
};

}  // namespace dfx
