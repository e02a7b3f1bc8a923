// The LAYERS panel as a user works it: buttons, rows per layer kind, rename, the eye and a drag
// with the mouse.
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include "core/event/layer_operation_event.h"
#include "core/event/event_enums.h"
#include "core/graphic/layer/image_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/tool_handler/layer_handler.h"
#include "layer_tree_fixture.h"
#include "pages/canvas_design/layer_tree/layer_tile.h"
#include "pages/canvas_design/layer_tree/layer_tree_view.h"
#include "support/layer_fixtures.h"
#include "support/manual_ticker.h"
#include "theme/theme_data.h"
#include "widgets/easy_loading/easy_loading.h"
#include "widgets/reorderable_list/custom_reorderable_list_view.h"

namespace {

using namespace lpx;

// The fixture shows a real LayerTreeView in a window over the board that LayerBoardTest sets up,
// and the tests drive it with mouse and key events or through its controller. A typical test fills
// the board with put, calls refresh so the rows are rebuilt, finds a row by layer name, acts on
// it, drains events and then compares rows and board. What the controller posts is recorded and
// then dispatched, so a test can count events and still see their effect. The controller pointer
// comes from the view and must be fetched again whenever the view is replaced.
class LayerTreeViewTest : public lfx::LayerBoardTest {
protected:
    void SetUp() override {
        LayerBoardTest::SetUp();
        view = new LayerTreeView(&window);
        window.resize(LayerTreeView::kPanelWidth, 600);
        view->setGeometry(0, 0, LayerTreeView::kPanelWidth, 600);
        window.show();
        // isVisible() is true only once the ancestors are shown too, so the visibility checks
        // depend on this window being up.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        controller = view->controller();
        // Code that finds the controller through the registry must reach the same instance that
        // gets the hook below.
        ASSERT_EQ(ControllerRegistry::instance().find<LayerTreeController>(), controller);
        // typeid on the reference yields the event's dynamic type, which groupEvents() relies on.
        // Events that a test hands straight to EventDispatcher bypass this hook and are not
        // recorded.
        controller->post = [this](const UserInterfaceEvent& e) {
            posted.push_back(&typeid(e));
            EventDispatcher::dispatch(e);
        };
    }
    void TearDown() override {
        // The window is a member and outlives TearDown, so the view is deleted by hand while the
        // board still exists. Deleting a child widget also detaches it from its parent, so the
        // window does not delete it again.
        delete view;
        // A controller left in the registry would carry over into the next test.
        EXPECT_FALSE(ControllerRegistry::instance().isRegistered<LayerTreeController>());
        LayerBoardTest::TearDown();
    }
    void refresh() {
        controller->refreshLayerTreeData();
        QApplication::processEvents();
    }
    // Rows without a tile are skipped, and the first match wins if names repeat. ADD_FAILURE marks
    // the test failed without stopping it, so the null result does reach the caller.
    LayerTile* tile(const QString& name) {
        for (int i = 0; i < view->list()->rowCount(); ++i) {
            LayerTile* t = view->tile(i);
            if (t && t->entry().layerData->layerName == name) return t;
        }
        ADD_FAILURE() << "no row " << name.toStdString();
        return nullptr;
    }
    // The position is in the tile's own coordinates. Draining afterwards lets work queued by the
    // click finish before the test looks at the result.
    void click(LayerTile* t, QPoint at, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(t, Qt::LeftButton, mods, at);
        testutil::drainEvents();
    }
    QPoint nameAt(LayerTile* t) { return t->nameRect().center(); }
    // The names the panel's rows show, top row first.
    std::vector<std::string> shownRows() {
        std::vector<std::string> out;
        for (int i = 0; i < view->list()->rowCount(); ++i) {
            LayerTile* t = view->tile(i);
            // A row without a tile still takes a place in the result, so positions match row
            // indexes.
            out.push_back(t ? t->name().toStdString() : "-");
        }
        return out;
    }
    int groupEvents() {
        // The type_info objects are compared by value, because one type is not guaranteed a single
        // address. The count covers everything posted since SetUp.
        return int(std::count_if(posted.begin(), posted.end(), [](auto* t) { return *t == typeid(GroupEvent); }));
    }
    // Mouse events on the list's content, as the pointer moves over it.
    void send(QEvent::Type type, QPoint contentPos, Qt::MouseButtons buttons) {
        QWidget* c = view->list()->content();
        QMouseEvent e(type, QPointF(contentPos), QPointF(c->mapToGlobal(contentPos)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(c, &e);
    }

    // Declared before the window, so it is constructed earlier and destroyed later than the
    // widgets.
    ManualTickerScope clock;
    QWidget window;
    LayerTreeView* view = nullptr;
    LayerTreeController* controller = nullptr;
    std::vector<const std::type_info*> posted;
};

TEST_F(LayerTreeViewTest, AnEmptyBoardShowsNoRowsAndADisabledDelete) {
    refresh();
    EXPECT_EQ(view->list()->rowCount(), 0);
    EXPECT_FALSE(view->deleteButton()->isEnabled());
    EXPECT_FALSE(view->newButton()->isVisible());
    put({shape("s", 0, 0)});
    refresh();
    EXPECT_EQ(view->list()->rowCount(), 1);
    EXPECT_TRUE(view->deleteButton()->isEnabled());
}

TEST_F(LayerTreeViewTest, GroupAndUngroupPressedWhileTheyLookDisabledDoNothing) {
    auto s = shape("s", 0, 0);
    put({s});
    select({s});
    refresh();
    // One plain shape is selected, so there is neither a pair to group nor a group to take apart.
    // The clicks are sent anyway, and the zero count below shows that nothing was even posted.
    ASSERT_FALSE(view->groupButton()->looksEnabled());
    ASSERT_FALSE(view->ungroupButton()->looksEnabled());
    QTest::mouseClick(view->groupButton(), Qt::LeftButton);
    QTest::mouseClick(view->ungroupButton(), Qt::LeftButton);
    testutil::drainEvents();
    EXPECT_EQ(groupEvents(), 0);
    EXPECT_EQ(provider().getLayers(), LayerList{s});
}

TEST_F(LayerTreeViewTest, GroupPressedWithTwoLayersSelectedGroupsThem) {
    auto a = shape("a", 0, 0), b = shape("b", 40, 0);
    put({a, b});
    select({a, b});
    refresh();
    ASSERT_TRUE(view->groupButton()->looksEnabled());
    QTest::mouseClick(view->groupButton(), Qt::LeftButton);
    testutil::drainEvents();
    EXPECT_EQ(groupEvents(), 1);
    ASSERT_EQ(provider().getLayers().size(), 1u);
    // The two shapes leave the top level and become children of the single new layer.
    EXPECT_EQ(names(provider().getLayers()[0]->children), (std::vector<std::string>{"a", "b"}));
}

TEST_F(LayerTreeViewTest, AnImageRowHasNoArrowAndAsksNoThumbnail) {
    auto image = std::make_shared<ImageLayer>(fx::solidImage(8, 8, 0xFF0000FF), fx::encode(fx::solidImage(8, 8, 0xFF0000FF), "PNG"));
    image->layerName = QStringLiteral("img");
    put({image});
    refresh();
    LayerTile* t = tile(QStringLiteral("img"));
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->showsArrow());
    // Grabbing forces the row to paint. A thumbnail request made during painting would therefore
    // already show in the count and the cache.
    const QImage shot = t->grab().toImage();
    EXPECT_EQ(controller->thumbnailRenderCount(), 0);
    EXPECT_FALSE(controller->svgImageCache.contains(image->id));
    // The image itself fills its frame.
    const QPoint centre = t->typeRect().center() * shot.devicePixelRatio();
    // The grabbed image is in device pixels while typeRect() is logical, hence the scaling: at
    // ratio 2, point (20, 20) is pixel (40, 40). The fill 0xFF0000FF is opaque blue in ARGB order.
    EXPECT_EQ(QColor(shot.pixel(centre)), QColor(Qt::blue));
}

TEST_F(LayerTreeViewTest, ATextRowShowsItsOutline) {
    Path outline;
    // The row draws this rectangle, not the letters of "Hi", so the middle of the frame is certain
    // to be filled. Black has grey value 0, and the limit of 60 leaves room for smoothing.
    outline.addRect(QRectF(0, 0, 40, 20));
    auto text = std::make_shared<TextLayer>(outline, fx::fillStyle(0xFF000000), QByteArray(), QStringLiteral("Open Sans"),
                                            64, QStringLiteral("Hi"));
    text->layerName = QStringLiteral("text");
    put({text});
    refresh();
    LayerTile* t = tile(QStringLiteral("text"));
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->showsArrow());
    const QImage shot = t->grab().toImage();
    EXPECT_TRUE(controller->svgImageCache.contains(text->id));
    const QPoint centre = t->typeRect().center() * shot.devicePixelRatio();
    EXPECT_LT(qGray(shot.pixel(centre)), 60) << "the outline fills the frame's middle";
}

TEST_F(LayerTreeViewTest, AFolderRowFoldsAndUnfoldsThroughItsArrow) {
    put({container("F", {shape("a", 0, 0), shape("b", 0, 0)})});
    refresh();
    LayerTile* f = tile(QStringLiteral("F"));
    ASSERT_TRUE(f && f->showsArrow());
    click(f, f->arrowRect().center());
    // Unfolded, F and its two children make 3 rows; the second click leaves F alone.
    EXPECT_EQ(view->list()->rowCount(), 3);
    click(tile(QStringLiteral("F")), f->arrowRect().center());
    EXPECT_EQ(view->list()->rowCount(), 1);
}

TEST_F(LayerTreeViewTest, AClickSelectsTheRowAndPaintsItsBackground) {
    auto s = shape("s", 0, 0);
    put({s});
    refresh();
    LayerTile* t = tile(QStringLiteral("s"));
    // The click lands on the name because the arrow and the eye have actions of their own.
    click(t, nameAt(t));
    EXPECT_EQ(selector().selected, LayerList{s});
    const QImage shot = t->grab().toImage();
    // Pixel (2, 2) lies near the corner, clear of icon and text, so it shows the bare background.
    EXPECT_EQ(QColor(shot.pixel(2, 2)), ThemeDataExtension::primaryFillColor20());
}

TEST_F(LayerTreeViewTest, ANameEditedToEmptyShowsEmpty) {
    auto s = shape("s", 0, 0);
    put({s});
    refresh();
    LayerTile* t = tile(QStringLiteral("s"));
    testutil::doubleClick(t, nameAt(t));
    testutil::drainEvents();
    ASSERT_TRUE(t->renameField());
    QLineEdit* field = t->renameField();
    EXPECT_EQ(field->text(), QStringLiteral("s"));
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Return);
    testutil::drainEvents();
    // Return commits the empty text as it is; the old name is not restored.
    EXPECT_EQ(s->layerName, QString());
    EXPECT_FALSE(t->renameField());
    EXPECT_EQ(t->name(), QString());
}

