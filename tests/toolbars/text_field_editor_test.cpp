// The on-canvas text editor: opened by a double click on a selected text, committed by a press
// anywhere outside its field, closed without writing once its layer has left the board.
#include <QTest>
#include <QScrollArea>
#include <QTextEdit>

#include "core/application/application.h"
#include "core/event/event_dispatcher.h"
#include "core/event/layer_tool_event.h"
#include "core/graphic/layer/text_layer.h"
#include "core/graphic/operation/layer_text_operation.h"
#include "core/tool_handler/layer_handler.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_widget.h"
#include "pages/canvas_design/text_field/custom_text_field_widget.h"
#include "support/board_fixtures.h"
#include "support/layer_board_fixture.h"
#include "text_editor_stage.h"

namespace {

// The stage sits in an optional so that it can be built after the base SetUp and destroyed before
// the base TearDown; as a plain member it would exist before the application runs. The editor
// pointer is only borrowed from the stage, which deletes the widget, so it is cleared first.
class TextEditorTest : public lfx::LayerBoardTest {
protected:
    void SetUp() override {
        lfx::LayerBoardTest::SetUp();
        stage.emplace();
        editor = stage->editor;
    }
    void TearDown() override {
        editor = nullptr;
        stage.reset();
        lfx::LayerBoardTest::TearDown();
    }
    // Builds the text through the same operation the application uses, with its default content
    // "Text". Clearing the placement flag makes it count as already placed, so the tests can edit
    // it straight away.
    std::shared_ptr<TextLayer> newText(QPointF at) {
        LayerTextOperation op;
        std::shared_ptr<TextLayer> text = op.drawText(op.textDefaultData(nullptr, at));
        text->layerHelper.needsPlacement = false;
        return text;
    }
    // A double click on the canvas with the layer selected, as the select tool gets it.
    void doubleClick(const LayerList& selection) {
        // The double tap handler takes no layer, so the selection has to be in place before the
        // call.
        select(selection);
        app->getLayerHandler().onDoubleTapDown();
        testutil::drainEvents();
    }
    void pressOutside() { stage->pressOutside(); }
    // The old content is selected and removed first, so the typed keys replace it instead of
    // adding to it. An empty string just leaves the field empty.
    void retype(const QString& text) {
        editor->field()->selectAll();
        editor->field()->textCursor().removeSelectedText();
        QTest::keyClicks(editor->field(), text);
    }

    std::optional<TextEditorStage> stage;
    CustomTextFieldWidget* editor = nullptr;
};

}  // namespace

// The bounds are taken before the editor opens, to compare the box with the text as it was drawn.
// Hiding the drawing goes through underEditor and not through the visibility flag, which belongs
// to the user and must survive the edit.
TEST_F(TextEditorTest, DoubleClickOnASelectedTextOpensTheBoxInPlaceOfItsDrawing) {
    auto text = newText(QPointF(120, 90));
    const QRectF bounds = *text->boundingBox();
    select({text});
    app->getLayerHandler().onDoubleTapDown();
    // Checked before any event runs: on a loaded machine the delay can pass while events drain.
    EXPECT_NE(stage->host.focusWidget(), editor->field()) << "the caret comes only after the delay";
    testutil::drainEvents();
    EXPECT_TRUE(app->currentSessionType<TextEditSession>());
    EXPECT_EQ(editor->editingLayer(), text);
    EXPECT_TRUE(text->underEditor) << "the box draws the text";
    EXPECT_TRUE(text->isVisible()) << "the user's visibility stays as it was";
    ASSERT_TRUE(editor->isBoxShown());
    EXPECT_TRUE(QRectF(editor->box()->geometry()).contains(bounds)) << "the box holds the text";
    EXPECT_EQ(editor->field()->toPlainText(), QStringLiteral("Text"));
    EXPECT_TRUE(testutil::waitUntil([&] { return stage->host.focusWidget() == editor->field(); }));
}

TEST_F(TextEditorTest, DoubleClickOnAShapeOpensNoBox) {
    auto shape = lfx::shape(QStringLiteral("s"), 100, 100, 50, 50);
    put({shape});
    doubleClick({shape});
    EXPECT_EQ(editor->editingLayer(), nullptr);
    EXPECT_FALSE(editor->isBoxShown());
    EXPECT_TRUE(shape->isVisible());
}

// The undo count is taken after the text is created, so only the edit itself could change it. The
// notices are cleared just before the press, which makes the single clearSingleCache the one sent
// by the write-back and not by opening or typing.
TEST_F(TextEditorTest, TypedTextIsWrittenBackByAPressOutsideWithoutAnUndoRecord) {
    auto text = newText(QPointF(120, 90));
    lfx::TreeNotices notices;
    const std::size_t records = provider().undoStack.size();
    doubleClick({text});
    retype(QStringLiteral("Hello"));
    notices.clear();
    pressOutside();
    EXPECT_EQ(text->text, QStringLiteral("Hello"));
    EXPECT_TRUE(text->isVisible());
    EXPECT_FALSE(text->underEditor);
    EXPECT_EQ(editor->editingLayer(), nullptr);
    EXPECT_FALSE(editor->isBoxShown());
    EXPECT_EQ(notices.count(LayerTreeOperation::clearSingleCache), 1);
    EXPECT_EQ(provider().undoStack.size(), records);
}

