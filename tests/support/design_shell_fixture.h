#pragma once
// The design page over the registered application's first design board, laid out at zoom 1 with
// its top-left corner at the origin, and the cache folder in the test's own directory.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "core/graphic/layer/feature/nv_painting_board_layer.h"
#include "core/painting_board/painting_board.h"
#include "core/utils/event_utils.h"
#include "foundation/config/global_instance.h"
#include "pages/canvas_design/design_shell/design_shell_controller.h"
#include "pages/canvas_design/design_shell/design_shell_widget.h"
#include "platform/matrix4.h"
#include "support/board_fixtures.h"
#include "support/board_test.h"
#include "support/test_util.h"

class DesignShellTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        _savedPaths = GlobalInstance::instance().paths;
        GlobalInstance::instance().paths = AppPaths::under(dir.filePath(QStringLiteral("app")));
        board = app->paintingBoard();
        firstPaint(*board);
    }
    void TearDown() override {
        page.reset();
        testutil::drainEvents();
        GlobalInstance::instance().paths = _savedPaths;
        BoardTest::TearDown();
    }

    // A hidden page never paints, so the output board keeps the folder as MAKE left it.
    DesignShellWidget& build(bool shown = true) {
        page = std::make_unique<DesignShellWidget>();
        page->resize(1280, 800);
        if (shown) page->show();
        return *page;
    }
    DesignShellController& controller() { return *page->controller(); }

    double zoom() const { return board->boardLayerBounds()->width() / EventUtils::kBoardSide; }
    // Scales the view about the origin to the zoom, as a canvas zoom does.
    void zoomTo(double ratio) {
        const double f = ratio / zoom();
        bfx::applyView(*board, Matrix4::scaling(f, f));
    }

    std::unique_ptr<DesignShellWidget> page;

private:
    AppPaths _savedPaths;
};