TEST_F(LayerTreeViewTest, PressingTheRowUnderRenameDoesNotSelectItAndAnotherRowClosesItUnsaved) {
    auto a = shape("a", 0, 0), b = shape("b", 40, 0);
    put({a, b});
    refresh();
    LayerTile* ta = tile(QStringLiteral("a"));
    controller->enterChangeNameMode(a);
    QApplication::processEvents();
    ASSERT_TRUE(ta->renameField());
    QTest::keyClicks(ta->renameField(), QStringLiteral("xyz"));
    // With the selection emptied first, anything selected afterwards must come from the click.
    selector().resetSelectedPath();
    // This point is in the row being renamed but outside its field, and editing must carry on.
    click(ta, ta->typeRect().center());
    EXPECT_TRUE(selector().selected.empty());
    EXPECT_TRUE(controller->isEditing(a->id));

    LayerTile* tb = tile(QStringLiteral("b"));
    click(tb, nameAt(tb));
    EXPECT_FALSE(controller->isEditing(a->id));
    EXPECT_FALSE(ta->renameField());
    // The typed "xyz" is dropped: moving to another row cancels the rename, while a press outside
    // the rows saves it, as the next test shows.
    EXPECT_EQ(a->layerName, QStringLiteral("a"));
    EXPECT_EQ(selector().selected, LayerList{b});
}