// The bar lies below the editor, from y = 700, and is a different widget from the stage's corner
// one. The press lands on the viewport of its scroll area, so the editor has to notice presses on
// nested children of other widgets.
TEST_F(TextEditorTest, APressOnTheTopToolBarCommitsToo) {
    auto* bar = new LayerToolBarWidget([] {}, &stage->host);
    bar->setGeometry(0, 700, 900, 60);
    bar->show();
    auto text = newText(QPointF(120, 90));
    doubleClick({text});
    retype(QStringLiteral("Bar"));
    QTest::mousePress(bar->rowArea()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(bar->rowArea()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    testutil::drainEvents();
    EXPECT_EQ(text->text, QStringLiteral("Bar"));
    EXPECT_EQ(editor->editingLayer(), nullptr);
    delete bar;
}

// Three spaces count as blank, so the commit removes the layer instead of writing the spaces.
// Unlike a plain retype this adds one undo record, and undoing it must bring back the same layer
// object with its old text "Text", drawn by the canvas again.
TEST_F(TextEditorTest, ABlankTextDeletesTheLayerAndUndoBringsItBackVisible) {
    auto text = newText(QPointF(120, 90));
    doubleClick({text});
    const std::size_t records = provider().undoStack.size();
    retype(QStringLiteral("   "));
    pressOutside();
    EXPECT_TRUE(provider().getLayers().empty());
    EXPECT_EQ(provider().undoStack.size(), records + 1);
    EventDispatcher::dispatch(UndoEvent());
    testutil::drainEvents();
    ASSERT_EQ(provider().getLayers(), LayerList{text});
    EXPECT_TRUE(text->isVisible());
    EXPECT_FALSE(text->underEditor);
    EXPECT_FALSE(text->isDeleted());
    EXPECT_EQ(text->text, QStringLiteral("Text"));
}

// The box is as wide as its text, held between a minimum and five times that minimum. The minimum
// is the layer's width plus 10 times the margin scale: with a minimum of 60, a text measuring 200
// gives 200 and one measuring 400 gives 300.
TEST_F(TextEditorTest, TabDoesNothingAndEnterStartsALineUnderTheWidthRule) {
    auto text = newText(QPointF(120, 90));
    doubleClick({text});
    ASSERT_TRUE(testutil::waitUntil([&] { return stage->host.focusWidget() == editor->field(); }));
    QTest::keyClick(editor->field(), Qt::Key_Tab);
    EXPECT_EQ(editor->field()->toPlainText(), QStringLiteral("Text"));
    EXPECT_EQ(stage->host.focusWidget(), editor->field());

    const double minimum = text->boundingBox(false)->width() + 10 * editor->marginScale();
    QTest::keyClick(editor->field(), Qt::Key_Return);
    QTest::keyClicks(editor->field(), QStringLiteral("a much longer second line of text"));
    // Return has to start a new block in the document; a line that merely wrapped would still
    // count as one.
    EXPECT_EQ(editor->field()->document()->blockCount(), 2);
    const double expected = std::clamp(editor->getTextSizeW(editor->field()->toPlainText()), minimum, 5 * minimum);
    EXPECT_NEAR(editor->box()->width(), expected, 1.0);
    EXPECT_GT(editor->box()->width(), minimum);
    // Widget widths are whole pixels, so a box at its cap may be rounded up to the next one.
    EXPECT_LE(editor->box()->width(), std::ceil(5 * minimum));
}

// The layer is taken straight off the provider while the box is open, and the refresh event then
// makes the editor notice it. The typed "Changed" must be dropped, and the later press outside
// must not find a layer to write it to.
TEST_F(TextEditorTest, APanAfterTheLayerLeftTheBoardClosesTheBoxAndWritesNothing) {
    auto text = newText(QPointF(120, 90));
    doubleClick({text});
    retype(QStringLiteral("Changed"));
    provider().removeLayerById(text->id);  // as an undo of its creation takes it away
    // Counted after the removal, so the check at the end covers only what closing the box and
    // pressing outside do.
    const std::size_t records = provider().undoStack.size();
    eventBus().fireNew<RefreshCustomTextEvent>();
    testutil::drainEvents();
    EXPECT_FALSE(editor->isBoxShown());
    EXPECT_EQ(editor->editingLayer(), nullptr);
    EXPECT_FALSE(text->underEditor);
    EXPECT_EQ(text->text, QStringLiteral("Text"));
    pressOutside();
    EXPECT_EQ(text->text, QStringLiteral("Text"));
    EXPECT_EQ(provider().undoStack.size(), records);
}

// The drawn size is font size times zoom, 128 x 0.5 = 64 pixels, and the margin scale is 1 / 0.5 =
// 2. The view is changed before the event is fired, since the editor takes its zoom ratio from the
// view when told.
TEST_F(TextEditorTest, Size128AtZoomHalfDrawsAt64AndTheMinimumWidthIsTheLayerPlus20) {
    auto text = newText(QPointF(120, 90));
    ASSERT_TRUE(text->changeFontSize(128, board->getScale()));
    bfx::applyView(*board, Matrix4::scaling(0.5, 0.5));
    eventBus().fireNew<CanvasPanZoomDirtyEvent>();
    testutil::drainEvents();
    EXPECT_DOUBLE_EQ(editor->zoomRatio(), 0.5);
    doubleClick({text});
    EXPECT_DOUBLE_EQ(editor->textPixelSize(), 64);
    EXPECT_EQ(editor->field()->font().pixelSize(), 64);
    EXPECT_DOUBLE_EQ(editor->marginScale(), 2);
    // An empty box is as narrow as it may be: the layer's width + 10 x 2.
    retype(QString());
    // The field is empty but nothing has been written back yet, so this is still the width of the
    // full text.
    const double width = text->boundingBox(false)->width();
    EXPECT_NEAR(editor->box()->width(), width + 20, 1.0);
}
