// The position, size and angle fields with the real canvas beside them: a value typed for an
// imported folder reaches it whichever way the field is left, and the layers that the pen and the
// text-to-shape command leave show their real size and place, as does a text while the on-canvas
// editor stands in for it.
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QWheelEvent>

#include "core/event/event_dispatcher.h"
#include "core/event/layer_operation_event.h"
#include "core/graphic/operation/layer_text_operation.h"
#include "core/provider/font_provider.h"
#include "foundation/utils/number_text.h"
#include "pages/canvas_design/main_canvas/main_canvas_widget.h"
#include "pages/canvas_design/text_field/custom_text_field_widget.h"
#include "toolbars/toolbar_fixture.h"
#include "widgets/tool_input_button/tool_input_button.h"

namespace {

using P = NVLayerProperty;

class FieldsOnCanvas : public tbx::ToolBarTest {
protected:
    void SetUp() override {
        tbx::ToolBarTest::SetUp();
        auto* column = static_cast<QVBoxLayout*>(window.layout());
        canvas = new MainCanvasWidget;
        column->insertWidget(1, canvas, 1);
        elsewhere = new QLabel(QStringLiteral("elsewhere"));
        elsewhere->setFixedHeight(40);
        column->addWidget(elsewhere);
        window.resize(1400, 900);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        view()->repaint();
        testutil::drainEvents();
    }
    QWidget* view() { return canvas->canvas(); }
    // Canvas positions are those of the board's layers.
    void click(QPointF at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(view(), button, {}, at.toPoint());
        testutil::drainEvents();
        view()->repaint();
        testutil::drainEvents();
    }
    // A new text, picked by a click on it.
    std::shared_ptr<TextLayer> clickedText() {
        LayerTextOperation op;
        const std::shared_ptr<TextLayer> text = op.drawText(op.textDefaultData(nullptr, QPointF(300, 300)));
        if (!text) return nullptr;
        testutil::drainEvents();
        view()->repaint();
        testutil::drainEvents();
        click(text->boundingBox()->center());
        return selector().selected == LayerList({text}) ? text : nullptr;
    }
    QLineEdit* field(P property) {
        switch (property) {
        case P::y: return bar->input(P::x)->fields().at(1);
        case P::height: return bar->input(P::width)->fields().at(1);
        case P::angle: return bar->input(P::angle)->fields().at(0);
        default: return bar->input(property)->fields().at(0);
        }
    }
    void type(P property, const QString& text) {
        QLineEdit* f = field(property);
        QTest::mouseClick(f, Qt::LeftButton);
        f->selectAll();
        QTest::keyClicks(f, text);
        ASSERT_EQ(f->text(), text);
    }
    QPointF origin() { return board->boardLayerBounds()->topLeft(); }
    // What the five fields should show for a rectangle on the board, in the display unit.
    std::vector<QString> shown(const QRectF& r) {
        const auto unit = [this](double v) { return NumberText::fixed(v / span(), 2); };
        return {unit(r.left() - origin().x()), unit(r.top() - origin().y()), unit(r.width()), unit(r.height())};
    }
    std::vector<QString> fields() {
        return {c().xController.text(), c().yController.text(), c().widthController.text(),
                c().heightController.text()};
    }
    QPointF emptyCanvas() { return QPointF(view()->width() - 40, view()->height() - 40); }