TEST_F(LayerTreeViewTest, ThePressOutsideTheRowsSavesTheRename) {
    auto a = shape("a", 0, 0);
    put({a});
    refresh();
    controller->enterChangeNameMode(a);
    QApplication::processEvents();
    LayerTile* t = tile(QStringLiteral("a"));
    ASSERT_TRUE(t->renameField());
    // Clearing the field first makes the final text exactly "new", with nothing left of the old
    // name.
    t->renameField()->setText(QString());
    QTest::keyClicks(t->renameField(), QStringLiteral("new"));
    QTest::mouseClick(view->deleteButton(), Qt::LeftButton);
    testutil::drainEvents();
    // The test holds its own pointer to the layer, so the name can be read whatever the press on
    // the delete button did to the board.
    EXPECT_EQ(a->layerName, QStringLiteral("new"));
}

TEST_F(LayerTreeViewTest, TheEyeHidesTheLayerWithOneUndoStep) {
    auto s = shape("s", 0, 0);
    put({s});
    refresh();
    // Taken after put, so only the step added by the eye is counted.
    const size_t before = provider().undoStack.size();
    LayerTile* t = tile(QStringLiteral("s"));
    click(t, t->eyeRect().center());
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(provider().undoStack.size(), before + 1);
    EXPECT_TRUE(selector().selected.empty()) << "the eye does not select";
}

