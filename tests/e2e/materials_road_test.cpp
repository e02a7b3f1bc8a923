// The materials road end to end: the library tab, the catalogue filtered and paged, a material's
// details, a favourite that the cloud space then lists, and the material placed on the design
// board, where a click selects it. Driven only through the widgets.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "core/application/application.h"
#include "core/application/user_interface_session.h"
#include "core/painting_board/design_board.h"
#include "core/painting_board/output_board.h"
#include "core/painting_board/painting_board.h"
#include "core/provider/select_provider.h"
#include "localization/string_ext.h"
#include "pages/canvas_design/design_shell/design_board_widget.h"
#include "pages/canvas_design/design_shell/design_shell_widget.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_widget.h"
#include "pages/canvas_design/layer_tree/layer_tile.h"
#include "pages/canvas_design/layer_tree/layer_tree_view.h"
#include "pages/canvas_design/main_canvas/main_canvas_widget.h"
#include "pages/device/output_config/output_config_view.h"
#include "pages/main_window/main_window_controller.h"
#include "pages/main_window/main_window_widget.h"
#include "pages/material/material_detail_view.h"
#include "platform/window_manager.h"
#include "pages/material/material_find_item.h"
#include "pages/material/material_join_draw_success.h"
#include "pages/material/material_new_all_controller.h"
#include "pages/material/material_new_all_widget.h"
#include "pages/material/material_new_widget.h"
#include "pages/material/material_scroll_item.h"
#include "pages/space/space_component/space_collect_scroll_view.h"
#include "pages/space/space_new_controller.h"
#include "pages/space/space_new_widget.h"
#include "platform/window_manager.h"
#include "road_fixture.h"
#include "support/test_util.h"
#include "widgets/button/pel_custom_tool_button.h"
#include "widgets/button/round_fill_button.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/network_image/network_image_view.h"
#include "widgets/tool_input_button/tool_input_button.h"

