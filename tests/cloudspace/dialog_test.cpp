// The real save dialog over devcloud: its frame, the modal barrier, the name field in each mode,
// the folder rows and the empty file area.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "cloudspace/space_fixture.h"
#include "localization/string_ext.h"
#include "pages/save/save_production_widget.h"
#include "support/manual_ticker.h"
#include "widgets/modal_route/modal_route.h"

namespace {

// Runs each test on a real top-level window that serves as the ModalRoute main window, so SetUp
// must set and show it before open() is called. Animation time comes from the manual ticker and
// moves only when a test advances it.
class SaveDialogTest : public sfx::SpaceTest {
protected:
    void SetUp() override {
        sfx::SpaceTest::SetUp();
        window.setGeometry(0, 0, 1400, 900);
        ModalRoute::setMainWindow(&window);
        window.show();
        testutil::drainEvents();
    }
    void TearDown() override {
        // The order matters: the routes are popped, the ticker is advanced so that closing
        // animations can run out, and only then are deferred deletions delivered. They are sent by
        // hand because plain event processing outside a running event loop does not carry them
        // out. The main window pointer is cleared last, before the window member is destroyed.
        for (ModalRoute* r : ModalRoute::openRoutes()) r->pop();
        clock.ticker->advance(400);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ModalRoute::setMainWindow(nullptr);
        sfx::SpaceTest::TearDown();
    }
    // Returns the dialog once its first file page is in: current is the number of the next page to
    // ask for, so it passes 1 when page one has been taken. The later wait on a false condition is
    // simply a pause of 50 ms that keeps events running.
    SaveProductionWidget* open(int fileType = 0, std::optional<int> mode = std::nullopt,
                               std::optional<QList<ImageFileInfo>> info = std::nullopt) {
        auto* w = SaveProductionWidget::open(&window, fileType, mode, std::move(info));
        w->controller()->toast = [this](const QString& t) { toasts << t; };
        clock.ticker->advance(400);
        EXPECT_TRUE(testutil::waitUntil([&] { return w->controller()->current > 1; }));
        testutil::waitUntil([&] { return false; }, 50);
        return w;
    }

    // Declared before the window, so it is destroyed after it, and widgets going down with the
    // window still find the manual ticker in place.
    ManualTickerScope clock;
    QWidget window;
};

TEST_F(SaveDialogTest, TheDialogIs1050By686TitledSaveAndAPressOutsideKeepsIt) {
    SaveProductionWidget* w = open();
    EXPECT_EQ(w->box()->size(), QSize(1050, 686));
    EXPECT_EQ(w->titleLabel()->text(), StringExt::localString(QStringLiteral("SAVE")));
    ModalRoute* route = ModalRoute::of(w);
    ASSERT_NE(route, nullptr);
    // The box leaves 350 px of the width and 214 px of the height uncovered, so a press this near
    // the route's corner is meant for the barrier, not the box.
    QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5));
    testutil::drainEvents();
    EXPECT_FALSE(route->isPopped());
    EXPECT_EQ(w->renameEditor()->maxLength(), 20);
    EXPECT_EQ(w->fileNameField()->maxLength(), 30);
    EXPECT_EQ(w->fileNameField()->text(), QStringLiteral("Untitled Document"));
    EXPECT_EQ(w->folderRows().size(), 2);
    EXPECT_EQ(w->cards().size(), 3);
}

TEST_F(SaveDialogTest, InASmallWindowTheDialogStaysInsideAndScrollsToEveryControl) {
    struct Row {
        QSize window;
        bool sideways, upAndDown;
    };
    // The box wants 1050 by 686. A width of 1000 is too narrow for it, a height of 600 too low,
    // and 900 by 560 falls short both ways.
    const Row rows[] = {{{1400, 900}, false, false}, {{1000, 900}, true, false}, {{1400, 600}, false, true},
                        {{900, 560}, true, true}};
    SaveProductionWidget* w = open();
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.window.width() << " x " << r.window.height());
        window.resize(r.window);
        testutil::drainEvents();
        ASSERT_EQ(w->size(), r.window) << "the dialog area is the window";
        // boundedTo takes the smaller value of each side separately: a 1000 by 900 window gives a
        // box of 1000 by 686.
        EXPECT_EQ(w->box()->size(), QSize(SaveProductionWidget::kWidth, SaveProductionWidget::kHeight).boundedTo(r.window));
        EXPECT_TRUE(w->rect().contains(w->box()->geometry()));
        // The visible region leaves out what parent widgets clip, so it equals the full rectangle
        // only if no edge is cut off.
        EXPECT_EQ(w->closeButton()->visibleRegion().boundingRect(), w->closeButton()->rect()) << "the close button is whole";
        QScrollBar* across = w->dialogScroll()->horizontalScrollBar();
        ASSERT_NE(w->scrollArea(), nullptr);
        QScrollBar* down = w->scrollArea()->verticalScrollBar();
        // The column, the 1-px line and the pane fill the full box exactly; the up-and-down scroll
        // bar takes some room from it.
        if (r.sideways) {
            // With only the height short, neither branch applies: the vertical bar's own width may
            // leave a small sideways range, which is accepted.
            EXPECT_GT(across->maximum(), 1);
        } else if (!r.upAndDown) {
            EXPECT_EQ(across->maximum(), 0);
            EXPECT_FALSE(across->isVisible());
        }
        EXPECT_EQ(down->maximum() > 0, r.upAndDown);
        // Scrolled to the far corner, the save button shows whole.
        across->setValue(across->maximum());
        down->setValue(down->maximum());
        testutil::drainEvents();
        EXPECT_EQ(w->saveButton()->visibleRegion().boundingRect(), w->saveButton()->rect()) << "the save button is whole";
        // Both bars go back to the start, so the next size is checked from the unscrolled
        // position.
        across->setValue(0);
        down->setValue(0);
    }
}

