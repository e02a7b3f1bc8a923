// The shortcut dialog: the table's groups and rows, the key caps, and how the dialog opens and
// closes.
#include <QLabel>
#include <QLayout>
#include <QScrollBar>
#include <QTest>

#include "localization/string_ext.h"
#include "main_window_fixture.h"
#include "pages/shortcut/short_cut_controller.h"
#include "pages/shortcut/shortcut_view.h"
#include "support/test_util.h"
#include "widgets/modal_route/modal_route.h"

namespace {

// The texts of a keys cell, in layout order.
QStringList cellTexts(QWidget* cell) {
    // Layout items without a widget, such as a stretch, and widgets that are not labels are left
    // out, since the cast then gives null. The list therefore holds just the visible texts.
    QStringList out;
    QLayout* l = cell->layout();
    for (int i = 0; i < l->count(); ++i) {
        if (auto* label = qobject_cast<QLabel*>(l->itemAt(i)->widget())) out << label->text();
    }
    return out;
}

// Finds a row by its "action" property, not by its position, so the callers don't depend on the
// table order. The search covers the whole widget tree below the view and gives null when no row
// has that action.
QWidget* rowOf(ShortcutView& view, const char* action) {
    for (QWidget* row : view.findChildren<QWidget*>(QStringLiteral("shortcutRow"))) {
        if (row->property("action").toString() == QLatin1String(action)) return row;
    }
    return nullptr;
}

}  // namespace

// Groups and rows are compared by index, so the order in which the view creates its children
// counts as much as their number. The four groups hold 9 + 3 + 9 + 12 = 33 rows.
TEST(ShortcutView, ShowsFourGroupsOf9_3_9_12RowsInTableOrder) {
    ShortcutView view;
    const auto groups = view.findChildren<QWidget*>(QStringLiteral("shortcutGroup"));
    ASSERT_EQ(groups.size(), 4);
    const QList<int> expected{9, 3, 9, 12};
    const QStringList titles{"BASIS", "CANVAS", "TOOL", "LAYER_EDITING"};
    int total = 0;
    for (int g = 0; g < 4; ++g) {
        SCOPED_TRACE(g);
        const auto rows = groups[g]->findChildren<QWidget*>(QStringLiteral("shortcutRow"));
        EXPECT_EQ(rows.size(), expected[g]);
        total += int(rows.size());
        EXPECT_EQ(groups[g]->findChild<QLabel*>(QStringLiteral("shortcutGroupTitle"))->text(),
                  StringExt::localString(titles[g]));
        const auto& entries = ShortCutController::SHORT_CUT_LIST()[g].content;
        // The count check above does not end the test, so the loop is bounded by both lists and
        // stays in range when they differ in length.
        for (int r = 0; r < rows.size() && r < entries.size(); ++r) {
            EXPECT_EQ(rows[r]->property("action").toString(), entries[r].action);
            EXPECT_EQ(rows[r]->findChild<QLabel*>(QStringLiteral("actionCell"))->text(), StringExt::localString(entries[r].action));
        }
    }
    EXPECT_EQ(total, 33);
    // Two calls must give the same object, not two equal copies, so a reference taken into the
    // list stays good after a further call.
    EXPECT_EQ(&ShortCutController::SHORT_CUT_LIST(), &ShortCutController::SHORT_CUT_LIST());
    EXPECT_EQ(view.box()->size(), QSize(900, 780));
}