namespace {

// Scripted user walks through the materials library, each step a method that clicks, types or
// scrolls and then waits for the widgets and controllers to settle. Three tests string the steps
// together after starting the app and signing in, so a step relies on the page its predecessor
// left on screen. Two fields carry results between steps: the material picked in the grid and the
// layer added to the design. What a step did is checked in the controllers' values, in the visible
// widgets and, for some steps, in the requests the test server recorded.
class MaterialsRoad : public RoadTest {
protected:
    // Null while the main window or its material page does not exist. The accessors below pass
    // that null on, so a wait condition can ask for a page that has yet to be built.
    MaterialNewWidget* library() const {
        MainWindowWidget* m = mainWindow();
        return m ? qobject_cast<MaterialNewWidget*>(m->materialPage()) : nullptr;
    }
    MaterialNewAllWidget* allPage() const {
        MaterialNewWidget* l = library();
        return l ? l->allPage() : nullptr;
    }
    // Belongs to the page with the whole catalogue. The discover page has a controller of its own,
    // reached through library()->controller(), and each has its own isLoading and isJoining.
    MaterialNewAllController* allController() const {
        MaterialNewAllWidget* a = allPage();
        return a ? a->controller() : nullptr;
    }
    MaterialDetailView* detailDialog() const { return openPage<MaterialDetailView>(); }
    // The grid's card of `id`, scrolled into view by the wheel when it is not.
    MaterialScrollItem* gridCard(const QString& id) {
        // Needs the catalogue page to exist: allPage() is used here without a null check.
        MaterialGrid* grid = allPage()->grid();
        // At most 40 wheel turns, so a card that never comes into view ends in null and the
        // caller's ASSERT_NE, not in an endless loop.
        for (int turn = 0; turn < 40; ++turn) {
            for (MaterialScrollItem* card : grid->cards())
                if (card->record().id == id && card->isVisible() &&
                    grid->viewport()->rect().contains(card->geometry()))
                    return card;
            // The position comes from the controller's list and not from the cards, since a
            // material scrolled far away may have no card at the moment. An id the list does not
            // hold ends the search at once, as no scrolling would bring it.
            qsizetype index = -1;
            for (qsizetype i = 0; i < allController()->materialList.value().size() && index < 0; ++i)
                if (allController()->materialList.value()[i].id == id) index = i;
            if (index < 0) return nullptr;
            // Cards are keyed by their position in the list. With cards up to key 20, a material
            // at index 30 lies further down and the wheel turns towards it; one at index 3 makes
            // it turn up.
            const bool below = grid->cards().isEmpty() || index > grid->cards().lastKey();
            wheel(grid->viewport(), below ? -120 : 120);
        }
        return nullptr;
    }
    // One notch of a wheel is an angle delta of 120, and a negative value scrolls down. The event
    // is delivered synchronously; draining afterwards lets the work it posted run, so the caller
    // sees the grid after the scroll.
    static void wheel(QWidget* w, int delta) {
        const QPointF at = QRectF(w->rect()).center();
        QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
        testutil::drainEvents();
    }
    // Two clicks in a row on the card's picture: its detail dialog.
    void doubleClickCard(MaterialScrollItem* card) {
        // Both clicks go to one point, on the picture's vertical middle line and 20 pixels above
        // its bottom edge: a picture whose bottom is at 200 is clicked at y 180. Each is a full
        // press and release; the first selects the card, which openDetails() checks through
        // selectedId.
        activate(card);
        const QPoint at = QPointF(card->pictureRect().center().x(), card->pictureRect().bottom() - 20).toPoint();
        QTest::mouseMove(card, at);
        QTest::mouseClick(card, Qt::LeftButton, {}, at);
        QTest::mouseClick(card, Qt::LeftButton, {}, at);
    }
    // Finds a tag by the text of its "title" property. Null means no visible tag has it, which
    // filterAndPage() uses to wait for a tag to appear.
    MaterialFilterTag* tagTitled(const QString& title) const {
        for (MaterialFilterTag* t : allPage()->topTag()->tags())
            if (t->property("title").toString() == title && t->isVisible()) return t;
        return nullptr;
    }
    // Rows are found by object name, and hidden ones are passed over. A row inside a folded group
    // therefore gives null, which tells filterAndPage() to open the group first.
    QWidget* filterRow(const QString& name) const {
        for (QWidget* w : allPage()->filterPanel()->widget()->findChildren<QWidget*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }

    // ---- the steps ----

    void openLibraryTab();
    void searchFromTheHeader(const QString& text);
    void addFromAHomeRow();
    void browseAll();
    void filterAndPage();
    void openDetails();
    void detailsFromAHomeRowCoverTheWindow();
    void markFavourite();
    void favouritesHoldIt();
    void placeOnBoard();
    void selectOnDesignPage();
    // With the output page open: a material added from a home row, the design tab again, CANCEL.
    void addWhileTheOutputPageIsOpen();
    void cancelTheOutputPage();

    // Set by openDetails() and read by the favourite and placing steps, which must come after it.
    // It is a copy from before the material became a favourite, so its own collected flag stays
    // false; later steps compare only its id.
    MaterialListRecords chosen;
    // The layer the last add brought to the design. The three adding steps set it;
    // selectOnDesignPage() and cancelTheOutputPage() read it.
    LayerPtr placed;
};

void MaterialsRoad::openLibraryTab() {
    MainWindowWidget* m = mainWindow();
    // Of the main window's tabs, 0 is the design, 1 the library and 2 the cloud space. The same
    // numbers appear in the main controller's tabIndex.
    click(m->tabs()[1]);
    ASSERT_TRUE(testutil::waitUntil([&] { return library() && library()->isVisible(); }));
    MaterialNewController* home = library()->controller();
    EXPECT_EQ(m->controller()->tabIndex.value(), 1);
    // The discover page: banners, themes and the three rows, once loaded.
    ASSERT_TRUE(testutil::waitUntil([&] { return !home->isLoading.value() && !library()->skeleton()->isVisible(); }));
    // A row may exist before its cards do, so each of the three must have at least one card. Later
    // steps take cards straight from these rows.
    ASSERT_TRUE(testutil::waitUntil([&] {
        for (int r = 0; r < 3; ++r)
            if (!library()->row(r) || library()->row(r)->strip()->cards().isEmpty()) return false;
        return !home->bannerList.value().isEmpty() && !library()->themeCards().isEmpty();
    }));
    EXPECT_EQ(library()->row(0)->titleLabel()->text(), roadText("MOST_LIKED"));
    EXPECT_EQ(library()->row(1)->titleLabel()->text(), roadText("LATEST_LAUNCH"));
    EXPECT_EQ(library()->row(2)->titleLabel()->text(), roadText("POPULAR"));
    // The covers come in from the cloud.
    ASSERT_TRUE(testutil::waitUntil([&] {
        // A failed cover keeps the wait going until it times out, so the step passes only when
        // each card in the first row has its picture.
        for (MaterialScrollItem* card : library()->row(0)->strip()->cards())
            if (card->coverLoading() || card->coverFailed()) return false;
        return true;
    }));
    shot(QStringLiteral("library-discover"));
    // The first row moves one screenful to the right.
    MaterialFindItem* row = library()->row(0);
    const double before = row->strip()->offset();
    click(row->rightArrow());
    // Both conditions are needed: before the animation starts the row is not animating either, and
    // while it runs the offset is already larger but not final.
    ASSERT_TRUE(testutil::waitUntil([&] { return !row->isAnimating() && row->strip()->offset() > before; }));
    EXPECT_TRUE(row->showLeftArrow());
    shot(QStringLiteral("library-row-moved"));
}

void MaterialsRoad::browseAll() {
    MaterialNewWidget* l = library();
    // The button can lie below the visible part of the discover page, and a click needs it on
    // screen.
    l->discoverScroll()->ensureWidgetVisible(l->browseAllButton());
    click(l->browseAllButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return allPage() && allPage()->isVisible(); }));
    // This is the library's own tab index, where 1 is the whole catalogue and 0 the discover page.
    // The main window's index, also 1 here, is a different value.
    EXPECT_EQ(l->controller()->tabIndex.value(), 1);
    MaterialNewAllController* c = allController();
    // The whole catalogue: 80 materials, the first page of 35 in the grid.
    ASSERT_TRUE(testutil::waitUntil([&] {
        return !c->isLoading.value() && c->total.value() == 80 && c->materialList.value().size() == 35 &&
               !c->attrTree.value().isEmpty();
    })) << c->total.value() << " " << c->materialList.value().size();
    EXPECT_EQ(allPage()->totalLabel()->text(), QStringLiteral("80 ") + roadText("XXX_IMAGES"));
    EXPECT_TRUE(allPage()->grid()->isVisible());
    EXPECT_FALSE(allPage()->grid()->cards().isEmpty());
    shot(QStringLiteral("all-materials"));
}