TEST_F(SaveDialogTest, InModeTwoTheNameFieldIsDisabledAndProjectIsGreyed) {
    server->clearSpace(email());
    server->addSpaceFolder(email(), 1, "AI");
    SaveProductionWidget* w = open(1, 2, QList<ImageFileInfo>{{QStringLiteral("http://x/a.png"), 3}});
    EXPECT_FALSE(w->fileNameField()->isEnabled());
    const QImage label = w->projectLabel()->grab().toImage();
    bool grey = false, dark = false;
    for (int y = 0; y < label.height(); ++y) {
        for (int x = 0; x < label.width(); ++x) {
            const QColor c = label.pixelColor(x, y);
            // Grey means red within 5 of 201 and blue within 5 of 212. A red value under 144
            // counts as dark, and one such pixel would show that the label is still drawn in its
            // normal colour.
            grey = grey || (std::abs(c.red() - 0xC9) < 6 && std::abs(c.blue() - 0xD4) < 6);
            dark = dark || c.red() < 0x90;
        }
    }
    EXPECT_TRUE(grey);
    EXPECT_FALSE(dark);
    EXPECT_TRUE(w->saveButton()->isEnabled());
}

TEST_F(SaveDialogTest, WhileSavingTheFieldIsDisabledAndFurtherPressesStartNothing) {
    drawTwoShapes();
    SaveProductionWidget* w = open();
    // Slows the upload, so the second press arrives while the first save is still running.
    server->addFault({"POST", sw("/userspace/files/upload"), 0, "", 600});
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(w->controller()->isSaving);
    EXPECT_FALSE(w->fileNameField()->isEnabled());
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    // A popped route may still be listed for a while, so either state counts as closed. A second
    // save would have shown up as a second upload by then.
    ASSERT_TRUE(testutil::waitUntil([&] { return ModalRoute::openRoutes().isEmpty() || ModalRoute::openRoutes().front()->isPopped(); }));
    EXPECT_EQ(to("/userspace/files/upload").size(), 1u);
}

TEST_F(SaveDialogTest, ANamelessFolderRowCanBeSelectedAndAnEmptyFolderShowsNoData) {
    server->clearSpace(email());
    server->addSpaceFolder(email(), 0, "");
    server->addSpaceFolder(email(), 0, "Full");
    // Index 0 is the root and the newest folder follows it, so index 1 is "Full" and the nameless
    // folder comes last.
    const std::string full = designFolders()[1]["id"];
    server->addSpaceFile(email(), full, 0, "one", "<svg/>", "");
    SaveProductionWidget* w = open();
    ASSERT_EQ(w->folderRows().size(), 2);
    EXPECT_FALSE(w->emptyLabel()->isVisible());  // the first folder, "Full", has its card
    QPushButton* nameless = w->folderRows()[1];
    EXPECT_TRUE(nameless->text().isEmpty());
    // Read before the press, because rebuilding the rows may destroy this button.
    const QString id = nameless->property("folderId").toString();
    QTest::mouseClick(nameless, Qt::LeftButton);  // the rows are rebuilt with the new selection
    ASSERT_TRUE(testutil::waitUntil([&] { return w->controller()->current > 1; }));
    testutil::drainEvents();
    EXPECT_EQ(w->controller()->spaceId, id);
    EXPECT_TRUE(w->emptyLabel()->isVisible());
    EXPECT_EQ(w->emptyLabel()->text(), StringExt::localString(QStringLiteral("NO_DATA")));
}

}  // namespace
