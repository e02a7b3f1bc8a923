/*
 * Starts an application with its preferences in a temporary folder and paints one frame, so a
 * benchmark can work on the board at once. The application is registered before it is initialised,
 * and it stays registered when the scene ends.
 */
#pragma once
// A running Application with its design board, for the benchmarks that drive operations on it.
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include "core/application/application.h"
#include "core/painting_board/painting_board.h"
#include "foundation/config/global_instance.h"
#include "foundation/log/logger_manager.h"

struct AppBoardScene {
    QTemporaryDir dir;
    QWidget context;
    PaintingBoard* board = nullptr;

    AppBoardScene() {
        LoggerManager::instance().setConsoleEnabled(false);
        GlobalInstance::instance().setPreferences(std::make_unique<Preferences>(dir.filePath("prefs.json")));
        auto app = std::make_unique<Application>(&context);
        // Taken before the move below leaves app empty.
        Application* a = app.get();
        Application::registerInstance(std::move(app));
        a->onInit();
        board = a->paintingBoard();
        // Set before the first paint, so commands raised while painting are dropped.
        board->dispatchCommand = [](const UserInterfaceEvent&) {};
        paint();
    }

    // One full frame at 1920 x 1080.
    void paint() {
        QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        board->paint(painter, QSizeF(1920, 1080));
    }
};