// Expects the unfiltered catalogue that browseAll() leaves. It ends with the FREE filter still on
// and the list back at its first page, and openDetails() depends on that when it expects the price
// to read FREE.
void MaterialsRoad::filterAndPage() {
    MaterialNewAllController* c = allController();
    // FREE: 60 of the 80.
    click(filterRow(QStringLiteral("price0")));
    ASSERT_TRUE(testutil::waitUntil([&] { return !c->isLoading.value() && c->total.value() == 60; })) << c->total.value();
    // The label is awaited separately from the controller's total, as the two need not change at
    // the same moment.
    ASSERT_TRUE(testutil::waitUntil([&] { return allPage()->totalLabel()->text().startsWith(QStringLiteral("60 ")); }));
    EXPECT_EQ(c->materialList.value().size(), 35);
    // A record without the flag reads as -1 and fails the check, so a missing value cannot pass
    // for a free material.
    for (const MaterialListRecords& r : c->materialList.value()) EXPECT_EQ(r.isFree.value_or(-1), 1) << r.id.value_or(QString()).toStdString();
    shot(QStringLiteral("filter-free"));

    // The wheel to the end of the grid brings the second page.
    MaterialGrid* grid = allPage()->grid();
    // The first page holds 35 of the 60, so the second adds the remaining 25. The result of the
    // inner wait is dropped on purpose: it only gives a running load time to finish before the
    // next turn, and the assertion after the loop decides.
    for (int turn = 0; turn < 60 && c->materialList.value().size() < 60; ++turn) {
        wheel(grid->viewport(), -120);
        testutil::waitUntil([&] { return !c->isLoading.value(); }, 5000);
    }
    ASSERT_TRUE(testutil::waitUntil([&] { return c->materialList.value().size() == 60; })) << c->materialList.value().size();
    QStringList ids;
    for (const MaterialListRecords& r : c->materialList.value()) ids << r.id.value_or(QString());
    // removeDuplicates() returns how many entries it took out. Had the second page repeated one
    // material of the first, it would return 1.
    EXPECT_EQ(ids.removeDuplicates(), 0) << "each material once";
    for (const MaterialListRecords& r : c->materialList.value()) EXPECT_EQ(r.isFree.value_or(-1), 1);
    // The end of the list asks for nothing more.
    const auto asked = server->requestsTo("/material_v2/material/list").size();
    wheel(grid->viewport(), -120);
    testutil::drainEvents();
    EXPECT_EQ(server->requestsTo("/material_v2/material/list").size(), asked);
    shot(QStringLiteral("paged-to-the-end"));

    // An attribute of the panel: its tag in the strip, fewer results; the tag's close glyph undoes it.
    QWidget* star = filterRow(QStringLiteral("attr_style-star"));
    // The attribute's row is not visible while its group is folded. The group is clicked only in
    // that case, since a click on an open group could fold it.
    if (!star) {
        click(filterRow(QStringLiteral("group_group-style")));
        ASSERT_TRUE(testutil::waitUntil([&] { return (star = filterRow(QStringLiteral("attr_style-star"))) != nullptr; }));
    }
    click(star);
    // One selected attribute shows that the choice has reached the controller. Without that
    // condition the wait could end on the previous result, before the new load began.
    ASSERT_TRUE(testutil::waitUntil([&] { return !c->isLoading.value() && c->selectedAttrs.value().size() == 1; }));
    ASSERT_TRUE(testutil::waitUntil([&] { return tagTitled(QStringLiteral("Star")) != nullptr; }));
    const int stars = c->total.value();
    EXPECT_GT(stars, 0);
    EXPECT_LT(stars, 60);
    // List and total are equal only when all results fit on the first page. The attribute narrows
    // the FREE filter and does not replace it, hence the bounds of more than 0 and fewer than 60
    // and the isFree check below.
    EXPECT_EQ(c->materialList.value().size(), stars);
    for (const MaterialListRecords& r : c->materialList.value()) EXPECT_EQ(r.isFree.value_or(-1), 1);
    shot(QStringLiteral("filter-free-star"));
    MaterialFilterTag* tag = tagTitled(QStringLiteral("Star"));
    // The click is aimed at the close glyph's rectangle, given in the tag's own coordinates.
    click(tag, tag->closeRect().center());
    // Attribute, total and strip must all be back. The total of 60, not 80, shows that removing
    // the tag left the FREE filter alone.
    ASSERT_TRUE(testutil::waitUntil([&] {
        return !c->isLoading.value() && c->selectedAttrs.value().isEmpty() && c->total.value() == 60 && allPage()->topTag()->tags().isEmpty();
    }));
    EXPECT_EQ(c->materialList.value().size(), 35) << "back to the first page";
    shot(QStringLiteral("tag-removed"));
}