TEST_F(LayerTreeViewTest, ARowDraggedWithTheMouseIntoAFolderMovesTheLayer) {
    auto f = container("F", {shape("a", 0, 0)});
    // Set before refresh so that the child row is listed and there is a gap inside the folder to
    // drop into.
    f->layerHelper.expanded = true;
    auto s = shape("s", 0, 0);
    put({f, s});
    refresh();
    ASSERT_EQ(view->list()->rowCount(), 3);  // s, F, a
    QWidget* row = view->list()->rowWidget(0);
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(150, 20));
    // The press goes to the row but the later moves go to the list's content, so the start point
    // is converted to content coordinates.
    const QPoint start = row->mapTo(view->list()->content(), QPoint(150, 20));
    // The lifted row's top just past F's middle and above a's: the gap between F and a.
    const int toY = LayerTile::kHeight + 30;
    // Ten even steps, the last landing exactly on toY. The ticker is advanced after each one so
    // that work driven by it keeps pace with the pointer.
    for (int step = 1; step <= 10; ++step) {
        send(QEvent::MouseMove, QPoint(150, start.y() + (toY - start.y()) * step / 10), Qt::LeftButton);
        clock.ticker->advance(16);
    }
    send(QEvent::MouseButtonRelease, QPoint(150, toY), Qt::NoButton);
    testutil::drainEvents();
    EXPECT_EQ(provider().getLayers(), LayerList{f});
    // The row is dropped above a, yet s comes last in children: this list runs from the bottom row
    // upwards.
    EXPECT_EQ(names(f->children), (std::vector<std::string>{"a", "s"}));
    EXPECT_TRUE(selector().selected.empty()) << "a drag is not a click";
}

