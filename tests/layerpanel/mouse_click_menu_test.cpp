// The canvas's right-click menu through the overlay that shows it: entries, enablement, hints,
// and that group runs after the menu has closed.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/event/event_translate.h"
#include "core/event/layer_operation_event.h"
#include "core/graphic/layer/text_layer.h"
#include "layer_tree_fixture.h"
#include "pages/canvas_design/widgets/mouse_click_menu/mouse_click_menu_widget.h"
#include "platform/hardware_keyboard.h"
#include "widgets/context_menu/context_menu_overlay.h"

namespace {

using namespace lpx;

// Fixture on top of the layer tree one. Tests read the menu through open(), which routes every
// command the menu posts into menuPosts before it goes to the dispatcher.
class MouseClickMenuTest : public LayerTreeTest {
protected:
    // The base set-up runs first. The window has to be exposed before any test clicks in it, and a
    // failed assertion here makes the test body be skipped.
    void SetUp() override {
        LayerTreeTest::SetUp();
        overlay = new ContextMenuOverlay(new QWidget, [] { return new MouseClickMenuWidget; }, &window);
        window.resize(800, 600);
        overlay->setGeometry(0, 0, 800, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Shows the overlay and returns the menu it now holds, or null with a recorded failure if that
    // is no MouseClickMenuWidget. menuPosts starts empty on each successful open, so counts cover
    // one menu only.
    MouseClickMenuWidget* open() {
        overlay->show();
        auto* menu = qobject_cast<MouseClickMenuWidget*>(overlay->currentMenu());
        EXPECT_TRUE(menu);
        if (menu) menuPosts = {};
        if (menu) menu->post = [this](const UserInterfaceEvent& e) {
            // The event is a reference to a polymorphic type, so typeid gives its dynamic type.
            // The type_info object lives as long as the program, so the pointer outlasts the
            // event.
            menuPosts.push_back(&typeid(e));
            EventDispatcher::dispatch(e);
        };
        return menu;
    }
    // Finds a button by object name, which is the entry's key. The answer is null when the menu
    // has no such entry, and the LAYERING check relies on that.
    QPushButton* entry(MouseClickMenuWidget* menu, const char* key) {
        return menu->findChild<QPushButton*>(QString::fromLatin1(key));
    }
    std::vector<std::string> enabledKeys(MouseClickMenuWidget* menu) {
        std::vector<std::string> out;
        for (QPushButton* b : menu->findChildren<QPushButton*>()) {
            if (b->isEnabled()) out.push_back(b->objectName().toStdString());
        }
        return out;
    }
    // The outline is handed in as a plain 30 x 10 rectangle, so the layer's geometry does not
    // depend on how the letter would be drawn.
    std::shared_ptr<TextLayer> text(const QString& name) {
        Path outline;
        outline.addRect(QRectF(0, 0, 30, 10));
        auto t = std::make_shared<TextLayer>(outline, PathStyle{}, QByteArray(), QStringLiteral("Open Sans"), 64,
                                             QStringLiteral("T"));
        t->layerName = name;
        return t;
    }

    QWidget window;
    ContextMenuOverlay* overlay = nullptr;
    std::vector<const std::type_info*> menuPosts;
};

TEST_F(MouseClickMenuTest, ElevenEntriesWithoutATextLayerAndThirteenWithOne) {
    auto s = shape("s", 0, 0);
    auto t = text("t");
    put({s, t});
    select({s});
    MouseClickMenuWidget* menu = open();
    EXPECT_EQ(menu->state().menus.size(), 11u);
    EXPECT_EQ(menu->state().menus.back(), MouseClickMenu::ungroup);
    EXPECT_FALSE(entry(menu, "LAYERING"));
    overlay->hide();

    // The selection changes while the overlay is hidden, and open() fetches the menu again, so the
    // second count is taken from the menu shown for the new selection. One text layer in a mixed
    // selection is enough for the two extra entries.
    select({s, t});
    menu = open();
    EXPECT_EQ(menu->state().menus.size(), 13u);
    ASSERT_TRUE(entry(menu, "LAYERING"));
    EXPECT_TRUE(entry(menu, "LAYERING")->isEnabled());
    EXPECT_GE(menu->sizeHint().width(), 240);
    // The menu may become visible only after events have run, so this polls instead of checking
    // once; the size is read after that.
    QTRY_VERIFY(overlay->menuVisible());
    EXPECT_GE(overlay->menuSize().width(), 240);
}

TEST_F(MouseClickMenuTest, AnEmptySelectionEnablesOnlyPasteAndOnlyWithAClipboard) {
    put({shape("s", 0, 0)});
    MouseClickMenuWidget* menu = open();
    EXPECT_EQ(enabledKeys(menu), std::vector<std::string>{});
    overlay->hide();
    // The clipboard is filled directly, without a copy command, so the second menu differs from
    // the first in this one condition.
    board->clipBoardLayerDatas = {shape("copied", 0, 0)};
    menu = open();
    EXPECT_EQ(enabledKeys(menu), std::vector<std::string>{"PASTE"});
}

struct ArrangeCase {
    const char* name;
    const char* selected;  // a layer of: bottom "b", middle "m", top "t"; "c1", "c2" in the middle folder
    // Keys in the order the test asks for them: top, next level, previous layer, bottom. The
    // vectors are compared element by element, so another order would fail.
    std::vector<std::string> enabled;
};

class MenuArrange : public MouseClickMenuTest, public ::testing::WithParamInterface<ArrangeCase> {};

// The topmost layer keeps PLACE_ON_THE_NEXT_LEVEL and the bottommost keeps
// PLACE_ON_THE_PREVIOUS_LAYER, so "next level" is the step down and "previous layer" the step up.
TEST_P(MenuArrange, ArrangeEntriesFollowThePlaceOfTheSelection) {
    // Children are listed bottom to top. Place counts within the layer's own folder: c2 has "t"
    // above it in the design, yet gets no upward entries because it is last in "m".
    put({shape("b", 0, 0), container("m", {shape("c1", 30, 0), shape("c2", 30, 0)}), shape("t", 60, 0)});
    select({layer(GetParam().selected)});
    MouseClickMenuWidget* menu = open();
    std::vector<std::string> arrange;
    for (const char* key : {"PLACE_ON_TOP", "PLACE_ON_THE_NEXT_LEVEL", "PLACE_ON_THE_PREVIOUS_LAYER", "PLACED_AT_THE_BOTTOM"}) {
        if (entry(menu, key)->isEnabled()) arrange.push_back(key);
    }
    EXPECT_EQ(arrange, GetParam().enabled);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Places, MenuArrange,
    ::testing::Values(
        ArrangeCase{"topmost", "t", {"PLACE_ON_THE_NEXT_LEVEL", "PLACED_AT_THE_BOTTOM"}},
        ArrangeCase{"bottommost", "b", {"PLACE_ON_TOP", "PLACE_ON_THE_PREVIOUS_LAYER"}},
        ArrangeCase{"middle", "m", {"PLACE_ON_TOP", "PLACE_ON_THE_NEXT_LEVEL", "PLACE_ON_THE_PREVIOUS_LAYER", "PLACED_AT_THE_BOTTOM"}},
        ArrangeCase{"topmost_in_its_folder", "c2", {"PLACE_ON_THE_NEXT_LEVEL", "PLACED_AT_THE_BOTTOM"}},
        ArrangeCase{"bottommost_in_its_folder", "c1", {"PLACE_ON_TOP", "PLACE_ON_THE_PREVIOUS_LAYER"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MouseClickMenuTest, ADisabledEntryDoesNothingAndLeavesTheMenuOpen) {
    put({shape("s", 0, 0)});
    MouseClickMenuWidget* menu = open();
    QTRY_VERIFY(overlay->menuVisible());
    QPushButton* copy = entry(menu, "COPY");
    ASSERT_FALSE(copy->isEnabled());
    QTest::mouseClick(copy, Qt::LeftButton);
    // Draining lets a queued command or a delayed close take effect, so the two checks below would
    // notice either.
    testutil::drainEvents();
    EXPECT_TRUE(menuPosts.empty());
    EXPECT_EQ(overlay->currentMenu(), menu);
}

TEST_F(MouseClickMenuTest, EachHintNamesTheKeysTheShortcutTableBindsToTheCommand) {
    struct Row {
        int position;
        QSet<int> keys;
        std::function<bool(const UserInterfaceEvent&)> same;
    };
    // All four arrange commands share one event type, so the predicate must also compare the
    // direction it carries.
    const auto arrangeIs = [](NVLayerArrange a) {
        return [a](const UserInterfaceEvent& e) {
            auto* ae = dynamic_cast<const ArrangeEvent*>(&e);
            return ae && ae->arrange == a;
        };
    };
    const auto treeIs = [](LayerTreeOperation op) {
        return [op](const UserInterfaceEvent& e) {
            auto* te = dynamic_cast<const LayerTreeDirtyEvent*>(&e);
            return te && te->type == op;
        };
    };
    const auto is = [](const std::type_info& t) { return [&t](const UserInterfaceEvent& e) { return typeid(e) == t; }; };
    const int ctrl = Qt::Key_Control, shift = Qt::Key_Shift;
    const std::vector<Row> rows{
        {0, {ctrl, Qt::Key_C}, is(typeid(CopyLayerEvent))},
        {1, {ctrl, Qt::Key_V}, is(typeid(PasteLayerEvent))},
        {2, {Qt::Key_Delete}, is(typeid(DeleteLayerEvent))},
        {4, {shift, ctrl, Qt::Key_BracketRight}, arrangeIs(NVLayerArrange::arrangeTop)},
        {5, {ctrl, Qt::Key_BracketLeft}, arrangeIs(NVLayerArrange::arrangeDown)},
        {6, {ctrl, Qt::Key_BracketRight}, arrangeIs(NVLayerArrange::arrangeUp)},
        {7, {shift, ctrl, Qt::Key_BracketLeft}, arrangeIs(NVLayerArrange::arrangeBottom)},
        {9, {ctrl, Qt::Key_G}, treeIs(LayerTreeOperation::group)},
        {10, {shift, ctrl, Qt::Key_G}, treeIs(LayerTreeOperation::ungroup)},
    };
    for (const Row& r : rows) {
        // The hint written out names exactly the keys of the binding.
        const QString hint = MouseClickMenuExt::getModifiers(r.position).join(QString());
        QSet<int> named;
        // Rebuilds the key set from the text. "Shift + Ctrl + ]" gives Ctrl and Shift, and its
        // last section "]" gives the bracket key; "Del" has no separator and is matched whole. A
        // letter's Qt key code equals its upper-case character code.
        if (hint.contains(QStringLiteral("Ctrl"))) named.insert(ctrl);
        if (hint.contains(QStringLiteral("Shift"))) named.insert(shift);
        if (hint == QStringLiteral("Del")) named.insert(Qt::Key_Delete);
        const QString last = hint.section(QStringLiteral(" + "), -1);
        if (last.size() == 1) named.insert(last == QStringLiteral("]") ? int(Qt::Key_BracketRight)
                                           : last == QStringLiteral("[") ? int(Qt::Key_BracketLeft)
                                                                         : int(last[0].toUpper().unicode()));
        EXPECT_EQ(named, r.keys) << "position " << r.position << " hint " << hint.toStdString();
        const auto bound = ModifiersDispatcher::instance().lookup(UserActionModifiers{r.keys, MouseButton::none});
        ASSERT_TRUE(bound) << "position " << r.position;
        EXPECT_TRUE(r.same(*bound)) << "position " << r.position;
    }
    EXPECT_TRUE(MouseClickMenuExt::getModifiers(12).isEmpty());
    // The separators are inside the parts, which is why joining them with nothing between gives
    // the full hint.
    EXPECT_EQ(MouseClickMenuExt::getModifiers(4), (QStringList{"Shift + ", "Ctrl", " + ]"}));
}

TEST_F(MouseClickMenuTest, GroupFromTheMenuGroupsAfterTheMenuHasClosed) {
    auto a = shape("a", 0, 0), b = shape("b", 40, 0);
    put({a, b});
    controller->refreshLayerTreeData();
    select({a, b});
    MouseClickMenuWidget* menu = open();
    QTRY_VERIFY(overlay->menuVisible());
    QPushButton* group = entry(menu, "GROUP");
    ASSERT_TRUE(group->isEnabled());
    QTest::mouseClick(group, Qt::LeftButton);
    EXPECT_FALSE(overlay->currentMenu());
    // The click closes the menu at once but leaves both layers in place; grouping happens only
    // when the pending events are drained.
    EXPECT_EQ(provider().getLayers().size(), 2u) << "not grouped before the notification arrives";
    testutil::drainEvents();
    ASSERT_EQ(provider().getLayers().size(), 1u);
    EXPECT_EQ(rowNames().front(), nameOf(provider().getLayers()[0]));
}

TEST_F(MouseClickMenuTest, AnEnabledEntryPostsItsCommandAndCloses) {
    auto s = shape("s", 0, 0);
    put({s});
    select({s});
    MouseClickMenuWidget* menu = open();
    QTRY_VERIFY(overlay->menuVisible());
    // After this click the menu pointer is not used again, since the overlay has let go of the
    // menu.
    QTest::mouseClick(entry(menu, "COPY"), Qt::LeftButton);
    ASSERT_EQ(menuPosts.size(), 1u);
    EXPECT_EQ(*menuPosts[0], typeid(CopyLayerEvent));
    EXPECT_FALSE(overlay->currentMenu());
}

}  // namespace