void MaterialsRoad::openDetails() {
    MaterialNewAllController* c = allController();
    // A material of the grid's second row.
    const int columns = allPage()->columnCount();
    ASSERT_GT(c->materialList.value().size(), columns);
    // With 5 columns this is index 6, the second card of the second row, as indices 0 to 4 fill
    // the first.
    chosen = c->materialList.value()[columns + 1];
    ASSERT_TRUE(chosen.id.has_value());
    // The material must not be a favourite yet, or the star click in markFavourite() would have
    // nothing to add.
    EXPECT_FALSE(chosen.isCollected());
    MaterialScrollItem* card = gridCard(*chosen.id);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(testutil::waitUntil([&] { return !card->coverLoading(); }));
    doubleClickCard(card);
    MaterialDetailView* dialog = nullptr;
    ASSERT_TRUE(testutil::waitUntil([&] { return (dialog = detailDialog()) != nullptr; }));
    EXPECT_EQ(dialog->materialId(), *chosen.id);
    EXPECT_EQ(c->selectedId.value(), *chosen.id) << "the first click selects the card";
    // The details as the cloud sent them.
    ASSERT_TRUE(testutil::waitUntil([&] { return dialog->controller()->info.id == chosen.id; }));
    auto* name = dialog->findChild<QLabel*>(QStringLiteral("materialDetailName"));
    ASSERT_TRUE(testutil::waitUntil([&] {
        // The label is looked up again on each try, so the wait also covers one that is built only
        // after the details arrive.
        name = dialog->findChild<QLabel*>(QStringLiteral("materialDetailName"));
        return name && name->isVisible() && name->text() == chosen.name.value_or(QString());
    }));
    auto valueOf = [&](const char* label) {
        auto* row = dialog->details()->findChild<QWidget*>(QStringLiteral("detailRow_") + QLatin1String(label));
        auto* v = row ? row->findChild<MaterialElidedText*>(QStringLiteral("detailValue")) : nullptr;
        return v ? v->text() : QStringLiteral("<none>");
    };
    EXPECT_EQ(valueOf("PRICE"), roadText("FREE"));
    EXPECT_FALSE(valueOf("PUBLISH_DATE").isEmpty());
    ASSERT_TRUE(testutil::waitUntil([&] { return dialog->cover() && dialog->cover()->isVisible(); }));
    shot(QStringLiteral("details"));
    // The close glyph.
    QPointer<MaterialDetailView> guard(dialog);
    click(dialog->closeButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return guard.isNull() || !guard->isVisible(); }));
    EXPECT_EQ(detailDialog(), nullptr);
}

void MaterialsRoad::markFavourite() {
    MaterialNewAllController* c = allController();
    MaterialScrollItem* card = gridCard(*chosen.id);
    ASSERT_NE(card, nullptr);
    // The pointer away from the card: no star on a card that is not a favourite.
    QTest::mouseMove(allPage()->totalLabel());
    ASSERT_TRUE(testutil::waitUntil([&] { return !card->isHovered(); }));
    EXPECT_FALSE(card->starVisible());
    // Forgets the requests made so far, so that the count below covers the star click alone.
    server->clearRequests();
    const QString id = *chosen.id;
    ASSERT_NO_FATAL_FAILURE(pointAndClick(card, card->starRect().center()));
    // Looks in the controller's list and not at the card, so it tells when the data has changed
    // whatever the card shows.
    auto isFavourite = [&] {
        for (const MaterialListRecords& r : c->materialList.value())
            if (r.id == id) return r.isCollected();
        return false;
    };
    ASSERT_TRUE(testutil::waitUntil(isFavourite));
    // The cloud keeps it for the account.
    const auto posts = server->requestsTo("/material_v2/material/collect/add-collect/" + id.toStdString());
    // Exactly one request: a click that reached the handler twice would show up here as 2.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(posts[0].status, 200);
    // The card shows the filled star also once the pointer has left it.
    QTest::mouseMove(allPage()->totalLabel());
    // The card is fetched afresh, as the grid may have changed its cards when the record did.
    card = gridCard(id);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(testutil::waitUntil([&] { return !card->isHovered(); }));
    EXPECT_TRUE(card->starVisible());
    EXPECT_TRUE(card->record().isCollected());
    shot(QStringLiteral("favourite-marked"));
}

