// The cloud space road end to end: a design drawn on the board is saved with Ctrl+S into a new
// folder of the cloud space, found on the cloud space tab with its cover, renamed, deleted,
// restored from the recycle bin and opened again on a new board, driven only through the widgets.
#include "road_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "core/application/application.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/shape_layer.h"
#include "core/painting_board/painting_board.h"
#include "localization/string_ext.h"
#include "pages/canvas_design/design_shell/design_shell_widget.h"
#include "pages/canvas_design/main_canvas/main_canvas_widget.h"
#include "pages/main_window/main_window_widget.h"
#include "pages/material/material_join_draw_success.h"
#include "pages/save/save_production_widget.h"
#include "pages/space/space_component/space_trash_reduction/space_trash_reduction_view.h"
#include "pages/space/space_component/space_trash_scroll_view.h"
#include "pages/space/space_component/space_work_library_item.h"
#include "pages/space/space_component/space_work_library_view.h"
#include "pages/space/space_new_widget.h"
#include "support/test_util.h"
#include "widgets/modal_route/modal_route.h"
#include "widgets/network_image/network_image_view.h"

namespace {

// These names are typed into the dialogs and then looked up again in the widgets and in the
// server's records, so each step finds its folder or file by the same constant.
const QString kSpaceRoadFolder = QStringLiteral("Space road");
const QString kSpaceRoadName = QStringLiteral("Road design");
const QString kSpaceRoadRenamed = QStringLiteral("Renamed design");

// The entry of the open right-click menu with that key.
QPushButton* spaceRoadMenuEntry(const char* key) {
    // The entries are found by object name, not by their translated text, so the lookup does not
    // depend on the language. Hidden buttons are passed over, and null means no such entry shows
    // yet, which lets callers poll this inside waitUntil.
    const QString name = QStringLiteral("spaceMenuEntry_") + QString::fromLatin1(key);
    for (ModalRoute* r : ModalRoute::openRoutes())
        for (QPushButton* b : r->findChildren<QPushButton*>(name))
            if (b->isVisible()) return b;
    return nullptr;
}

// A layer as the road compares it after the trip: its kind, its bounds and its colours.
struct SpaceRoadLayer {
    std::string kind;
    QRectF bounds;
    // An empty optional means that the layer has no such colour, which the comparison at the end
    // keeps apart from any colour value.
    std::optional<QRgb> fill, stroke;
};

// Copies what the comparison needs out of the layer, so the record keeps its values when the board
// or the layer changes later.
SpaceRoadLayer spaceRoadLayerOf(const LayerPtr& l) {
    SpaceRoadLayer out;
    // The text and image questions come before the casts, so a layer that answers yes to either is
    // never counted as a shape, whatever its class. The final word "other" makes an unexpected
    // layer fail the kind checks instead of passing as something known.
    out.kind = l->isTextLayer()                                ? "text"
               : l->isImageLayer()                             ? "image"
               : dynamic_cast<const ShapeLayer*>(l.get())      ? "shape"
               : dynamic_cast<const FolderLayer*>(l.get())     ? "folder"
                                                               : "other";
    // A layer without a box gets a null rectangle, which adds nothing to the union in
    // spaceRoadUnion.
    out.bounds = l->boundingBox().value_or(QRectF());
    if (l->fillColor) out.fill = l->fillColor->rgba();
    if (l->strokeColor) out.stroke = l->strokeColor->rgba();
    return out;
}

// The smallest rectangle around all the layers; null for an empty list. For example, boxes at
// (10,10) sized 20x20 and at (50,10) sized 10x40 give (10,10) sized 50x40.
QRectF spaceRoadUnion(const std::vector<SpaceRoadLayer>& layers) {
    QRectF u;
    for (const SpaceRoadLayer& l : layers) u = u.isNull() ? l.bounds : u.united(l.bounds);
    return u;
}

// Walks one design through save, rename, delete, restore and reopening. The steps build on each
// other: designOnBoard fills `saved`, saveToNewFolder fills the two ids, and the later steps check
// the widgets and the server's records against them. Each step starts from the page the previous
// one left open, so they cannot be reordered freely.
class SpaceRoad : public RoadTest {
protected:
    static inline const std::string kEmail = "demo@penwick.test";