TEST_F(LayerTreeViewTest, TheCloseButtonShowsTheTabAndTheTabOpensThePanel) {
    QTest::mouseClick(view->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(controller->treeVisible.value());
    EXPECT_TRUE(view->closedTab()->isVisible());
    EXPECT_FALSE(view->openPanel()->isVisible());
    EXPECT_LT(view->width(), 60);
    // QRect::right() is x + width - 1, which is why 1 is taken from the window's width.
    EXPECT_EQ(view->geometry().right(), window.width() - 1) << "the tab sits at the right edge";
    auto* tab = view->closedTab()->findChild<QAbstractButton*>();
    ASSERT_TRUE(tab);
    QTest::mouseClick(tab, Qt::LeftButton);
    EXPECT_TRUE(controller->treeVisible.value());
    EXPECT_TRUE(view->openPanel()->isVisible());
    EXPECT_EQ(view->width(), LayerTreeView::kPanelWidth);
}

TEST_F(LayerTreeViewTest, APrintThenCutFolderShowsItsHint) {
    auto p = container("P", {shape("p", 0, 0)});
    // The flag alone sets P apart from F, so the hint must follow from it.
    p->bitmapPair = true;
    put({p, container("F", {shape("f", 0, 0)})});
    refresh();
    EXPECT_TRUE(tile(QStringLiteral("P"))->showsHint());
    EXPECT_TRUE(tile(QStringLiteral("P"))->hintView());
    EXPECT_FALSE(tile(QStringLiteral("F"))->showsHint());
}

}  // namespace

namespace {

struct RefusedCombineRow {
    // Becomes the suffix of the generated test name, so it must be unique and made only of
    // characters googletest accepts there.
    const char* name;
    NVLayerBoolean operation;
    // Whether the second shape's outline is one the path facility rejects.
    bool broken;
    // When false only the second shape is selected, which leaves the operation with a single
    // operand.
    bool bothSelected;
};

class RefusedCombine : public LayerTreeViewTest, public ::testing::WithParamInterface<RefusedCombineRow> {};

}  // namespace

TEST_P(RefusedCombine, LeavesEveryRowInThePanel) {
    const RefusedCombineRow row = GetParam();
    auto a = shape("a", 100, 100), b = shape("b", 120, 110);
    if (row.broken) {
        Path p;
        p.moveTo(120, 110);
        // A NaN coordinate makes the outline non-finite, so it cannot be combined.
        p.lineTo(std::nanf(""), 130);
        p.lineTo(150, 140);
        p.close();
        b->path = p;
    }
    put({a, b});
    select(row.bothSelected ? LayerList{a, b} : LayerList{b});
    refresh();
    // The shape put last is the top row. The top-level list checked below also reads b, a, unlike
    // a folder's children, which run the other way.
    ASSERT_EQ(shownRows(), (std::vector<std::string>{"b", "a"}));

    // Dispatched directly, so the refusal is tested without going through a panel button.
    EventDispatcher::dispatch(BooleanEvent(row.operation));
    testutil::drainEvents();

    EXPECT_EQ(EasyLoading::currentBody(), EasyLoading::Body::error);
    EXPECT_EQ(provider().getLayers(), (LayerList{b, a})) << "the board keeps both shapes";
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"b", "a"}));
    // The overlay's state is reached through static calls and would otherwise still be showing in
    // the next test.
    EasyLoading::dismiss(false);
}

