#pragma once
// A design board painted frame after frame while the pointer drags across it: the harness of the
// drag benchmarks.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "bench_util.h"
#include "core/painting_board/design_board.h"
#include "core/tool_handler/layer_handler.h"

// The board painted into a desktop-sized picture, as the canvas paints a frame.
struct BoardFrame {
    explicit BoardFrame(PaintingBoard* b) : board(b), image(1920, 1080, QImage::Format_ARGB32_Premultiplied) {}
    // The first frame, whose commands to a window are dropped: there is none.
    void first() {
        board->dispatchCommand = [](const UserInterfaceEvent&) {};
        (*this)();
        board->dispatchCommand = nullptr;
    }
    void operator()() {
        image.fill(Qt::white);
        QPainter p(&image);
        board->paint(p, QSizeF(1920, 1080));
    }
    PaintingBoard* board;
    QImage image;
};

struct DragFigures {
    std::vector<double> wall, cpu;
    void print(const char* what) const {
        std::printf("%s, %zu frames: median %.2f ms, worst %.2f ms; CPU median %.2f ms, worst %.2f ms\n", what,
                    wall.size(), median(wall), *std::max_element(wall.begin(), wall.end()), median(cpu),
                    *std::max_element(cpu.begin(), cpu.end()));
    }
};

// `drags` drags of 60 moves of `step` from `start`, back and forth, a frame after each move; the
// first warms up and is left out. Posted events are delivered after each pointer event, as the
// window's loop would. `pressed` says whether the press took; nothing when one did not.
inline std::optional<DragFigures> timedDrags(LayerHandler& handler, QPointF start, QPointF step, int drags,
                                             const std::function<void()>& frame,
                                             const std::function<bool()>& pressed = {}) {
    const auto deliver = [] { QCoreApplication::sendPostedEvents(); };
    DragFigures figures;
    for (int drag = 0; drag < drags; ++drag) {
        const QPointF d = drag % 2 ? -step : step;
        QPointF at = drag % 2 ? start + step * 60 : start;
        handler.onPointerHover(pointer(PointerPhase::hover, at));
        handler.onPointerDown(pointer(PointerPhase::down, at));
        deliver();
        if (pressed && !pressed()) {
            std::printf("the press at drag %d took nothing\n", drag);
            return std::nullopt;
        }
        std::vector<double> ms, cpu, moves;
        for (int i = 0; i < 60; ++i) {
            QElapsedTimer t;
            t.start();
            const double c0 = threadCpuMs();
            at += d;
            handler.onPointerMove(pointer(PointerPhase::move, at, d));
            deliver();
            moves.push_back(t.nsecsElapsed() / 1e6);
            frame();
            ms.push_back(t.nsecsElapsed() / 1e6);
            cpu.push_back(threadCpuMs() - c0);
        }
        handler.onPointerUp(pointer(PointerPhase::up, at));
        deliver();
        frame();
        if (drag == 0) continue;  // warm-up
        figures.wall.insert(figures.wall.end(), ms.begin(), ms.end());
        figures.cpu.insert(figures.cpu.end(), cpu.begin(), cpu.end());
        std::printf("drag %d: median %.2f ms, worst %.2f ms (CPU median %.2f, worst %.2f; the move step alone %.2f)\n",
                    drag, median(ms), *std::max_element(ms.begin(), ms.end()), median(cpu),
                    *std::max_element(cpu.begin(), cpu.end()), median(moves));
    }
    return figures;
}