    // A rectangle and an ellipse drawn with the tools and a recoloured text, as they stand.
    void designOnBoard() {
        // Exactly three layers must result, since the size check below and the three paths
        // expected in the saved document both count on it.
        ASSERT_NO_FATAL_FAILURE(drawRectangleAndEllipse());
        ASSERT_NO_FATAL_FAILURE(addAndEditText());
        ASSERT_NO_FATAL_FAILURE(recolourText());
        // In stacking order, the bottom first, as the saved document holds them.
        saved.clear();
        // designLayers gives the topmost layer first, so it is walked backwards: the text, added
        // last and lying on top, comes first here and ends up as saved[2].
        const LayerList topFirst = designLayers();
        for (auto it = topFirst.rbegin(); it != topFirst.rend(); ++it) saved.push_back(spaceRoadLayerOf(*it));
        // Fatal on purpose: the next lines index the vector and would read past its end if a layer
        // were absent.
        ASSERT_EQ(saved.size(), 3u);
        EXPECT_EQ(saved[0].kind, "shape");
        EXPECT_EQ(saved[1].kind, "shape");
        EXPECT_EQ(saved[2].kind, "text");
    }

    // Ctrl+S; a new folder named in its editor; the file name; SAVE.
    void saveToNewFolder() {
        clickOnCanvas(canvas()->canvas()->rect().bottomRight() - QPointF(40, 40));
        // The shortcut is sent to the same inner canvas widget that was just clicked.
        QTest::keyClick(canvas()->canvas(), Qt::Key_S, Qt::ControlModifier);
        SaveProductionWidget* dialog = nullptr;
        ASSERT_TRUE(testutil::waitUntil([&] { return (dialog = openPage<SaveProductionWidget>()) != nullptr; }));
        // Turns null by itself if the dialog is destroyed on closing, so the wait after SAVE can
        // ask about it without touching a dead pointer.
        QPointer<SaveProductionWidget> guard(dialog);
        // The demo account's two design folders are listed.
        ASSERT_TRUE(testutil::waitUntil([&] { return dialog->folderRows().size() == 2; }));
        shot(QStringLiteral("save-dialog"));

        click(dialog->newFolderButton());
        QLineEdit* editor = dialog->renameEditor();
        // Visibility alone is not enough: the focus shows that the editor is really ready for the
        // user's typing.
        ASSERT_TRUE(testutil::waitUntil([&] { return editor->isVisible() && editor->hasFocus(); }));
        EXPECT_EQ(editor->text(), QStringLiteral("New Folder"));
        // Selecting all makes the typing replace the proposed name; without it the new text would
        // be joined to "New Folder".
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, kSpaceRoadFolder);
        shot(QStringLiteral("save-folder-naming"));
        // A press outside the editor commits the name.
        click(dialog->fileNameField());
        // Three things must hold together: the editor has closed, the list has grown from two rows
        // to three, and the new folder stands first. The size is tested before rows[0] is read, so
        // a list still empty during a reload does no harm.
        ASSERT_TRUE(testutil::waitUntil([&] {
            const QList<QPushButton*> rows = dialog->folderRows();
            return !editor->isVisible() && rows.size() == 3 && rows[0]->text() == kSpaceRoadFolder;
        }));
        const std::vector<devcloud::Json> folders = server->spaceFolders(kEmail, 0);
        // The server's own list is searched by name to get the folder's id, which the later steps
        // use to ask for its files.
        auto it = std::find_if(folders.begin(), folders.end(), [&](const devcloud::Json& f) {
            return f["spaceName"] == kSpaceRoadFolder.toStdString();
        });
        ASSERT_NE(it, folders.end());
        folderId = (*it)["id"].get<std::string>();
        // The new folder is the selected one: nothing in it yet.
        EXPECT_EQ(dialog->controller()->spaceId.toStdString(), folderId);
        ASSERT_TRUE(testutil::waitUntil([&] { return dialog->emptyLabel()->isVisible(); }));