void MaterialsRoad::favouritesHoldIt() {
    MainWindowWidget* m = mainWindow();
    click(m->tabs()[2]);
    SpaceNewWidget* space = nullptr;
    ASSERT_TRUE(testutil::waitUntil([&] {
        // The space page may not exist until its tab has been opened, so it is looked up inside
        // the wait. The visible skeleton means the page is still loading.
        space = qobject_cast<SpaceNewWidget*>(m->spacePage());
        return space && space->isVisible() && !space->skeleton()->isVisible();
    }));
    click(space->collectRow());
    ASSERT_TRUE(testutil::waitUntil([&] { return space->controller()->selectedType.value() == SpaceSelectedType::collect; }));
    SpaceCollectScrollView* list = space->collectView();
    // Exactly one item means the signed-in account had no favourites before markFavourite(). The
    // wait includes the cover, so the screenshot shows the finished card.
    ASSERT_TRUE(testutil::waitUntil([&] {
        const QList<MaterialScrollItem*> items = list->items();
        return list->isVisible() && items.size() == 1 && items[0]->record().id == chosen.id && !items[0]->coverLoading();
    })) << list->items().size();
    EXPECT_TRUE(list->items()[0]->starVisible());
    shot(QStringLiteral("favourites"));
    // Back to the library, where the page is as it was left.
    click(m->tabs()[1]);
    // placeOnBoard() looks for its card in this grid, so the step ends only when the catalogue
    // page is visible and idle again.
    ASSERT_TRUE(testutil::waitUntil([&] { return allPage() && allPage()->isVisible(); }));
    ASSERT_TRUE(testutil::waitUntil([&] { return !allController()->isLoading.value(); }));
}

void MaterialsRoad::placeOnBoard() {
    // The layers before the add. addedSince() uses them to pick out the new one, and the size must
    // grow by exactly one.
    const LayerList before = designLayers();
    MaterialScrollItem* card = gridCard(*chosen.id);
    ASSERT_NE(card, nullptr);
    doubleClickCard(card);
    MaterialDetailView* dialog = nullptr;
    ASSERT_TRUE(testutil::waitUntil([&] { return (dialog = detailDialog()) != nullptr; }));
    ASSERT_TRUE(testutil::waitUntil([&] { return dialog->controller()->info.id == chosen.id; }));
    QPointer<MaterialDetailView> guard(dialog);
    // Cleared after the dialog has its details, so that the counts below concern only what the
    // design button asks for.
    server->clearRequests();
    click(dialog->goDesignButton());
    // The design tab, the dialog closed and the material on the board.
    ASSERT_TRUE(testutil::waitUntil([&] { return guard.isNull() || !guard->isVisible(); }));
    ASSERT_TRUE(testutil::waitUntil([&] { return mainWindow()->controller()->tabIndex.value() == 0; }));
    ASSERT_TRUE(testutil::waitUntil([&] { return designPage()->isVisible() && !library()->isVisible(); }));
    ASSERT_TRUE(testutil::waitUntil([&] { return designLayers().size() == before.size() + 1; }));
    placed = addedSince(before);
    ASSERT_NE(placed, nullptr);
    EXPECT_FALSE(allController()->isJoining.value());
    // One request for the download and one for the drawing file: the material is fetched once for
    // the one layer it adds.
    EXPECT_EQ(server->requestsTo("/material_v2/material/download/" + chosen.id->toStdString()).size(), 1u);
    EXPECT_EQ(server->requestsTo("/files/materials/" + chosen.id->toStdString() + ".svg").size(), 1u);
    ASSERT_TRUE(app()->isSelectSession());
    shot(QStringLiteral("placed-on-board"));
}

// Works after either way of adding a material, given that the design page is showing and the
// placed layer is set. The layer's rectangle is in canvas coordinates, the same ones the clicks
// use.
void MaterialsRoad::selectOnDesignPage() {
    const QRectF b = onCanvas(placed);
    ASSERT_FALSE(b.isEmpty());
    const QRectF view = canvas()->canvas()->rect();
    ASSERT_TRUE(view.contains(b.center())) << "the material lies in view";
    // A click on an empty spot, then one on the material's outline.
    clickOnCanvas(view.bottomRight() - QPointF(40, 40));
    ASSERT_TRUE(testutil::waitUntil([&] { return board()->selectProvider->selected.empty(); }));
    clickOnCanvas(b.center());
    // A shape may not react at its centre, so a second click goes to the middle of its top edge, 2
    // pixels inside: with the top at 100 that is y 102.
    if (board()->selectProvider->selected.empty()) clickOnCanvas(QPointF(b.center().x(), b.top() + 2));
    ASSERT_TRUE(testutil::waitUntil([&] {
        const auto& s = board()->selectProvider->selected;
        return s.size() == 1 && s.front() == placed;
    })) << board()->selectProvider->selected.size();
    // The size input shows the material's width.
    ToolInputButton* size = designPage()->topToolBar()->input(NVLayerProperty::width);
    ASSERT_NE(size, nullptr);
    ASSERT_TRUE(testutil::waitUntil([&] { return !size->fields().isEmpty() && size->fields()[0]->text().toDouble() > 0; }));
    shot(QStringLiteral("material-selected"));
}

