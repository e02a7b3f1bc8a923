// The position and size fields of the top bar right after the operations that put a new layer in
// the selection or on the board: Group, Ungroup, Paste and a material from the library. Shortcuts
// go through the translator as the main window hands them on; layers are picked on the canvas.
#include <QKeyEvent>
#include <QLineEdit>

#include "core/event/event_dispatcher.h"
#include "core/event/event_translate.h"
#include "core/event/layer_tool_event.h"
#include "core/graphic/layer/folder_layer.h"
#include "foundation/utils/number_text.h"
#include "core/graphic/common/size_unit.h"
#include "core/utils/event_utils.h"
#include "pages/canvas_design/design_shell/design_board_widget.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_controller.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_widget.h"
#include "pages/canvas_design/main_canvas/main_canvas_widget.h"
#include "support/design_shell_fixture.h"
#include "support/layer_fixtures.h"
#include "widgets/tool_input_button/tool_input_button.h"

namespace {

const QString kTwoRects = QStringLiteral(
    R"(<svg xmlns="http://www.w3.org/2000/svg"><rect x="%1" y="%2" width="80" height="40"/>)"
    R"(<rect x="%3" y="%2" width="40" height="60"/></svg>)");

class DesignShellFieldsTest : public DesignShellTest {
protected:
    void SetUp() override {
        DesignShellTest::SetUp();
        build();
        page->board()->canvas()->canvas()->repaint();
        testutil::drainEvents();
    }
    QWidget* surface() const { return page->board()->canvas()->canvas(); }
    LayerToolBarController& bar() const { return *page->topToolBar()->controller(); }

    static void send(QEvent::Type type, int key) {
        QKeyEvent e(type, key, Qt::NoModifier);
        EventTranslate::translate(&e);
    }
    // Keys down in order, then up in reverse, through the translator.
    void shortcut(std::initializer_list<int> keys) {
        for (int key : keys) send(QEvent::KeyPress, key);
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) send(QEvent::KeyRelease, *it);
        settle();
    }
    // A click on the canvas; with `add` Ctrl is held, which adds to the selection.
    void pick(QPointF at, bool add = false) {
        if (add) send(QEvent::KeyPress, Qt::Key_Control);
        QTest::mouseClick(surface(), Qt::LeftButton, add ? Qt::ControlModifier : Qt::NoModifier, at.toPoint());
        if (add) send(QEvent::KeyRelease, Qt::Key_Control);
        settle();
    }
    void settle() {
        testutil::drainEvents();
        surface()->repaint();
        testutil::drainEvents();
    }
    // A folder of two rectangles, as an import or the library leaves it.
    std::shared_ptr<FolderLayer> importTwoRects(double x, double y) {
        const LayerList before = provider().getLayers();
        EventDispatcher::dispatch(DownloadSVGRenderCanvasEvent(kTwoRects.arg(x).arg(y).arg(x + 100)));
        EXPECT_TRUE(testutil::waitUntil([&] { return provider().getLayers().size() == before.size() + 1; }));
        settle();
        return std::dynamic_pointer_cast<FolderLayer>(provider().getLayers().back());
    }

    // X, Y, W and H as the bar shows them, and as it should show the rectangle.
    std::vector<QString> fields() {
        return {bar().xController.text(), bar().yController.text(), bar().widthController.text(),
                bar().heightController.text()};
    }
    std::vector<QString> shown(const QRectF& r) {
        const QPointF origin = board->boardLayerBounds()->topLeft();
        const double span = board->boardLayerBounds()->width() / SizeUnitExt::value(board->sizeUnit());
        const auto unit = [span](double v) { return NumberText::fixed(v / span, 2); };
        return {unit(r.left() - origin.x()), unit(r.top() - origin.y()), unit(r.width()), unit(r.height())};
    }
    std::vector<QString> shownForSelection() {
        const std::optional<QRectF> b = LayerData::computeBoundingBox(selector().selected);
        return b ? shown(*b) : std::vector<QString>{};
    }
};

TEST_F(DesignShellFieldsTest, AfterGroupTheFieldsShowTheNewGroup) {
    auto a = fx::square(200, 200, 60);
    auto b = fx::square(420, 260, 40);
    put({a, b});
    settle();
    pick(QPointF(230, 200));
    pick(QPointF(440, 260), true);
    ASSERT_EQ(selector().selected.size(), 2u);
    shortcut({Qt::Key_Control, Qt::Key_G});
    ASSERT_EQ(selector().selected.size(), 1u);
    const LayerPtr group = selector().selected.front();
    ASSERT_TRUE(std::dynamic_pointer_cast<FolderLayer>(group));
    EXPECT_EQ(fields(), shown(QRectF(200, 200, 260, 100)));
}

TEST_F(DesignShellFieldsTest, AfterUngroupEachFormerMemberShowsItsOwnBox) {
    // Two imported folders grouped: each becomes a group inside the new one, and Ungroup brings
    // those groups to the top.
    auto left = importTwoRects(200, 200);
    auto right = importTwoRects(200, 400);
    ASSERT_TRUE(left && right);
    pick(QPointF(220, 200));
    pick(QPointF(220, 400), true);
    shortcut({Qt::Key_Control, Qt::Key_G});
    ASSERT_EQ(selector().selected.size(), 1u);
    EXPECT_EQ(fields(), shown(QRectF(200, 200, 140, 260)));
    shortcut({Qt::Key_Control, Qt::Key_Shift, Qt::Key_G});
    for (const QPointF at : {QPointF(220, 200), QPointF(220, 400)}) {
        SCOPED_TRACE(at.y());
        pick(at);
        ASSERT_EQ(selector().selected.size(), 1u);
        EXPECT_EQ(fields(), shown(QRectF(200, at.y(), 140, 60)));
    }
}