        QLineEdit* name = dialog->fileNameField();
        // No further click is needed: the press that committed the folder name landed on this
        // field, so only its focus is awaited.
        ASSERT_TRUE(testutil::waitUntil([&] { return name->hasFocus(); }));
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, kSpaceRoadName);
        shot(QStringLiteral("save-named"));
        click(dialog->saveButton());
        // Either outcome counts as closed, a destroyed dialog or a hidden one. This is the one
        // wait here with a limit of its own, as it spans the whole save. From here on `dialog`
        // must not be used.
        ASSERT_TRUE(testutil::waitUntil([&] { return guard.isNull() || !guard->isVisible(); }, 60000));
        shot(QStringLiteral("saved"));

        const std::vector<devcloud::Json> files = server->spaceFiles(kEmail, folderId);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0]["fileNameSave"], kSpaceRoadName.toStdString());
        // Remembered to prove later that the card on the tab and the restored file are this very
        // file, not another with the same name.
        fileId = files[0]["id"].get<std::string>();
        // The file record holds only a path; the content is fetched through it, and an empty
        // optional means nothing was stored there.
        const std::optional<std::string> document = server->storedFile(files[0]["filePath"].get<std::string>());
        ASSERT_TRUE(document.has_value());
        // A starts-with test: searching backwards from position 0 can only match at position 0, so
        // any text before the tag fails. The message shows at most the first 80 characters.
        EXPECT_EQ(document->rfind("<svg", 0), 0u) << document->substr(0, 80);
        // The three layers, each a path.
        EXPECT_EQ(QString::fromStdString(*document).count(QStringLiteral("<path")), 3) << *document;
        const std::optional<std::string> cover = server->storedFile(files[0]["coverPicPath"].get<std::string>());
        ASSERT_TRUE(cover.has_value());
        // Bytes that cannot be decoded give a null image, so the check below proves a readable
        // picture and not merely a stored file.
        const QImage coverImage = QImage::fromData(QByteArray::fromStdString(*cover), "PNG");
        ASSERT_FALSE(coverImage.isNull());
        // The save leaves the design board as it was.
        EXPECT_EQ(designLayers().size(), saved.size());
    }

    // Null when there is no main window or its page is of another type, so code that polls must
    // test the result first.
    SpaceNewWidget* spacePage() const {
        MainWindowWidget* m = mainWindow();
        return m ? qobject_cast<SpaceNewWidget*>(m->spacePage()) : nullptr;
    }

    // Returns only when the page shows and both loading flags are down; reading the rows or cards
    // earlier could catch a half-filled list. The page is looked up afresh on every poll, so it
    // need not exist before the click.
    void openSpaceTab() {
        click(mainWindow()->tabs()[2]);
        ASSERT_TRUE(testutil::waitUntil([&] {
            SpaceNewWidget* p = spacePage();
            return p && p->isVisible() && !p->controller()->isSkeleton.value() &&
                   !p->controller()->isFilesLoading.value();
        }));
    }

    // A folder's name sits in a line edit inside its row. The row, the edit's parent, is returned
    // because that is what the steps click. The first match wins, and null means the folder is not
    // listed.
    QWidget* folderRow(const QString& name) const {
        for (QLineEdit* e : spacePage()->folderRows(SpaceSelectedType::worksLibrary))
            if (e->text() == name) return e->parentWidget();
        return nullptr;
    }

    // Null for no card, for several and for a hidden one, so waiting on it also proves that the
    // folder shows exactly one file.
    SpaceWorkLibraryItem* onlyCard() const {
        const QList<SpaceWorkLibraryItem*> items = spacePage()->workView()->items();
        return items.size() == 1 && items[0]->isVisible() ? items[0] : nullptr;
    }

    // The tab lists the saved file in its folder, with the cover picture drawn on its card.
    void findItWithItsCover() {
        ASSERT_NO_FATAL_FAILURE(openSpaceTab());
        SpaceNewWidget* page = spacePage();
        shot(QStringLiteral("space-tab"));
        QWidget* row = nullptr;
        ASSERT_TRUE(testutil::waitUntil([&] { return (row = folderRow(kSpaceRoadFolder)) != nullptr; }));
        click(row);
        // The title is checked too, because the card of a previously shown folder could otherwise
        // satisfy the wait before the switch has happened.
        ASSERT_TRUE(testutil::waitUntil([&] {
            return page->titleLabel()->text() == kSpaceRoadFolder && !page->controller()->isFilesLoading.value() && onlyCard();
        }));
        SpaceWorkLibraryItem* card = onlyCard();
        EXPECT_EQ(card->spaceName(), kSpaceRoadName);
        EXPECT_EQ(card->id().toStdString(), fileId);
        // The fallback and the image are judged only after loading ends, since before that neither
        // tells whether the cover arrived.
        ASSERT_TRUE(testutil::waitUntil([&] { return !card->coverLoading(); }));
        auto* cover = card->findChild<NetworkImageView*>();
        ASSERT_NE(cover, nullptr);
        EXPECT_FALSE(cover->showsFallback());
        EXPECT_FALSE(cover->image().isNull());
        // What the user sees: the design's colours in the card's picture, not an empty box.
        const QImage seen = card->grab().toImage();
        // Clipped to the grabbed image, so the scan never asks for a pixel outside it.
        const QRect pic = card->pictureRect().toRect().intersected(seen.rect());
        // Counts matches, not pixels: a pixel close to both a fill and a stroke, or to the colours
        // of two layers, adds one for each.
        int coloured = 0;
        for (int y = pic.top(); y <= pic.bottom(); ++y)
            for (int x = pic.left(); x <= pic.right(); ++x) {
                const QRgb px = seen.pixel(x, y);
                // A channel may differ by up to 23, which allows for scaling and smoothing: a red
                // of 200 accepts 177 to 223. Fully transparent colours are skipped, and so are
                // those with all three channels at 230 or more, since a blank, near-white picture
                // would match them.
                for (const SpaceRoadLayer& l : saved)
                    for (const std::optional<QRgb>& c : {l.fill, l.stroke})
                        if (c && qAlpha(*c) > 0 && std::abs(qRed(px) - qRed(*c)) < 24 &&
                            std::abs(qGreen(px) - qGreen(*c)) < 24 && std::abs(qBlue(px) - qBlue(*c)) < 24 &&
                            (qRed(*c) < 230 || qGreen(*c) < 230 || qBlue(*c) < 230))
                            ++coloured;
            }
        EXPECT_GT(coloured, 30) << "the card's picture shows none of the design's colours";
        shot(QStringLiteral("space-folder"));
    }

    // The widget's window is activated first, then the press goes to the middle of the widget.
    void rightClick(QWidget* w) {
        activate(w);
        QTest::mouseClick(w, Qt::RightButton, {}, w->rect().center());
    }

    void renameIt() {
        SpaceWorkLibraryItem* card = onlyCard();
        ASSERT_NE(card, nullptr);
        rightClick(card);
        QPushButton* entry = nullptr;
        ASSERT_TRUE(testutil::waitUntil([&] { return (entry = spaceRoadMenuEntry("RENAME")) != nullptr; }));
        shot(QStringLiteral("card-menu"));
        click(entry);
        // The window manager hands the activation back to the main window when the menu closes.
        activate(card);
        QLineEdit* field = card->nameField();
        // Typing must wait for both the edit state and the focus; on failure the message tells
        // which of the two was lacking and where the focus went.
        ASSERT_TRUE(testutil::waitUntil([&] { return card->isEdit() && field->hasFocus(); }))
            << "editing " << card->isEdit() << ", focus on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, kSpaceRoadRenamed);
        shot(QStringLiteral("card-renaming"));
        // Return commits the name, and the wait below then sees the card leave its edit state.
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(testutil::waitUntil([&] {
            // The card is fetched again on each poll, so the wait does not rely on the old pointer
            // outliving a rebuild of the list.
            SpaceWorkLibraryItem* now = onlyCard();
            return now && now->spaceName() == kSpaceRoadRenamed && !now->isEdit();
        }));
        // The label alone could be a local change; the server's record shows that the new name was
        // stored, and that no second file appeared.
        const std::vector<devcloud::Json> files = server->spaceFiles(kEmail, folderId);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0]["fileNameSave"], kSpaceRoadRenamed.toStdString());
        shot(QStringLiteral("card-renamed"));
    }

    void deleteIt() {
        SpaceNewWidget* page = spacePage();
        // Read before the delete, since the count shown afterwards is compared with it. An unknown
        // count becomes -1, so the wait below would look for -2, which no real count meets.
        const int usedBefore = page->controller()->capacity.value().materialQuantity.value_or(-1);
        SpaceWorkLibraryItem* card = onlyCard();
        ASSERT_NE(card, nullptr);
        rightClick(card);
        QPushButton* entry = nullptr;
        ASSERT_TRUE(testutil::waitUntil([&] { return (entry = spaceRoadMenuEntry("DELETE")) != nullptr; }));
        click(entry);
        // The entry acts at once, with no confirmation step in between.
        ASSERT_TRUE(testutil::waitUntil([&] { return page->workView()->items().isEmpty(); }));
        EXPECT_TRUE(server->spaceFiles(kEmail, folderId).empty());
        ASSERT_TRUE(testutil::waitUntil([&] {
            // With 5 files before, this waits for 4. An optional without a value equals no number,
            // so a count being reloaded keeps the wait going.
            return page->controller()->capacity.value().materialQuantity == usedBefore - 1;
        }));
        shot(QStringLiteral("deleted"));
    }

    // The recycle bin lists it; REDUCTION opens the restore dialog, where its folder is chosen.
    void restoreFromTheBin() {
        SpaceNewWidget* page = spacePage();
        click(page->trashRow());
        SpaceTrashScrollView* bin = page->trashView();
        ASSERT_TRUE(testutil::waitUntil([&] { return bin->isVisible() && bin->cells().size() == 1; }));
        EXPECT_EQ(page->titleLabel()->text(), roadText("TRASH_BIN"));
        // The cast is null for a card of another kind, so it also proves that the bin lists a
        // file.
        auto* fileCard = qobject_cast<SpaceFileCard*>(bin->cells()[0]->card());
        ASSERT_NE(fileCard, nullptr);
        EXPECT_EQ(fileCard->name(), kSpaceRoadRenamed);
        shot(QStringLiteral("bin"));
        rightClick(bin->cells()[0]);
        QPushButton* entry = nullptr;
        ASSERT_TRUE(testutil::waitUntil([&] { return (entry = spaceRoadMenuEntry("REDUCTION")) != nullptr; }));
        click(entry);
        SpaceTrashReductionView* dialog = nullptr;
        ASSERT_TRUE(testutil::waitUntil([&] { return (dialog = openPage<SpaceTrashReductionView>()) != nullptr; }));
        QPointer<SpaceTrashReductionView> guard(dialog);
        QWidget* row = nullptr;
        int index = -1;
        ASSERT_TRUE(testutil::waitUntil([&] {
            const QList<QLineEdit*> rows = dialog->folderRows();
            // The position is kept along with the row because the dialog's controller reports its
            // choice as an index: with the folder second in the list, `index` is 1. Both
            // assignments hang on the one condition through the comma.
            for (int i = 0; i < rows.size(); ++i)
                if (rows[i]->text() == kSpaceRoadFolder) row = rows[i]->parentWidget(), index = i;
            return row != nullptr;
        }));
        click(row);
        SpaceTrashReductionController* c = dialog->controller();
        ASSERT_TRUE(testutil::waitUntil([&] {
            // The type is tested with the index, since the same index under another type would
            // mean a different folder.
            return c->selectedType.value() == SpaceSelectedType::worksLibrary && c->worksIndex.value() == index;
        }));
        shot(QStringLiteral("restore-dialog"));
        click(dialog->restoreButton());
        ASSERT_TRUE(testutil::waitUntil([&] { return guard.isNull() || !guard->isVisible(); }));
        // The loading flag is tested as well, because a list emptied for a reload looks the same
        // as a bin that is truly empty.
        ASSERT_TRUE(testutil::waitUntil([&] { return !page->controller()->isTrashLoading.value() && bin->cells().isEmpty(); }));
        const std::vector<devcloud::Json> files = server->spaceFiles(kEmail, folderId);
        ASSERT_EQ(files.size(), 1u);
        // The same id shows that the original file came back, rather than a copy made under a new
        // one.
        EXPECT_EQ(files[0]["id"], fileId);
        shot(QStringLiteral("restored"));
    }

    // A new board from the FILE menu, then the file's add-to-canvas control on the cloud space tab.
    void openOnANewBoard() {
        click(mainWindow()->tabs()[0]);
        ASSERT_TRUE(testutil::waitUntil([&] { return designPage()->isVisible(); }));
        // Kept only to notice that the current board has changed; it is compared, never
        // dereferenced.
        PaintingBoard* first = board();
        activate(canvas()->canvas());
        QTest::keyClick(canvas()->canvas(), Qt::Key_N, Qt::ControlModifier);
        ASSERT_TRUE(testutil::waitUntil([&] { return board() && board() != first; }));
        // The new board must start empty, as the final comparison expects the reopened design to
        // be its one layer.
        ASSERT_TRUE(testutil::waitUntil([&] { return designLayers().empty(); }));
        shot(QStringLiteral("new-board"));
        // Remembered so that adding the file can be shown to fill this board instead of creating
        // another.
        PaintingBoard* fresh = board();

        ASSERT_NO_FATAL_FAILURE(openSpaceTab());
        SpaceNewWidget* page = spacePage();
        QWidget* row = nullptr;
        ASSERT_TRUE(testutil::waitUntil([&] { return (row = folderRow(kSpaceRoadFolder)) != nullptr; }));
        click(row);
        ASSERT_TRUE(testutil::waitUntil([&] { return !page->controller()->isFilesLoading.value() && onlyCard(); }));
        SpaceWorkLibraryItem* card = onlyCard();
        EXPECT_EQ(card->spaceName(), kSpaceRoadRenamed);
        activate(card);
        QTest::mouseMove(card, card->rect().center());
        // The hover state is awaited before aiming at the add control, as a user would reach it
        // only with the pointer on the card.
        ASSERT_TRUE(testutil::waitUntil([&] { return card->isHover(); }));
        // The control is an area painted on the card, not a widget of its own, so the click goes
        // to the card at the centre of that area.
        const QPoint add = card->addRect().center().toPoint();
        QTest::mouseMove(card, add);
        QTest::mouseClick(card, Qt::LeftButton, {}, add);
        ASSERT_TRUE(testutil::waitUntil([&] { return page->controller()->isJoined.value() && page->banner()->isVisible(); }));
        shot(QStringLiteral("added-banner"));
        EXPECT_EQ(board(), fresh);
        // The banner may show before the layers are on the board, so their arrival is awaited
        // separately.
        ASSERT_TRUE(testutil::waitUntil([&] { return !designLayers().empty(); }));
        click(page->banner()->link());
        ASSERT_TRUE(testutil::waitUntil([&] { return designPage()->isVisible(); }));
        shot(QStringLiteral("opened-again"));
    }

    // The board holds one group with the saved layers: the same kinds, colours and places within it.
    void compareWithTheSavedLayers() {
        const LayerList now = designLayers();
        ASSERT_EQ(now.size(), 1u);
        const LayerPtr group = now[0];
        // The leaves of the group, bottom first, whatever groups the document wrapped them in.
        std::vector<SpaceRoadLayer> back;
        // A std::function is used because the lambda calls itself. A layer without children is
        // recorded, any other is only descended into: a group holding [inner group of A and B, C]
        // yields A, B, C.
        std::function<void(const LayerPtr&)> leaves = [&](const LayerPtr& l) {
            if (l->children.empty()) back.push_back(spaceRoadLayerOf(l));
            for (const LayerPtr& c : l->children) leaves(c);
        };
        leaves(group);
        // Fatal, because the loop below reads both lists with the same index.
        ASSERT_EQ(back.size(), saved.size());
        const QRectF was = spaceRoadUnion(saved), is = spaceRoadUnion(back);
        ASSERT_GT(is.width(), 0);
        // The reopened design may have another size, so one factor is taken from the widths and
        // the heights must agree with it within 2 percent. From 200x100 to 100x50 the factor is
        // 0.5, and the height ratio may differ by 0.01.
        const double scale = is.width() / was.width();
        EXPECT_NEAR(is.height() / was.height(), scale, 0.02 * scale);
        for (size_t i = 0; i < saved.size(); ++i) {
            SCOPED_TRACE(i);
            // The text travels as its outline: it comes back a shape, the shapes stay shapes.
            EXPECT_EQ(back[i].kind, saved[i].kind == "text" ? std::string("shape") : saved[i].kind);
            // Both layers are measured from the top left corner of their own design, so where the
            // group was placed does not matter. With a design starting at (30,40), a layer at
            // (80,60) becomes (50,20), and at a factor of 0.5 it is expected at (25,10).
            const QRectF a = saved[i].bounds.translated(-was.topLeft()), b = back[i].bounds.translated(-is.topLeft());
            // Two percent of the longer side of the saved design, in the reopened size: for
            // 200x100 at 0.5 that is 2 units. One tolerance for all four values keeps small layers
            // from being judged too strictly.
            const double tol = 0.02 * std::max(was.width(), was.height()) * scale;
            EXPECT_NEAR(b.left(), a.left() * scale, tol);
            EXPECT_NEAR(b.top(), a.top() * scale, tol);
            EXPECT_NEAR(b.width(), a.width() * scale, tol);
            EXPECT_NEAR(b.height(), a.height() * scale, tol);
            // Presence is compared on its own, so a colour lost or gained on the way fails here,
            // and the values are read only when both exist.
            EXPECT_EQ(back[i].fill.has_value(), saved[i].fill.has_value());
            if (back[i].fill && saved[i].fill) {
                // Building a QColor from a QRgb ignores the alpha, and name() gives "#rrggbb", so
                // only red, green and blue are compared.
                EXPECT_EQ(QColor(*back[i].fill).name(), QColor(*saved[i].fill).name());
            }
            EXPECT_EQ(back[i].stroke.has_value(), saved[i].stroke.has_value());
            if (back[i].stroke && saved[i].stroke) {
                EXPECT_EQ(QColor(*back[i].stroke).name(), QColor(*saved[i].stroke).name());
            }
        }
    }

    // Bottom first, the order in which the leaves of the reopened group are collected, so equal
    // indices mean the same layer.
    std::vector<SpaceRoadLayer> saved;
    // Ids given by the server; empty until saveToNewFolder has run, and every later query for the
    // folder's files depends on them.
    std::string folderId, fileId;
};

// A fatal assertion only returns from the helper it stands in. The macro around each step ends the
// test there, so no later step runs on widgets or ids that were never set up.
TEST_F(SpaceRoad, aDesignSavedToANewFolderIsRenamedBinnedRestoredAndOpenedOnANewBoard) {
    ASSERT_NO_FATAL_FAILURE(startApp());
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(designOnBoard());
    ASSERT_NO_FATAL_FAILURE(saveToNewFolder());
    ASSERT_NO_FATAL_FAILURE(findItWithItsCover());
    ASSERT_NO_FATAL_FAILURE(renameIt());
    ASSERT_NO_FATAL_FAILURE(deleteIt());
    ASSERT_NO_FATAL_FAILURE(restoreFromTheBin());
    ASSERT_NO_FATAL_FAILURE(openOnANewBoard());
    ASSERT_NO_FATAL_FAILURE(compareWithTheSavedLayers());
}

}  // namespace