void MaterialsRoad::searchFromTheHeader(const QString& text) {
    MaterialNewWidget* l = library();
    click(l->searchField());
    // The keys go to the field only once it has the focus, and the controller's own flag must have
    // followed.
    ASSERT_TRUE(testutil::waitUntil([&] { return l->searchField()->hasFocus() && l->controller()->searchFocused.value(); }));
    QTest::keyClicks(l->searchField(), text);
    shot(QStringLiteral("search-typed"));
    QTest::keyClick(l->searchField(), Qt::Key_Return);
    ASSERT_TRUE(testutil::waitUntil([&] { return allPage() && allPage()->isVisible(); }));
    MaterialNewAllController* c = allController();
    ASSERT_TRUE(testutil::waitUntil([&] { return !c->isLoading.value() && c->total.value() > 0 && !c->materialList.value().isEmpty(); }));
    // The results must fit on one page, so that the loop below sees each of them. Staying under
    // the catalogue's 80 shows that the text did filter.
    EXPECT_EQ(c->materialList.value().size(), c->total.value());
    EXPECT_LT(c->total.value(), 80);
    for (const MaterialListRecords& r : c->materialList.value())
        EXPECT_TRUE(r.name.value_or(QString()).contains(text, Qt::CaseInsensitive)) << r.name.value_or(QString()).toStdString();
    // The label is rebuilt from the controller's total, so 12 results would read "12 " followed by
    // the translated word.
    ASSERT_TRUE(testutil::waitUntil([&] { return allPage()->totalLabel()->text() == QString::number(c->total.value()) + QLatin1Char(' ') + roadText("XXX_IMAGES"); }));
    shot(QStringLiteral("search-results"));
}

// Runs on the discover page, which openLibraryTab() leaves showing. It closes the dialog again so
// that the header can be used next.
void MaterialsRoad::detailsFromAHomeRowCoverTheWindow() {
    MaterialFindItem* row = library()->row(0);
    library()->discoverScroll()->ensureWidgetVisible(row);
    ASSERT_TRUE(testutil::waitUntil([&] { return !row->strip()->cards().isEmpty() && row->strip()->cards().first()->isVisible(); }));
    MaterialScrollItem* card = row->strip()->cards().first();
    ASSERT_TRUE(testutil::waitUntil([&] { return !card->coverLoading(); }));
    doubleClickCard(card);
    MaterialDetailView* dialog = nullptr;
    ASSERT_TRUE(testutil::waitUntil([&] { return (dialog = detailDialog()) != nullptr; }));
    ASSERT_TRUE(testutil::waitUntil([&] { return dialog->controller()->info.id.has_value(); }));
    testutil::drainEvents();
    // Over the whole main window, dimmed, with the box in its middle.
    ModalRoute* route = ModalRoute::of(dialog);
    ASSERT_TRUE(route);
    QWidget* window = run->window();
    EXPECT_EQ(route->coveredWindow(), window);
    // The route's geometry is compared in screen coordinates, which is why the window's corner is
    // mapped to global first.
    EXPECT_EQ(route->geometry(), QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    // The box's centre is mapped into the route before comparing. The tolerance is the sum of both
    // offsets: 1 across and 1 down gives 2 and passes, 2 and 1 gives 3 and fails.
    const QPoint boxCentre = dialog->box()->mapTo(route, dialog->box()->rect().center());
    EXPECT_LE((boxCentre - route->rect().center()).manhattanLength(), 2);
    const QColor barrier = kitDialogOptions().barrierColor;
    EXPECT_EQ(route->options().barrierColor, barrier);
    // The grab renders the route alone, without the window behind it. The pixel near the corner,
    // outside the box, therefore has the barrier colour itself, alpha included, and not a blend.
    const QImage picture = route->grab().toImage();
    EXPECT_EQ(picture.pixelColor(4, 4), barrier) << "the window behind is dimmed";
    auto* author = dialog->details()->findChild<QWidget*>(QStringLiteral("detailRow_AUTHOR"));
    ASSERT_TRUE(author);
    EXPECT_FALSE(author->findChild<MaterialElidedText*>(QStringLiteral("detailValue"))->text().isEmpty());
    shot(QStringLiteral("details-from-a-home-row"));
    QPointer<MaterialDetailView> guard(dialog);
    click(dialog->closeButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return guard.isNull() || !guard->isVisible(); }));
}