TEST_F(DesignShellFieldsTest, AfterPasteTheFieldsShowTheCopy) {
    auto folder = importTwoRects(200, 200);
    ASSERT_TRUE(folder);
    pick(QPointF(220, 200));
    ASSERT_EQ(selector().selected, LayerList({folder}));
    shortcut({Qt::Key_Control, Qt::Key_C});
    shortcut({Qt::Key_Control, Qt::Key_V});
    ASSERT_EQ(selector().selected.size(), 1u);
    ASSERT_NE(selector().selected.front(), folder);
    EXPECT_EQ(fields(), shownForSelection());
    EXPECT_NE(fields()[2], QStringLiteral("0.00"));
}

TEST_F(DesignShellFieldsTest, AMaterialAddedToTheCanvasShowsItsBoxOnceClicked) {
    auto folder = importTwoRects(300, 300);
    ASSERT_TRUE(folder);
    pick(QPointF(320, 300));
    ASSERT_EQ(selector().selected, LayerList({folder}));
    EXPECT_EQ(fields(), shown(QRectF(300, 300, 140, 60)));
}

TEST_F(DesignShellFieldsTest, AGroupBroughtBackByRedoShowsItsBox) {
    auto left = importTwoRects(200, 200);
    auto right = importTwoRects(200, 400);
    pick(QPointF(220, 200));
    pick(QPointF(220, 400), true);
    shortcut({Qt::Key_Control, Qt::Key_G});
    shortcut({Qt::Key_Control, Qt::Key_Shift, Qt::Key_G});
    shortcut({Qt::Key_Control, Qt::Key_Z});
    pick(QPointF(220, 200));
    ASSERT_EQ(selector().selected.size(), 1u);
    EXPECT_EQ(fields(), shown(QRectF(200, 200, 140, 260)));
}

// A nudge leaves no record, and the undo of a change made before it keeps it: the layer comes back
// as the change found it, where the nudge put it; redo takes it through the change again there.
struct NudgeRow {
    const char* name;
    NVLayerProperty field;
    // What is typed into the field, from what the field shows.
    std::function<QString(double shown)> typed;
};

void PrintTo(const NudgeRow& r, std::ostream* os) { *os << r.name; }

class NudgeKept : public DesignShellFieldsTest, public ::testing::WithParamInterface<NudgeRow> {
protected:
    void typeInto(NVLayerProperty property, const QString& text) {
        QLineEdit* field = page->topToolBar()->input(property)->fields().at(0);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }
};

TEST_P(NudgeKept, UndoAndRedoOfAChangeMadeBeforeANudgeKeepTheNudge) {
    const NudgeRow& row = GetParam();
    auto r = std::make_shared<ShapeLayer>(fx::rectPath(300, 250, 200, 120), fx::fillStyle(0xFFFF0000));
    put({r});
    settle();
    pick(r->boundingBox()->center());
    ASSERT_EQ(selector().selected, LayerList{r});
    const QRectF before = *r->boundingBox();
    QLineEdit* field = page->topToolBar()->input(row.field)->fields().at(0);
    typeInto(row.field, row.typed(field->text().toDouble()));
    const QRectF changed = *r->boundingBox();
    const double angle = r->angle;
    ASSERT_NE(changed, before) << "the field changed the rectangle";
    const std::size_t records = provider().undoStack.size();

    // Shift+Right three times, on the canvas.
    surface()->setFocus();
    for (int i = 0; i < 3; ++i) shortcut({Qt::Key_Shift, Qt::Key_Right});
    const QPointF nudge = r->boundingBox()->topLeft() - changed.topLeft();
    ASSERT_GT(nudge.x(), 0);
    ASSERT_EQ(nudge.y(), 0);
    ASSERT_EQ(provider().undoStack.size(), records) << "a nudge leaves no record";

    // The last decimal the fields show in millimetres, in board units at zoom 1.
    const double decimal = 0.01 * EventUtils::kBoardSide / SizeUnitExt::value(SizeUnit::mm);
    const auto expectAt = [&](const QRectF& want, double wantAngle, const char* when) {
        SCOPED_TRACE(when);
        const QRectF got = *r->boundingBox();
        EXPECT_NEAR(got.left(), want.left(), decimal);
        EXPECT_NEAR(got.top(), want.top(), decimal);
        EXPECT_NEAR(got.width(), want.width(), decimal);
        EXPECT_NEAR(got.height(), want.height(), decimal);
        EXPECT_NEAR(r->angle, wantAngle, 1e-9);
    };
    bar().onToolAction(LayerToolBarAction::undo);
    settle();
    expectAt(before.translated(nudge), 0, "undone");
    bar().onToolAction(LayerToolBarAction::redo);
    settle();
    expectAt(changed.translated(nudge), angle, "redone");
    bar().onToolAction(LayerToolBarAction::undo);
    settle();
    expectAt(before.translated(nudge), 0, "undone again");
}

INSTANTIATE_TEST_SUITE_P(
    Fields, NudgeKept,
    ::testing::Values(NudgeRow{"turn", NVLayerProperty::angle, [](double) { return QStringLiteral("90"); }},
                      NudgeRow{"resize", NVLayerProperty::width,
                               [](double w) { return QString::number(w * 2, 'f', 2); }},
                      NudgeRow{"move", NVLayerProperty::x, [](double x) { return QString::number(x + 1.5, 'f', 2); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