// Reads each keys cell as a flat list of texts, the joining signs included, with the first cell
// for Windows and the second for the Mac.
TEST(ShortcutView, KeyCellsJoinCapsWithPlusAndAlternativesWithSlash) {
    ShortcutView view;
    struct Row {
        const char* action;
        QStringList windows, mac;
    };
    // A plus sign can be a joining sign or a key of its own: in ENLARGE_CANVAS the first "+" joins
    // and the second is the key. The text alone can't tell them apart, which is why the label
    // names are counted further down.
    const Row rows[] = {
        {"ENLARGE_OR_SHRINK_THE_CANVAS", {"Ctrl", "+", "Scrolling up", "/", "Down"}, {"Command", "+", "Scrolling up", "/", "Down"}},
        {"LARGE_INCREMENTAL_MOVEMENT", {"Shift", "+", "↑", "+", "→", "+", "↓", "+", "←"}, {"Shift", "+", "↑", "+", "→", "+", "↓", "+", "←"}},
        {"MOBILE_REPLICATION", {"Alt", "+", "Click"}, {"Option", "+", "Click"}},
        {"ENLARGE_CANVAS", {"Ctrl", "+", "+"}, {"Command", "+", "+"}},
        {"DELETE", {"Del"}, {"Del"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        QWidget* r = rowOf(view, row.action);
        ASSERT_NE(r, nullptr);
        const auto cells = r->findChildren<QWidget*>(QStringLiteral("shortcutKeys"));
        ASSERT_EQ(cells.size(), 2);
        EXPECT_EQ(cellTexts(cells[0]), row.windows);
        EXPECT_EQ(cellTexts(cells[1]), row.mac);
    }
    // Nine texts make up this cell: Shift and four arrows are 5 caps, with 4 joining signs between
    // them.
    QWidget* large = rowOf(view, "LARGE_INCREMENTAL_MOVEMENT")->findChildren<QWidget*>(QStringLiteral("shortcutKeys"))[0];
    EXPECT_EQ(large->findChildren<QLabel*>(QStringLiteral("keyCap")).size(), 5);
    EXPECT_EQ(large->findChildren<QLabel*>(QStringLiteral("keyJoin")).size(), 4);
    // Here the five texts split into 3 caps, one "+" and one "/". The slash must be a
    // keySeparator, as it parts two alternatives and does not add a key to the combination.
    QWidget* zoom = rowOf(view, "ENLARGE_OR_SHRINK_THE_CANVAS")->findChildren<QWidget*>(QStringLiteral("shortcutKeys"))[0];
    EXPECT_EQ(zoom->findChildren<QLabel*>(QStringLiteral("keyJoin")).size(), 1);
    EXPECT_EQ(zoom->findChildren<QLabel*>(QStringLiteral("keySeparator")).size(), 1);
}

// The sizes are read without showing the view, so the cells must already have their final size
// once the constructor returns.
TEST(ShortcutView, HeaderCellsAndRowSizes) {
    ShortcutView view;
    QWidget* header = view.findChild<QWidget*>(QStringLiteral("shortcutHeader"));
    ASSERT_NE(header, nullptr);
    const auto cells = header->findChildren<QLabel*>(QStringLiteral("headerCell"));
    ASSERT_EQ(cells.size(), 3);
    EXPECT_EQ(cells[0]->text(), StringExt::localString(QStringLiteral("ACTIONS")));
    EXPECT_EQ(cells[1]->text(), QStringLiteral("Windows"));
    EXPECT_EQ(cells[2]->text(), QStringLiteral("MAC"));
    EXPECT_EQ(cells[0]->size(), QSize(204, 36));
    EXPECT_EQ(cells[1]->size(), QSize(264, 36));
    QWidget* row = rowOf(view, "COPY");
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("actionCell"))->size(), QSize(203, 38));
    EXPECT_EQ(row->findChildren<QWidget*>(QStringLiteral("shortcutKeys"))[0]->size(), QSize(264, 38));
}

// Opens the dialog through the main window's own menu action, tries to dismiss it from outside,
// closes it with its button and opens it again. The second opening must start with fresh scroll
// positions.
TEST_F(MainWindowTest, TheShortcutDialogStaysOpenOnAnOutsideClickAndReopensAtTheTop) {
    MainWindowController real;
    QWidget over;
    window->setCentralWidget(&over);
    window->resize(1280, 900);
    window->show();
    real.onItemSelected(CommonToolAction::helpShotCut, &over);
    ASSERT_EQ(ModalRoute::openRoutes().size(), 1);
    ModalRoute* route = ModalRoute::openRoutes().first();
    auto* view = qobject_cast<ShortcutView*>(route->page());
    ASSERT_NE(view, nullptr);
    // The route has to cover the whole window for the click at (4, 4) to land on the area around
    // the dialog. The 1280 by 900 window leaves 380 by 120 px beside the 900 by 780 box.
    route->resize(window->size());
    QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_FALSE(route->isPopped());

    // The list is moved to its end before closing; otherwise the zero expected after reopening
    // would prove nothing.
    view->list()->verticalScrollBar()->setValue(view->list()->verticalScrollBar()->maximum());
    QTest::mouseClick(view->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(route->isPopped());
    // A popped route can stay in openRoutes() for a while. Waiting until the list is empty makes
    // sure that first() below is the new dialog and not the old one.
    ASSERT_TRUE(testutil::waitUntil([&] { return ModalRoute::openRoutes().isEmpty(); }));

    real.onItemSelected(CommonToolAction::helpShotCut, &over);
    ASSERT_EQ(ModalRoute::openRoutes().size(), 1);
    auto* again = qobject_cast<ShortcutView*>(ModalRoute::openRoutes().first()->page());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->controller(), nullptr);
    EXPECT_EQ(again->controller()->scrollController, 0);
    EXPECT_EQ(again->list()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(again->horizontalArea()->horizontalScrollBar()->value(), 0);
    // QMainWindow owns its central widget, so the one on the stack is handed back before it goes
    // out of scope.
    window->takeCentralWidget();
}