// The two rows reach a refusal by different routes: two selected shapes of which one has a broken
// outline, and sound outlines with only one shape selected.
INSTANTIATE_TEST_SUITE_P(
    Panel, RefusedCombine,
    ::testing::Values(RefusedCombineRow{"AWeldThePathsReject", NVLayerBoolean::union_, true, true},
                      RefusedCombineRow{"AnOverlapOfOneShape", NVLayerBoolean::intersect, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerTreeViewTest, APanelMadeAnewListsTheLayersTheBoardAlreadyHas) {
    auto folder = container("F", {shape("inner", 0, 0)});
    folder->layerHelper.expanded = true;
    put({folder, shape("s", 40, 0)});
    // The design page built again (after signing out and in) over the board that was open.
    delete view;
    // From the delete until the controller is fetched again, the old pointer must not be used. The
    // new controller does not get the recording hook, and TearDown deletes this new view.
    view = new LayerTreeView(&window);
    view->setGeometry(0, 0, LayerTreeView::kPanelWidth, 600);
    // A child added to a window that is already visible stays hidden until it is shown explicitly.
    view->show();
    controller = view->controller();
    QApplication::processEvents();
    // refresh() is not called here, so the rows must come from building the view itself.
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"s", "F", "inner"}));
}

// An eye pressed on a row, then Ctrl+Z's command: the rows stay and only that layer's thumbnail is
// drawn again; those of the other rows in view are kept.
TEST_F(LayerTreeViewTest, UndoingAnEyeDrawsOnlyThatLayersThumbnailAgain) {
    // The shapes form a grid ten wide with a step of 30; for example s23 lies at (90, 60).
    for (int i = 0; i < 30; ++i) put({shape(QStringLiteral("s%1").arg(i), (i % 10) * 30, (i / 10) * 30)});
    refresh();
    const std::vector<std::string> rows = shownRows();
    LayerTile* top = tile(QStringLiteral("s29"));
    ASSERT_TRUE(top);
    // The layer is kept rather than its tile, since the visibility is checked after the rows may
    // have been updated.
    const LayerPtr s29 = top->entry().layerData;
    click(top, top->eyeRect().center());
    ASSERT_FALSE(s29->isVisible());
    // Painting here draws whatever thumbnails are still due after the click, so they fall into the
    // baseline count and not into the difference measured after the undo.
    view->grab();
    const int drawn = controller->thumbnailRenderCount();
    EventDispatcher::dispatch(UndoEvent());
    testutil::drainEvents();
    view->grab();
    EXPECT_TRUE(s29->isVisible());
    EXPECT_EQ(controller->thumbnailRenderCount() - drawn, 1);
    EXPECT_EQ(shownRows(), rows);
}

// Ctrl+A's select-all over few and over many shapes: every row in view is drawn picked.
TEST_F(LayerTreeViewTest, SelectAllDrawsEveryRowInViewPicked) {
    // Three rows fit the panel, while 2000 go far beyond it, so both a full and a partly shown
    // list are covered.
    for (int n : {3, 2000}) {
        provider().clearAllLayersAndHistory();
        for (int i = 0; i < n; ++i)
            provider().addLayer(shape(QStringLiteral("s%1").arg(i), (i % 50) * 25, (i / 50) * 25), false);
        refresh();
        app->getLayerHandler().allFolderSelected();
        testutil::drainEvents();
        ASSERT_EQ(selector().selected.size(), std::size_t(n));
        int inView = 0;
        for (int i = 0; i < view->list()->rowCount(); ++i) {
            QWidget* row = view->list()->rowWidget(i);
            // Rows that are hidden or cut off by the viewport's lower edge are left out; only
            // whole rows are counted.
            if (!row->isVisible() || row->y() + row->height() > view->list()->viewport()->height()) continue;
            ++inView;
            const QImage shot = row->grab().toImage();
            EXPECT_EQ(QColor(shot.pixel(2, 2)), ThemeDataExtension::primaryFillColor20()) << "row " << i << " of " << n;
        }
        // Without this the loop could pass having checked no rows. With a viewport 500 high and
        // rows of 48, for example, 10 would be expected for 2000 shapes and 3 for three.
        EXPECT_EQ(inView, std::min(n, view->list()->viewport()->height() / LayerTile::kHeight)) << n;
    }
}