    MainCanvasWidget* canvas = nullptr;
    QLabel* elsewhere = nullptr;
};

// ---- a typed value for an imported folder

enum class Leave { canvasEmpty, canvasOnTheFolder, elsewhere };

struct FolderCase {
    const char* name;
    P property;
    QString text;
    Leave leave;
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class FolderCommit : public FieldsOnCanvas, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(FolderCommit, TheTypedValueReachesTheFolderAndAReselectionShowsIt) {
    const FolderCase& fc = GetParam();
    board->ratioLocked = false;
    QFuture<void> imported = provider().addLayerFromSvgString(QStringLiteral(
        R"(<svg xmlns="http://www.w3.org/2000/svg"><rect x="200" y="200" width="80" height="40"/>)"
        R"(<rect x="300" y="220" width="40" height="60"/></svg>)"));
    ASSERT_TRUE(testutil::waitUntil([&] { return imported.isFinished(); }));
    testutil::drainEvents();
    view()->repaint();
    testutil::drainEvents();
    const auto folder = std::dynamic_pointer_cast<FolderLayer>(provider().getLayers().back());
    ASSERT_TRUE(folder);
    const QRectF before = *folder->boundingBox();
    // Selected as the user does it: a click on one of its shapes.
    click(before.topLeft() + QPointF(10, 10));
    ASSERT_EQ(selector().selected, LayerList({folder}));
    ASSERT_EQ(fields(), shown(before));
    const std::size_t records = provider().undoStack.size();

    type(fc.property, fc.text);
    switch (fc.leave) {
    case Leave::canvasEmpty: click(emptyCanvas()); break;
    case Leave::canvasOnTheFolder: click(before.topLeft() + QPointF(10, 10)); break;
    case Leave::elsewhere:
        QTest::mouseClick(elsewhere, Qt::LeftButton);
        testutil::drainEvents();
        view()->repaint();
        testutil::drainEvents();
        break;
    }
    const QRectF after = *folder->boundingBox();
    const double v = fc.text.toDouble();
    switch (fc.property) {
    case P::x: EXPECT_NEAR(after.left() - origin().x(), v * span(), 1e-3); break;
    case P::y: EXPECT_NEAR(after.top() - origin().y(), v * span(), 1e-3); break;
    case P::width: EXPECT_NEAR(after.width(), v * span(), 1e-3); break;
    case P::height: EXPECT_NEAR(after.height(), v * span(), 1e-3); break;
    default: EXPECT_NEAR(folder->angle, v, 1e-6); break;
    }
    EXPECT_EQ(provider().undoStack.size(), records + 1);  // committed once

    // Reselected, the folder shows where it is now.
    if (!selector().isSelected()) click(folder->children.front()->boundingBox()->center());
    if (fc.property != P::angle) {
        ASSERT_EQ(selector().selected, LayerList({folder}));
        EXPECT_EQ(fields(), shown(after));
    } else {
        EXPECT_EQ(c().angleController.text(), NumberText::fixed(v, 2));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FolderCommit,
    ::testing::Values(FolderCase{"XByAClickOnEmptyCanvas", P::x, "3", Leave::canvasEmpty},
                      FolderCase{"XByAClickOnTheFolder", P::x, "3", Leave::canvasOnTheFolder},
                      FolderCase{"XByAClickElsewhere", P::x, "3", Leave::elsewhere},
                      FolderCase{"YByAClickOnEmptyCanvas", P::y, "2.5", Leave::canvasEmpty},
                      FolderCase{"WidthByAClickOnEmptyCanvas", P::width, "1.5", Leave::canvasEmpty},
                      FolderCase{"HeightByAClickElsewhere", P::height, "1.25", Leave::elsewhere},
                      FolderCase{"AngleByAClickOnEmptyCanvas", P::angle, "30", Leave::canvasEmpty},
                      FolderCase{"AngleByAClickElsewhere", P::angle, "45", Leave::elsewhere}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- layers that operations leave

TEST_F(FieldsOnCanvas, AFinishedPenPathShowsItsRealSizeAndPlace) {
    EventDispatcher::dispatch(UserSessionEvent(std::make_shared<PenToolSession>()));
    testutil::drainEvents();
    const QPointF a(300, 200), b(500, 240), d(380, 380);
    click(a);
    click(b);
    click(d);
    click(a);  // near the first point: the path closes and the select tool is back
    ASSERT_TRUE(app->currentSessionType<SelectToolSession>());
    const LayerPtr path = provider().getLayers().back();
    ASSERT_TRUE(dynamic_cast<DrawShapeLayer*>(path.get()));
    click((a + b + d) / 3);
    ASSERT_EQ(selector().selected, LayerList({path}));
    EXPECT_EQ(fields(), shown(*path->boundingBox()));
    EXPECT_EQ(c().angleController.text(), "0.00");
}

TEST_F(FieldsOnCanvas, ATextTurnedIntoAShapeShowsItsRealSizeAndPlace) {
    const std::shared_ptr<TextLayer> text = clickedText();
    ASSERT_TRUE(text);
    const std::vector<QString> asText = fields();
    ASSERT_EQ(asText, shown(*text->boundingBox()));

    EventDispatcher::dispatch(TextToShapLayerEvent());
    testutil::drainEvents();
    const LayerPtr shape = selector().lastLayer();
    ASSERT_TRUE(shape && isExactly<ShapeLayer>(shape));
    EXPECT_EQ(fields(), asText);
    // And again after a click on it.
    click(shape->boundingBox()->center());
    ASSERT_EQ(selector().selected, LayerList({shape}));
    EXPECT_EQ(fields(), asText);
}

// ---- a text while the on-canvas editor is open

// The editor stands in for the text's drawing; the fields go on showing the text, not an empty
// selection (0.00 wide, at the board's corner).
TEST_F(FieldsOnCanvas, ATextBeingEditedShowsItsSizeAndPlaceThroughAZoomAPanAndTheClose) {
    const std::shared_ptr<TextLayer> text = clickedText();
    ASSERT_TRUE(text);
    const std::vector<QString> before = fields();
    ASSERT_EQ(before, shown(*text->boundingBox()));

    CustomTextFieldWidget* editor = canvas->textField();
    testutil::doubleClick(view(), text->boundingBox()->center().toPoint());
    ASSERT_TRUE(testutil::waitUntil(
        [&] { return editor->isBoxShown() && QApplication::focusWidget() == editor->field(); }));
    ASSERT_TRUE(text->underEditor) << "the box stands in for the text";
    EXPECT_EQ(fields(), before) << "opened";

    // A zoom or a pan moves the text and the board together: the values stay, within the last
    // decimal shown (the outline's points are floats).
    const auto expectBefore = [&](const char* when) {
        const std::vector<QString> now = fields();
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_NEAR(now[i].toDouble(), before[i].toDouble(), 0.0101)
                << when << ": field " << i << " reads " << now[i].toStdString();
    };
    // One notch of the wheel over the canvas: away from the user with Ctrl held it zooms in,
    // towards him without it scrolls down (the board starts at the top, where up is stopped).
    const auto wheel = [&](bool ctrl) {
        if (ctrl) keys.press(Qt::Key_Control);
        const QPointF at(200, 200);
        QWheelEvent e(at, view()->mapToGlobal(at), QPoint(), QPoint(0, ctrl ? 120 : -120), Qt::NoButton,
                      ctrl ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view(), &e);
        if (ctrl) keys.release(Qt::Key_Control);
        testutil::drainEvents();
    };
    const double zoom = board->getScale();
    wheel(true);
    ASSERT_NE(board->getScale(), zoom) << "the wheel with Ctrl zooms";
    ASSERT_TRUE(editor->isEditing());
    expectBefore("zoomed");
    const QRectF zoomed = *text->boundingBox(false);
    wheel(false);
    ASSERT_NE(text->boundingBox(false)->top(), zoomed.top()) << "the wheel pans";
    ASSERT_TRUE(editor->isEditing());
    expectBefore("panned");

    // A press off the canvas closes the box and leaves the text picked.
    QTest::mouseClick(elsewhere, Qt::LeftButton);
    testutil::drainEvents();
    ASSERT_FALSE(editor->isEditing());
    ASSERT_TRUE(text->isVisible());
    ASSERT_EQ(selector().selected, LayerList({text}));
    EXPECT_EQ(fields(), shown(*text->boundingBox())) << "closed";
    expectBefore("closed");
}

}  // namespace
