#pragma once
// The tool tests: a registered application with its first design board at zoom 1 (or the output
// board with a mat), a fed key set, and builders of key and pointer events.
#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QPainter>

#include "core/application/application.h"
#include "core/event/event_translate.h"
#include "core/graphic/layer/feature/nv_multiple_over_layer.h"
#include "core/graphic/layer/feature/nv_tools_overlayer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/painting_board/design_board.h"
#include "core/tool_handler/layer_handler.h"
#include "graphic_plugin_ffi/graphic_bindings.h"
#include "platform/pointer_event.h"
#include "support/board_test.h"
#include "support/layer_fixtures.h"
#include "support/test_util.h"
#include "support/build_paths.h"

namespace tfx {

inline QKeyEvent keyEvent(QEvent::Type type, int key, quint32 scanCode = 0, bool autoRepeat = false) {
    const int code = key & ~int(Qt::KeypadModifier);
    const Qt::KeyboardModifiers mods = (key & int(Qt::KeypadModifier)) ? Qt::KeypadModifier : Qt::NoModifier;
    return QKeyEvent(type, code, mods, scanCode, 0, 0, QString(), autoRepeat);
}

inline PointerEvent pointer(PointerPhase phase, QPointF at, int buttons = PointerEvent::kPrimaryButton,
                            QPointF delta = {}, int id = 0) {
    PointerEvent p;
    p.phase = phase;
    p.buttons = buttons;
    p.localPosition = at;
    p.delta = delta;
    p.pointer = id;
    return p;
}

inline PointerEvent wheel(double dy) {
    PointerEvent p;
    p.scrollDelta = QPointF(0, dy);
    return p;
}

// Public: the table tests hand the fixture to their rows.
class ToolsTest : public BoardTest {
public:
    void SetUp() override {
        BoardTest::SetUp();
        GraphicBindings::setLibraryPath(build_paths::graphicLibrary());
        ModifiersDispatcher::instance().heldButton = MouseButton::none;
        board = app->paintingBoard();
        firstPaint(*board);
        testutil::drainEvents();
    }
    void TearDown() override {
        ModifiersDispatcher::instance().heldButton = MouseButton::none;
        BoardTest::TearDown();
    }
    Application& application() { return *app; }
    GestureProvider& gesture() { return *board->gestureProvider; }
    std::shared_ptr<NVToolsOverlayer> frame() { return std::dynamic_pointer_cast<NVToolsOverlayer>(selector().overlay); }
    bool frameShown() {
        for (const LayerPtr& l : provider().layers)
            if (dynamic_cast<NVToolsOverlayer*>(l.get())) return true;
        return false;
    }
    // Key down and up through the translator, as the main window hands them on.
    void down(int key, quint32 scanCode = 0) {
        QKeyEvent e = keyEvent(QEvent::KeyPress, key, scanCode);
        EventTranslate::translate(&e);
    }
    void up(int key, quint32 scanCode = 0) {
        QKeyEvent e = keyEvent(QEvent::KeyRelease, key, scanCode);
        EventTranslate::translate(&e);
    }

    // The pointer through the current session's handler, as the canvas hands it on.
    LayerHandler& handler() { return app->getLayerHandler(); }
    void hover(QPointF at) { handler().onPointerHover(pointer(PointerPhase::hover, at, 0)); }
    void press(QPointF at, int id = 0) {
        _last = at;
        handler().onPointerDown(pointer(PointerPhase::down, at, PointerEvent::kPrimaryButton, {}, id));
    }
    // Moves to `to` in `steps` equal steps, each with its delta.
    void moveTo(QPointF to, int steps = 1, int id = 0) {
        const QPointF from = _last;
        for (int i = 1; i <= steps; ++i) {
            const QPointF at = from + (to - from) * (double(i) / steps);
            handler().onPointerMove(pointer(PointerPhase::move, at, PointerEvent::kPrimaryButton, at - _last, id));
            _last = at;
        }
    }
    void release(int id = 0) { handler().onPointerUp(pointer(PointerPhase::up, _last, 0, {}, id)); }
    // Hover, press, drag and release: what a user does with a handle.
    void drag(QPointF from, QPointF to, int steps = 4) {
        hover(from);
        press(from);
        moveTo(to, steps);
        release();
    }
    // Moves the view so the board's top-left lies at `topLeft`, as a pan does.
    void placeBoardAt(QPointF topLeft) {
        const QPointF d = topLeft - board->boardLayerBounds()->topLeft();
        for (const LayerPtr& l : LayerList(provider().layers)) l->transform(Matrix4::translation(d.x(), d.y()));
    }
    void paintBoard() {
        QImage image(1000, 800, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        board->paint(painter, QSizeF(1000, 800));
    }


private:
    QPointF _last;
};

}  // namespace tfx
