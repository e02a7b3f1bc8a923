#pragma once
// The design page with the roads a user takes to a text: typed into the box on the canvas, picked
// by a click, its sub bar and top bar fields typed into, undo and redo from the top bar. What the
// user is told is collected in order.
#include <QLineEdit>
#include <QTextEdit>

#include "core/graphic/layer/text_layer.h"
#include "core/graphic/operation/layer_text_operation.h"
#include "core/utils/user_notice.h"
#include "pages/canvas_design/design_shell/design_board_widget.h"
#include "pages/canvas_design/layer_sub_tool_bar/layer_sub_tool_bar_controller.h"
#include "pages/canvas_design/layer_sub_tool_bar/layer_sub_tool_bar_widget.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_controller.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_widget.h"
#include "pages/canvas_design/main_canvas/main_canvas_widget.h"
#include "pages/canvas_design/text_field/custom_text_field_widget.h"
#include "support/design_shell_fixture.h"
#include "widgets/tool_input_button/tool_input_button.h"

class DesignShellTextTest : public DesignShellTest {
protected:
    void SetUp() override {
        DesignShellTest::SetUp();
        // What the user is told, in order (a toast may give way to the next before it is read).
        UserNotice::setPresenter([this](UserNotice::Kind, const QString& text) { notices << text; });
        build();
        settle();
    }
    QWidget* surface() const { return page->board()->canvas()->canvas(); }
    CustomTextFieldWidget* editor() const { return page->board()->canvas()->textField(); }
    LayerToolBarController& bar() const { return *page->topToolBar()->controller(); }
    LayerSubToolBarWidget* subBar() const { return page->board()->subToolBar(); }
    QStringList notices;
    int _typed = 0;
    void settle() {
        testutil::drainEvents();
        surface()->repaint();
        testutil::drainEvents();
    }

    // A new text, double-clicked, its word replaced by `typed`, then a press outside the box.
    std::shared_ptr<TextLayer> typeNewText(const QString& typed) {
        std::shared_ptr<TextLayer> text = typeIntoNewText(typed);
        pressOutside();
        return text;
    }

    // A new text, double-clicked, its word replaced by `typed`; the box stays open.
    std::shared_ptr<TextLayer> typeIntoNewText(const QString& typed) {
        LayerTextOperation op;
        // Each below the last, so that the double click finds the new one.
        std::shared_ptr<TextLayer> text = op.drawText(op.textDefaultData(nullptr, QPointF(200, 100 + 90 * _typed++)));
        text->layerHelper.needsPlacement = false;
        settle();
        typeInto(text, typed);
        return text;
    }

    // The text double-clicked, its text replaced by `typed`, then a press outside the box.
    void retype(const std::shared_ptr<TextLayer>& text, const QString& typed) {
        typeInto(text, typed);
        pressOutside();
    }

    // The text double-clicked and its text replaced by `typed`; the box stays open.
    void typeInto(const std::shared_ptr<TextLayer>& text, const QString& typed) {
        testutil::doubleClick(surface(), text->boundingBox()->center().toPoint());
        EXPECT_TRUE(testutil::waitUntil([&] { return editor()->isEditing(); }));
        editor()->field()->selectAll();
        testutil::typeText(editor()->field(), typed);
        EXPECT_EQ(editor()->field()->toPlainText(), typed);
    }

    void pressOutside() {
        QWidget* outside = page->topToolBar()->rowArea()->viewport();
        QTest::mousePress(outside, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(outside, Qt::LeftButton, {}, QPoint(5, 5));
        settle();
        EXPECT_FALSE(editor()->isEditing());
    }

    // A click on the canvas away from every layer: the selection and the text session end.
    void pressOnNothing() {
        const QPoint nothing(surface()->width() - 20, surface()->height() - 20);
        QTest::mouseMove(surface(), nothing);
        QTest::mouseClick(surface(), Qt::LeftButton, {}, nothing);
        settle();
    }

    // A click on the layer, as the user picks it (the bars then read it).
    void pick(const LayerPtr& layer) {
        const QPoint at = layer->boundingBox()->center().toPoint();
        QTest::mouseMove(surface(), at);
        QTest::mouseClick(surface(), Qt::LeftButton, {}, at);
        settle();
    }

    // Typed into a field of a bar and committed with Enter.
    void typeIntoField(ToolInputButton* input, const QString& typed) {
        QLineEdit* field = input->fields().at(0);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }

    void undo() {
        bar().onToolAction(LayerToolBarAction::undo);
        settle();
    }
    void redo() {
        bar().onToolAction(LayerToolBarAction::redo);
        settle();
    }
};
