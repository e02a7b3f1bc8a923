// The reorderable list: moves reported in the gap convention, drops in place, short lists, keys,
// and rebuilds that keep the row widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include "support/manual_ticker.h"
#include "widgets/reorderable_list/custom_reorderable_list_view.h"

namespace {

class ReorderableListTest : public ::testing::Test {
protected:
    CustomReorderAbleListView* make(int rows, int height = 300) {
        keys.clear();
        for (int i = 0; i < rows; ++i) keys << QStringLiteral("row%1").arg(i);
        list = new CustomReorderAbleListView(rows, builder(), [this](int a, int b) { moves.push_back({a, b}); },
                                             &window);
        list->setGeometry(0, 0, 240, height);
        window.resize(240, height);
        window.show();
        return list;
    }
    // With `knownHeight`, the rows say their height of 36 before their widgets are made.
    CustomReorderAbleListView::RowBuilder builder(bool knownHeight = false) {
        return [this, knownHeight](int i) {
            const QString key = keys[i];
            return ReorderableRow{key,
                                  [this, key] {
                                      ++created;
                                      auto* l = new QLabel(key);
                                      l->setFixedHeight(36);
                                      return l;
                                  },
                                  {}, knownHeight ? 36 : 0};
        };
    }
    // Mouse events on the list's content, as the pointer moves over it.
    void send(QEvent::Type type, QPoint contentPos, Qt::MouseButtons buttons) {
        QWidget* c = list->content();
        QMouseEvent e(type, QPointF(contentPos), QPointF(c->mapToGlobal(contentPos)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(c, &e);
    }
    // Presses row `from` in its middle (through the row widget) and drags to content y `toY`.
    void drag(int from, int toY) {
        QWidget* row = list->rowWidget(from);
        QTest::mousePress(row, Qt::LeftButton, {}, QPoint(20, 18));
        const QPoint start = row->mapTo(list->content(), QPoint(20, 18));
        for (int s = 1; s <= 10; ++s) {
            send(QEvent::MouseMove, QPoint(20, start.y() + (toY - start.y()) * s / 10), Qt::LeftButton);
            clock.ticker->advance(16);
        }
        send(QEvent::MouseButtonRelease, QPoint(20, toY), Qt::NoButton);
    }

    ManualTickerScope clock;
    QWidget window;
    QStringList keys;
    CustomReorderAbleListView* list = nullptr;
    std::vector<std::pair<int, int>> moves;
    int created = 0;
};

}  // namespace

TEST_F(ReorderableListTest, DraggingTheFirstOfThreeRowsToTheEndReportsZeroAndThree) {
    make(3);
    drag(0, 3 * 36 + 10);
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{0, 3}}));
    EXPECT_FALSE(list->isDragging());
}

TEST_F(ReorderableListTest, GapsCountBeforeTheRowIsTakenOut) {
    struct Row {
        int from, toY;
        std::vector<std::pair<int, int>> expected;
    };
    const Row rows[] = {
        {0, 18, {}},                // dropped in place
        {1, 36 + 30, {}},           // moved a little within its own place
        {2, 2, {{2, 0}}},           // to the top
        {0, 2 * 36 + 20, {{0, 3}}},  // past the middle of the last row
        {0, 36 + 30, {{0, 2}}},     // past the middle of the next row only
        {2, 36 + 10, {{2, 1}}},     // up above the middle row's middle
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.from * 1000 + row.toY);
        make(3);
        moves.clear();
        drag(row.from, row.toY);
        EXPECT_EQ(moves, row.expected);
        delete list;
    }
}

TEST_F(ReorderableListTest, ShortListStillDragsAndLiftsTheRow) {
    make(2, 400);
    QWidget* row = list->rowWidget(0);
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(20, 18));
    send(QEvent::MouseMove, QPoint(20, 40), Qt::LeftButton);
    ASSERT_TRUE(list->isDragging());
    EXPECT_EQ(list->elevation(), 0);
    clock.ticker->advance(100);
    EXPECT_GT(list->elevation(), 0);
    EXPECT_LT(list->elevation(), 6);
    clock.ticker->advance(150);
    EXPECT_DOUBLE_EQ(list->elevation(), 6);
    send(QEvent::MouseMove, QPoint(20, 90), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(20, 90), Qt::NoButton);
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{0, 2}}));
}

TEST_F(ReorderableListTest, RowsWithoutKeyOrWithARepeatedKeyAreRefused) {
    make(3);
    QWidget* first = list->rowWidget(0);
    EXPECT_FALSE(list->setRows(2, [](int) { return ReorderableRow{QString(), [] { return new QWidget; }}; }));
    EXPECT_FALSE(list->setRows(2, [](int) { return ReorderableRow{QStringLiteral("same"), [] { return new QWidget; }}; }));
    EXPECT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->rowWidget(0), first);
}

