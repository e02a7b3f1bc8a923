// Undo and redo of a grouping or an ungrouping rebuild the whole board: every container (imported
// folders, text containers, named and transformed folders) must come back as it was, with what it
// held, however many times the user steps back and forth.
#include <QFile>

#include "support/layer_board_fixture.h"
#include "core/provider/font_provider.h"

using namespace lfx;

namespace {
// Gives an empty array if the resource can't be opened. SetUp asserts on that, so a missing font
// ends the set-up there and does not lead to odd results later.
QByteArray bundledFont() {
    QFile f(QStringLiteral(":/assets/fonts/Aclonica.ttf"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

PathStyle black() { return PathStyle{FillStyle::fromColor(Qt::black), std::nullopt}; }
}  // namespace

// Sets up a board with many kinds of container for the tests below. Each test takes a snapshot,
// runs one operation and lets stepBackAndForth compare the whole board, so damage to a container
// that took no part in the operation is found too.
class GroupRoundTrip : public LayerBoardTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the lines after it already use app and provider().
        LayerBoardTest::SetUp();
        font = bundledFont();
        ASSERT_FALSE(font.isEmpty());
        // The font is set before the import, since the imported drawing contains text.
        app->fontProvider()->currentFontBytes = font;

        // An imported SVG: its folder holds a text, a group of two rectangles, and a text container.
        QFuture<void> imported = provider().addLayerFromSvgString(QStringLiteral(
            R"(<svg xmlns="http://www.w3.org/2000/svg"><text x="10" y="300" font-size="30">Hello</text>)"
            R"(<g><rect x="10" y="320" width="40" height="20"/><rect x="60" y="320" width="40" height="20"/></g></svg>)"));
        // The import finishes asynchronously. Reading getLayers() before it is done could miss the
        // new folder.
        ASSERT_TRUE(testutil::waitUntil([&] { return imported.isFinished(); }));
        // getLayers() lists the topmost layer first, so the folder just imported is at the front.
        importedFolder = std::dynamic_pointer_cast<FolderLayer>(provider().getLayers().front());
        ASSERT_TRUE(importedFolder);
        importedFolder->setLayerName(QStringLiteral("imported"));
        auto nestedLabel = std::make_shared<NVTextLayer>(font, black(), QStringLiteral("nested"));
        nestedLabel->transform(Matrix4::translation(200, 300));
        importedFolder->addChild(nestedLabel);

        auto label = std::make_shared<NVTextLayer>(font, black(), QStringLiteral("top"));
        label->setLayerName(QStringLiteral("label"));
        label->transform(Matrix4::translation(300, 20));
        label->updateLayerAncestorId(label->id);

        named = container("named", {shape("n0", 400, 100), shape("n1", 440, 100)});
        named->updateLayerAncestorId(named->id);
        named->transform(Matrix4::translation(15, 25));
        // A nested layer that was deleted stays in its parent's list with this flag set. Having
        // one in the start state makes the rebuilds deal with that case too.
        named->children[1]->layerHelper.deleted = true;

        // A covers 10 to 50 and B covers 30 to 70 in both directions. The overlap is what lets the
        // rendering test see which of the two is on top.
        a = shape("A", 10, 10, 40, 40, 0xFFFF0000);
        b = shape("B", 30, 30, 40, 40, 0xFF0000FF);
        put({label, named, a, b});
        // Each test expects exactly one record after its own operation, so what the set-up pushed
        // has to go.
        provider().undoStack.clear();  // the import's own record
        // A lower limit on the snapshot, so that an import which brought in too little stops the
        // tests here and does not let them pass on a poor board.
        ASSERT_GE(tree(provider()).size(), 12u);
    }

    // Undo, redo, undo, redo: the board equals `before` after each undo and `after` after each redo.
    void stepBackAndForth(const std::vector<std::string>& before) {
        // The operation must already have run when this is called, and `before` must have been
        // taken ahead of it. If the two were equal, the comparisons below would prove nothing.
        const auto after = tree(provider());
        ASSERT_NE(after, before);
        // The second round starts from a board that undo and redo have themselves rebuilt, so
        // anything lost in the first rebuild shows up here.
        for (int round = 0; round < 2; ++round) {
            provider().undo();
            EXPECT_EQ(tree(provider()), before) << "after undo " << round;
            provider().redo();
            EXPECT_EQ(tree(provider()), after) << "after redo " << round;
        }
    }

    QByteArray font;
    std::shared_ptr<FolderLayer> importedFolder;
    std::shared_ptr<FolderLayer> named;
    std::shared_ptr<ShapeLayer> a, b;
};

TEST_F(GroupRoundTrip, Grouping) {
    const auto before = tree(provider());
    select({a, b});
    LayerMutatorOperation().doUnionGroup();
    ASSERT_EQ(provider().undoStack.size(), 1u);
    stepBackAndForth(before);
}

TEST_F(GroupRoundTrip, Ungrouping) {
    const auto before = tree(provider());
    // The folder has a name, a translation and a child marked as deleted, all of which undo has to
    // rebuild after the folder was dissolved.
    select({named});
    LayerMutatorOperation().doUngroup();
    ASSERT_EQ(provider().undoStack.size(), 1u);
    stepBackAndForth(before);
}

TEST_F(GroupRoundTrip, GroupingAContainerAndAShape) {
    const auto before = tree(provider());
    // The container goes into the new folder with its text, its nested group and its label, so
    // undo has to take a deep subtree back out unchanged.
    select({importedFolder, a});
    LayerMutatorOperation().doUnionGroup();
    ASSERT_EQ(provider().undoStack.size(), 1u);
    stepBackAndForth(before);
}

TEST_F(GroupRoundTrip, GroupingLayersWithoutBoundsPutsTheFolderOnTopOfTheDesign) {
    a->setVisible(false);
    b->setVisible(false);
    provider().layers.erase(std::find(provider().layers.begin(), provider().layers.end(), a));
    // With A taken out, the list ends in label, named, B. Inserting at size - 3 puts A directly
    // below label, so the two layers to be grouped are neither neighbours nor both on top.
    provider().insertLayer(int(provider().layers.size()) - 3, a);
    const auto before = tree(provider());
    select({a, b});
    ASSERT_EQ(order().back(), "B") << "no frame for layers without bounds";

    LayerMutatorOperation().doUnionGroup();

    const LayerList design = provider().getLayers();
    ASSERT_EQ(design.front()->children.size(), 2u) << "the new folder is the topmost design layer";
    // Children run from bottom to top, so A, now the lower of the two, comes first.
    EXPECT_EQ(design.front()->children[0]->id, a->id);
    EXPECT_TRUE(furnitureBelowDesign());
    stepBackAndForth(before);
}

TEST_F(GroupRoundTrip, TheBoardRendersIdenticallyBeforeAGroupingAndAfterItsUndo) {
    // Painted before anything is selected, so the image has no selection frame. Undo clears the
    // selection as well, which makes the two images comparable.
    const QImage before = paintBoard();
    select({a, b});
    LayerMutatorOperation().doUnionGroup();
    provider().undo();

    const QImage after = paintBoard();
    EXPECT_EQ(testutil::maxChannelDifference(before, after), 0);
    // The point (45, 45) lies inside both squares, so its colour shows which one is on top. A swap
    // of A and B during the rebuild would turn it red.
    EXPECT_EQ(after.pixel(45, 45), 0xFF0000FFu) << "B still paints over A";
}