void MaterialsRoad::addFromAHomeRow() {
    MaterialNewWidget* l = library();
    // Back to DISCOVER, which loads the rows again: the cards are new once the three are in.
    MaterialNewController* home = l->controller();
    // Counts change signals from the three row lists. Cards of the earlier visit may still be
    // there when the tab opens, so their presence alone would not show that the reload is done.
    int rowsIn = 0;
    QList<QMetaObject::Connection> watches;
    for (RxBase* rx : std::initializer_list<RxBase*>{&home->mostLikedList, &home->latestLaunchList, &home->popularList})
        watches << QObject::connect(rx, &RxBase::changed, l, [&rowsIn] { ++rowsIn; });
    click(l->tab(0));
    ASSERT_TRUE(testutil::waitUntil([&] { return l->discoverScroll()->isVisible() && (!allPage() || !allPage()->isVisible()); }));
    // The result is kept and asserted only after the watches are cut. A failing ASSERT returns
    // from the function, and a watch left behind would go on writing to rowsIn, a local that no
    // longer exists.
    const bool reloaded = testutil::waitUntil([&] { return rowsIn >= 3; });
    for (const auto& w : watches) QObject::disconnect(w);
    ASSERT_TRUE(reloaded) << rowsIn;
    // The lists have changed by now; draining lets the rows act on it before a card is taken from
    // them.
    testutil::drainEvents();
    MaterialScrollItem* card = nullptr;
    ASSERT_NO_FATAL_FAILURE(firstLatestCard(l, card));
    const LayerList before = designLayers();
    // The add control shows under the pointer; a click on it stays in the library with the notice.
    ASSERT_NO_FATAL_FAILURE(pointAndClick(card, card->addRect().center()));
    ASSERT_TRUE(testutil::waitUntil([&] { return designLayers().size() == before.size() + 1; }));
    ASSERT_TRUE(testutil::waitUntil([&] { return l->notice() && l->notice()->isVisible(); }));
    EXPECT_EQ(l->notice()->text()->text(), roadText("ADDED_TO_CANVAS"));
    EXPECT_EQ(l->notice()->link()->text(), roadText("GO_DESIGN"));
    // The add leaves the user in the library; only the notice's link below changes the tab.
    EXPECT_EQ(mainWindow()->controller()->tabIndex.value(), 1);
    EXPECT_FALSE(l->controller()->isJoining.value());
    shot(QStringLiteral("added-notice"));
    placed = addedSince(before);
    // The notice's link goes to the design page.
    QLabel* link = l->notice()->link();
    activate(link);
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    ASSERT_TRUE(testutil::waitUntil([&] { return mainWindow()->controller()->tabIndex.value() == 0 && designPage()->isVisible(); }));
    shot(QStringLiteral("design-after-notice"));
}

// Expects the output page open over a design of exactly two layers, the rectangle and the ellipse,
// and the discover page showing in the library tab.
void MaterialsRoad::addWhileTheOutputPageIsOpen() {
    const LayerList before = designLayers();
    ASSERT_EQ(before.size(), 2u);
    MaterialNewWidget* l = library();
    MaterialFindItem* row = l->row(1);
    l->discoverScroll()->ensureWidgetVisible(row);
    testutil::drainEvents();
    // The strip's cards are keyed by position, so key 0 is checked for before it is read.
    ASSERT_TRUE(testutil::waitUntil([&] { return row->strip()->cards().contains(0) && row->strip()->cards()[0]->isVisible(); }));
    MaterialScrollItem* card = row->strip()->cards()[0];
    ASSERT_TRUE(testutil::waitUntil([&] { return !card->coverLoading(); }));
    ASSERT_NO_FATAL_FAILURE(pointAndClick(card, card->addRect().center()));
    ASSERT_TRUE(testutil::waitUntil([&] { return l->notice() && l->notice()->isVisible(); }));
    // The design board is asked for by type, since an output board exists beside it while the
    // output page is open.
    auto* design = app()->getTypeBoard<DesignBoard>();
    ASSERT_NE(design, nullptr);
    ASSERT_TRUE(testutil::waitUntil([&] { return design->layerProvider->getLayers().size() == before.size() + 1; }));
    // The new layer is taken from the end of the list, where an added layer goes.
    placed = design->layerProvider->getLayers().back();
    EXPECT_EQ(app()->getTypeBoards<OutputBoard>().size(), 1u) << "the output board is untouched";
    shot(QStringLiteral("added-with-output-open"));
    // The design tab shows the output page still, and the page has the input again: the design's
    // shortcuts do not reach the design hidden under it.
    click(mainWindow()->tabs()[0]);
    ASSERT_TRUE(testutil::waitUntil([&] { return designPage()->isVisible() && outputPage() && outputPage()->isVisible(); }));
    // The add must not have switched the session: it is still the output one, although a layer
    // went to the design.
    EXPECT_TRUE(app()->currentSessionType<CanvasOutputSession>());
    // A click on the side panel's empty space gives the keys to the window, as anywhere else.
    click(outputPage(), QPoint(outputPage()->width() - 200, outputPage()->height() / 2));
    QWidget* keys = mainWindow()->controller()->focusNode;
    ASSERT_TRUE(testutil::waitUntil([&] { return keys->hasFocus(); }));
    // Control is pressed and released as a key of its own, and A also carries the modifier, as a
    // real keyboard would send them. If these keys reached the design, Delete would remove all
    // three layers.
    QTest::keyPress(keys, Qt::Key_Control);
    QTest::keyClick(keys, Qt::Key_A, Qt::ControlModifier);
    QTest::keyRelease(keys, Qt::Key_Control);
    QTest::keyClick(keys, Qt::Key_Delete);
    testutil::drainEvents();
    EXPECT_EQ(design->layerProvider->getLayers().size(), before.size() + 1) << "Select all and Delete did not reach it";
    shot(QStringLiteral("output-page-again"));
}

