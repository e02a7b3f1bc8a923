/*
 * Checks how boards are created, switched, deleted and reset, and that the centre holding them
 * keeps track of the current one. The tests act mostly through the application and then read the
 * centre's lists, indexes and isCurrent flags, so a change is checked both as paintingBoard() and
 * in the stored state. Each test starts with a fresh fixture; within a test, center().dispose()
 * goes back to a single empty design board. That reset also reads the unit preference again, which
 * the unit test relies on.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "support/board_fixtures.h"

using fx::square;

namespace {

class ArtBoardCenterTest : public AppFixture {
protected:
    // Creates design boards until there are n.
    std::vector<DesignBoard*> designBoards(int n) {
        while (int(center().getTypeBoards<DesignBoard>().size()) < n) app->createPaintingBoard<DesignBoard>();
        // n must be at most 8: a ninth board is refused, so the loop above would not end. Boards
        // that already exist count towards n.
        return center().getTypeBoards<DesignBoard>();
    }
    // Counts over boards of all types, so a flag left behind on a board that is no longer current
    // shows up as 2.
    int currentFlags() {
        int n = 0;
        for (const auto& b : center().boards) n += b->isCurrent;
        return n;
    }
};

TEST_F(ArtBoardCenterTest, ANinthDesignBoardIsRefusedAndChangesNothing) {
    // The fourth board is made current, not the last, so a refused creation that still moved the
    // selection would be noticed.
    auto boards = designBoards(8);
    app->changeCanvasBoardById(boards[3]->id);
    EXPECT_EQ(app->createPaintingBoard<DesignBoard>(), nullptr);
    EXPECT_EQ(center().getTypeBoards<DesignBoard>().size(), 8u);
    EXPECT_EQ(app->paintingBoard(), boards[3]);
    EXPECT_TRUE(boards[3]->isCurrent);
    EXPECT_EQ(currentFlags(), 1);
}

TEST_F(ArtBoardCenterTest, ANewBoardTakesRescaledCopiesOfTheClipboardAndThePastePosition) {
    auto* first = app->getTypeBoard<DesignBoard>();
    // Drops the commands the board sends while painting, so none of them alters the zoom set
    // below.
    first->dispatchCommand = [](const UserInterfaceEvent&) {};
    QImage canvas(200, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    first->paint(painter, QSizeF(200, 100));  // the view exists once the board has painted
    bfx::applyView(*first, Matrix4::scaling(0.5, 0.5));
    ASSERT_DOUBLE_EQ(first->getScale(), 0.5);
    auto a = square(10, 10, 10), b = square(40, 0, 20);
    first->setClipBoardLayerDatas({a, b});
    app->lastMousePosition = QPointF(12, 34);

    auto* second = app->createPaintingBoard<DesignBoard>();
    ASSERT_TRUE(second);
    EXPECT_FALSE(first->isCurrent);
    EXPECT_TRUE(second->isCurrent);
    ASSERT_EQ(second->clipBoardLayerDatas.size(), 2u);
    EXPECT_NE(second->clipBoardLayerDatas[0], a);
    EXPECT_NE(second->clipBoardLayerDatas[0]->id, a->id) << "copies with new ids";
    // The first board is at scale 0.5 and the new one at 1, so the copies grow by 1 / 0.5 = 2: the
    // square at (10, 10) with side 10 becomes one at (20, 20) with side 20.
    EXPECT_EQ(second->clipBoardLayerDatas[0]->boundingBox(), QRectF(20, 20, 20, 20));
    EXPECT_EQ(second->clipBoardLayerDatas[1]->boundingBox(), QRectF(80, 0, 40, 40));
    EXPECT_EQ(a->boundingBox(), QRectF(10, 10, 10, 10)) << "the originals stay";
    EXPECT_EQ(second->gestureProvider->mousePos, QPointF(12, 34));

    // The paste position travels with the clipboard: lastMousePosition has not been reset, yet a
    // board made from an empty clipboard gets none.
    second->setClipBoardLayerDatas({});
    auto* third = app->createPaintingBoard<DesignBoard>();
    EXPECT_TRUE(third->clipBoardLayerDatas.empty()) << "the second board's clipboard was empty";
    EXPECT_FALSE(third->gestureProvider->mousePos);
}

TEST_F(ArtBoardCenterTest, DeletingTheOnlyDesignBoardLeavesANewEmptyCurrentOne) {
    auto* only = app->getTypeBoard<DesignBoard>();
    const QString id = only->id;
    app->deleteCanvasBoardById(id);
    auto boards = center().getTypeBoards<DesignBoard>();
    ASSERT_EQ(boards.size(), 1u);
    // The differing id shows that the board was replaced, not merely emptied.
    EXPECT_NE(boards[0]->id, id);
    EXPECT_TRUE(boards[0]->isCurrent);
    EXPECT_EQ(center().designIndex, 0);
    EXPECT_FALSE(boards[0]->layerProvider->isNotEmpty());
}

TEST_F(ArtBoardCenterTest, DeleteIndexRules) {
    struct Case {
        int count, current, deleted, expectCurrent;  // expectCurrent: position among the boards before deletion
    };
    const Case cases[] = {
        {3, 1, 0, 1},  // A, B, C with B current: deleting A keeps B (now index 0)
        {3, 1, 1, 0},  // deleting B makes A current
        {3, 1, 2, 1},  // deleting C keeps B
        {2, 0, 0, 1},  // A, B with A current: deleting A makes B current at index 0
    };
    for (const Case& c : cases) {
        // Back to one board, so that designBoards gives exactly the case's count whatever the
        // previous case left.
        center().dispose();
        auto boards = designBoards(c.count);
        app->changeCanvasBoardById(boards[size_t(c.current)]->id);
        // Taken before the deletion, as positions shift afterwards. Comparing pointers shows which
        // board became current, where an index could agree by chance.
        DesignBoard* expected = boards[size_t(c.expectCurrent)];
        app->deleteCanvasBoardById(boards[size_t(c.deleted)]->id);
        EXPECT_EQ(app->paintingBoard(), expected) << c.count << " " << c.current << " " << c.deleted;
        EXPECT_TRUE(expected->isCurrent);
        EXPECT_EQ(center().getTypeBoards<DesignBoard>().size(), size_t(c.count - 1));
        EXPECT_EQ(currentFlags(), 1);
    }
    // An unknown id deletes nothing: the last case went from two boards to one, and one remains.
    app->deleteCanvasBoardById("no such board");
    EXPECT_EQ(center().getTypeBoards<DesignBoard>().size(), 1u);
}

TEST_F(ArtBoardCenterTest, DeletingTheOutputBoardKeepsTheOutputIndex) {
    // The output session has to be active first, since paintingBoard() answers for the current
    // session's kind of board.
    use<CanvasOutputSession>();
    auto* out1 = app->createPaintingBoard<OutputBoard>(QByteArray("font"));
    auto* out2 = app->createPaintingBoard<OutputBoard>(QByteArray("font"));
    EXPECT_EQ(center().outputIndex, 1);
    EXPECT_EQ(app->paintingBoard(), out2);
    EXPECT_TRUE(out1->cutMatLayout);
    app->deleteCanvasBoardById(out2->id);
    // The index still says 1 while only position 0 is filled, so there is no current board. The
    // next output board takes position 1 and the kept index is valid again.
    EXPECT_EQ(center().outputIndex, 1) << "unchanged";
    EXPECT_EQ(app->paintingBoard(), nullptr);
    auto* out3 = app->createPaintingBoard<OutputBoard>(QByteArray("font"));
    EXPECT_EQ(center().outputIndex, 1);
    EXPECT_EQ(app->paintingBoard(), out3);
    EXPECT_EQ(center().getCurrentBoards(app->sessionCategory()).size(), 2u);
    EXPECT_EQ(center().getTypeBoards<DesignBoard>().size(), 1u);
}

TEST_F(ArtBoardCenterTest, TheDisplayUnitComesFromThePreferenceWhenItNamesOne) {
    EXPECT_EQ(center().sizeUnit, SizeUnit::inch);
    Preferences& prefs = GlobalInstance::instance().ensurePreferences();
    prefs.setString("local_selected_sizeUnit_key", "mm");
    // Storing the preference does not change the unit by itself; the centre picks it up when it is
    // disposed.
    center().dispose();
    EXPECT_EQ(center().sizeUnit, SizeUnit::mm);
    EXPECT_EQ(app->paintingBoard()->sizeUnit(), SizeUnit::mm);
    prefs.setString("local_selected_sizeUnit_key", "furlong");
    center().dispose();
    EXPECT_EQ(center().sizeUnit, SizeUnit::mm) << "a label that names no unit keeps the unit";
    prefs.setString("local_selected_sizeUnit_key", "px");
    // The old application goes before a new one starts, to show that start-up reads the preference
    // too.
    app->registerInstance(nullptr);
    startApp();
    EXPECT_EQ(center().sizeUnit, SizeUnit::px);
}

TEST_F(ArtBoardCenterTest, UpdatingTheUnitKeepsThePreference) {
    center().updateSizeUnit(SizeUnit::cm);
    EXPECT_EQ(center().sizeUnit, SizeUnit::cm);
    // The unit changes for the running centre only; nothing is stored under the key, so the lookup
    // comes back empty.
    EXPECT_FALSE(GlobalInstance::instance().ensurePreferences().getString("local_selected_sizeUnit_key"));
}

TEST_F(ArtBoardCenterTest, UnitConversionsAndTheZoomOfAFreshBoard) {
    PaintingBoard* board = app->paintingBoard();
    EXPECT_EQ(board->getScale(), 1);
    // Expected inches for the value 254 in each unit: 254 / 25.4 = 10 for mm, 254 / 2.54 = 100 for
    // cm, 254 / 100 = 2.54 for px, and unchanged for inch.
    const std::pair<SizeUnit, double> cases[] = {
        {SizeUnit::mm, 10}, {SizeUnit::cm, 100}, {SizeUnit::px, 2.54}, {SizeUnit::inch, 254}};
    for (const auto& [unit, inches] : cases) {
        center().sizeUnit = unit;
        EXPECT_DOUBLE_EQ(board->toInchBySizeUnit(254), inches) << SizeUnitExt::name(unit).toStdString();
    }
}

TEST_F(ArtBoardCenterTest, DisposeLeavesOneEmptyCurrentBoardAndDisposesTheOthers) {
    auto boards = designBoards(3);
    auto s = square(0, 0);
    boards[1]->layerProvider->addLayer(s);
    boards[1]->selectProvider->addLayer(s);
    boards[1]->gestureProvider->mousePos = QPointF(1, 1);
    app->changeCanvasBoardById(boards[1]->id);
    // Keep the old board alive through the provider's undo record to watch what dispose did.
    LayerProvider* provider = boards[1]->layerProvider.get();
    // The added square left one undo record, so finding the stack empty later proves that dispose
    // cleared it.
    EXPECT_EQ(provider->undoStack.size(), 1u);
    // Disposing a board directly empties it but leaves it in the centre's list, so provider can
    // still be read. It is a plain pointer and must not be used after center().dispose() below.
    boards[1]->dispose();
    EXPECT_FALSE(boards[1]->selectProvider->isSelected());
    EXPECT_FALSE(boards[1]->gestureProvider->mousePos);
    EXPECT_TRUE(provider->undoStack.empty());
    EXPECT_TRUE(provider->layers.empty()) << "the board layer goes too";

    center().dispose();
    ASSERT_EQ(center().boards.size(), 1u);
    EXPECT_TRUE(center().boards[0]->isCurrent);
    EXPECT_EQ(center().designIndex, 0);
}

}  // namespace