TEST_F(ReorderableListTest, RebuildWithTheSameKeysKeepsTheRowWidgetsInTheNewOrder) {
    make(4);
    QWidget* row0 = list->rowWidget(0);
    QWidget* row3 = list->rowWidget(3);
    const int createdBefore = created;
    keys.move(0, 3);  // the owner's move of row 0 to the end
    ASSERT_TRUE(list->rebuild(4));
    EXPECT_EQ(created, createdBefore);
    EXPECT_EQ(list->rowWidget(3), row0);
    EXPECT_EQ(list->rowWidget(2), row3);
    EXPECT_EQ(list->rowWidget(3)->y(), 3 * 36);
    // A new key builds one row; a vanished one is deleted.
    QPointer<QWidget> gone = list->rowWidget(0);
    keys[0] = QStringLiteral("fresh");
    ASSERT_TRUE(list->rebuild(4));
    EXPECT_EQ(created, createdBefore + 1);
    EXPECT_TRUE(gone.isNull());
}

TEST_F(ReorderableListTest, DraggingNearTheBottomEdgeScrollsTheList) {
    make(40, 200);
    QWidget* row = list->rowWidget(0);
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(20, 18));
    send(QEvent::MouseMove, QPoint(20, 195), Qt::LeftButton);
    ASSERT_TRUE(list->isDragging());
    const int before = list->verticalScrollBar()->value();
    // Keep the pointer still near the bottom of the viewport while frames pass.
    clock.ticker->advance(16 * 20);
    EXPECT_GT(list->verticalScrollBar()->value(), before);
    EXPECT_GT(list->dropGap(), 5);
    send(QEvent::MouseButtonRelease, QPoint(20, 195 + list->verticalScrollBar()->value()), Qt::NoButton);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].first, 0);
    EXPECT_GT(moves[0].second, 5);
}

// Only the rows within a screen of the view are shown, whatever the list holds: a list of tens of
// thousands of shown rows makes every row moved cost a pass over all of them. Scrolling and a
// rebuild that moves the rows show the ones that come near.
TEST_F(ReorderableListTest, OnlyTheRowsNearTheViewAreShownAsItScrollsAndRebuilds) {
    make(2000);
    QApplication::processEvents();
    const auto shown = [&] {
        std::vector<int> out;
        for (int i = 0; i < list->rowCount(); ++i)
            if (list->rowWidget(i)->isVisible()) out.push_back(i);
        return out;
    };
    const auto expectAround = [&](int first, int last, const char* when) {
        const std::vector<int> s = shown();
        ASSERT_FALSE(s.empty()) << when;
        EXPECT_LE(s.front(), first) << when;
        EXPECT_GE(s.back(), last) << when;
        EXPECT_LT(s.size(), 60u) << when << ": about three screens of 300 px rows 36 px high";
        EXPECT_EQ(int(s.back() - s.front() + 1), int(s.size())) << when << ": one run of rows";
    };
    expectAround(0, 300 / 36, "at the top");
    list->verticalScrollBar()->setValue(36 * 1000);
    expectAround(1000, 1000 + 300 / 36, "scrolled to row 1000");
    keys.move(1999, 0);  // the last row comes first: every other row moves down by one
    list->rebuild(2000);
    expectAround(1000, 1000 + 300 / 36, "after a rebuild that moved the rows");
    EXPECT_EQ(list->rowKey(1000), QStringLiteral("row999"));
}

// Rows whose height is known get their widgets only as they come within a screen of the view, or
// when one is asked for: a list of tens of thousands of rows costs what is on screen.
TEST_F(ReorderableListTest, RowsOfAKnownHeightGetTheirWidgetsAsTheyComeNearTheView) {
    keys.clear();
    for (int i = 0; i < 2000; ++i) keys << QStringLiteral("row%1").arg(i);
    list = new CustomReorderAbleListView(2000, builder(true), [this](int a, int b) { moves.push_back({a, b}); }, &window);
    list->setGeometry(0, 0, 240, 300);
    window.resize(240, 300);
    window.show();
    QApplication::processEvents();
    const auto made = [&] {
        std::vector<int> out;
        for (int i = 0; i < list->rowCount(); ++i)
            if (list->madeRowWidget(i)) out.push_back(i);
        return out;
    };
    EXPECT_EQ(created, int(made().size()));
    EXPECT_LT(created, 60) << "about three screens of 300 px rows 36 px high";
    EXPECT_EQ(list->content()->height(), 2000 * 36);
    list->verticalScrollBar()->setValue(36 * 1000);
    ASSERT_TRUE(list->madeRowWidget(1005));
    EXPECT_TRUE(list->madeRowWidget(1005)->isVisible());
    EXPECT_EQ(list->madeRowWidget(1005)->y(), 1005 * 36);
    EXPECT_FALSE(list->madeRowWidget(1500));
    const int before = created;
    list->rebuild(2000);
    EXPECT_EQ(created, before) << "a rebuild with the same keys keeps the widgets it made and makes none";
    // Asked for, a far row's widget is made where the row lies, and waits hidden.
    QWidget* far = list->rowWidget(1500);
    ASSERT_TRUE(far);
    EXPECT_EQ(created, before + 1);
    EXPECT_EQ(far->y(), 1500 * 36);
    EXPECT_FALSE(far->isVisible());
    // A row made near the view drags as any other.
    drag(1002, 1000 * 36 + 5);
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{1002, 1000}}));
}