void MaterialsRoad::cancelTheOutputPage() {
    DesignBoard* design = app()->getTypeBoard<DesignBoard>();
    // A copy of the list taken before CANCEL, used below as the state the design must still have:
    // rectangle, ellipse and the added material.
    const LayerList kept = design->layerProvider->getLayers();
    ASSERT_EQ(kept.size(), 3u);
    click(outputPage()->cancelButton());
    ASSERT_TRUE(testutil::waitUntil([&] { return outputPage() == nullptr; }));
    ASSERT_TRUE(app()->isSelectSession());
    EXPECT_TRUE(app()->getTypeBoards<OutputBoard>().empty()) << "CANCEL removes the output board";
    EXPECT_EQ(board(), design) << "the design board is the one the design was on";
    // The lists are compared whole, so a changed order would fail as well as a lost layer.
    EXPECT_TRUE(designLayers() == kept) << "the design and the material stay; now " << designLayers().size();
    for (const LayerPtr& l : {rectangle, ellipse, placed}) EXPECT_NE(std::find(kept.begin(), kept.end(), l), kept.end());
    // Undo and select all work on that design, and the layers panel lists it.
    LayerToolBarWidget* top = designPage()->topToolBar();
    ASSERT_TRUE(testutil::waitUntil([&] {
        return top->toolButton(LayerToolBarAction::undo)->params().enabled &&
               top->toolButton(LayerToolBarAction::selectAll)->params().enabled;
    }));
    LayerTreeView* tree = designPage()->board()->layerTree();
    // The layers the panel shows, read from its visible tiles. Tiles without layer data are
    // skipped, as they stand for no layer.
    auto listed = [&] {
        LayerList rows;
        for (LayerTile* t : tree->findChildren<LayerTile*>())
            if (t->isVisible() && t->entry().layerData) rows.push_back(t->entry().layerData);
        return rows;
    };
    ASSERT_TRUE(testutil::waitUntil([&] {
        // Equal sizes and a count of one for each kept layer together rule out missing, doubled
        // and foreign rows.
        const LayerList rows = listed();
        return rows.size() == kept.size() &&
               std::all_of(kept.begin(), kept.end(), [&](const LayerPtr& l) { return std::count(rows.begin(), rows.end(), l) == 1; });
    })) << listed().size();
    shot(QStringLiteral("design-after-cancel"));
    click(top->toolButton(LayerToolBarAction::selectAll));
    // Select all must reach all three layers, which shows that the button works on the restored
    // design board.
    ASSERT_TRUE(testutil::waitUntil([&] { return board()->selectProvider->selected.size() == kept.size(); }));
}

// An ASSERT that fails inside a step only leaves that step. ASSERT_NO_FATAL_FAILURE around each
// call ends the test there, so later steps do not run on a page that never opened.
TEST_F(MaterialsRoad, cancelOnTheOutputPageAfterALibraryAddKeepsTheDesign) {
    ASSERT_NO_FATAL_FAILURE(startApp());
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(drawRectangleAndEllipse());
    ASSERT_NO_FATAL_FAILURE(openOutputPage());
    ASSERT_NO_FATAL_FAILURE(openLibraryTab());
    ASSERT_NO_FATAL_FAILURE(addWhileTheOutputPageIsOpen());
    ASSERT_NO_FATAL_FAILURE(cancelTheOutputPage());
}

// The order is fixed: filtering needs the catalogue page, openDetails() picks the material the
// next three steps use, and placing it provides the layer that the last step selects.
TEST_F(MaterialsRoad, filterPageFavouriteAndPlaceAMaterial) {
    ASSERT_NO_FATAL_FAILURE(startApp());
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(openLibraryTab());
    ASSERT_NO_FATAL_FAILURE(browseAll());
    ASSERT_NO_FATAL_FAILURE(filterAndPage());
    ASSERT_NO_FATAL_FAILURE(openDetails());
    ASSERT_NO_FATAL_FAILURE(markFavourite());
    ASSERT_NO_FATAL_FAILURE(favouritesHoldIt());
    ASSERT_NO_FATAL_FAILURE(placeOnBoard());
    ASSERT_NO_FATAL_FAILURE(selectOnDesignPage());
}

// The details step comes before the search because it needs the discover page, which the search
// leaves. addFromAHomeRow() then returns there by itself and ends on the design page, where the
// last step selects the added layer.
TEST_F(MaterialsRoad, searchAndAddFromTheHomePage) {
    ASSERT_NO_FATAL_FAILURE(startApp());
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(openLibraryTab());
    ASSERT_NO_FATAL_FAILURE(detailsFromAHomeRowCoverTheWindow());
    ASSERT_NO_FATAL_FAILURE(searchFromTheHeader(QStringLiteral("heart")));
    ASSERT_NO_FATAL_FAILURE(addFromAHomeRow());
    ASSERT_NO_FATAL_FAILURE(selectOnDesignPage());
}

}  // namespace
