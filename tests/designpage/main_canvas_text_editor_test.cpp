// The on-canvas text editor under the real canvas: a wheel zoom or a wheel pan while typing keeps
// what was typed in the box, which follows the layer, and a later press outside writes it.
#include <QTextEdit>
#include <QWheelEvent>

#include "core/graphic/operation/layer_text_operation.h"
#include "main_canvas_fixture.h"
#include "pages/canvas_design/text_field/custom_text_field_widget.h"

namespace {

class CanvasTextEditorTest : public MainCanvasTest {
protected:
    CustomTextFieldWidget* editor() const { return canvas->textField(); }
    QTextEdit* field() const { return editor()->field(); }

    std::shared_ptr<TextLayer> newText(QPointF at) {
        LayerTextOperation op;
        std::shared_ptr<TextLayer> text = op.drawText(op.textDefaultData(nullptr, at));
        text->layerHelper.needsPlacement = false;
        paintNow();
        return text;
    }
    // A double click on the text, then its text replaced by `typed`.
    void editAndType(const std::shared_ptr<TextLayer>& text, const QString& typed) {
        testutil::doubleClick(surface(), text->boundingBox()->center().toPoint());
        ASSERT_TRUE(testutil::waitUntil([&] { return editor()->isEditing() && window->focusWidget() == field(); }));
        QTest::keyClick(field(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field(), typed);
        testutil::drainEvents();
    }
    // One notch of the wheel over the canvas; with Ctrl held it zooms, without it pans.
    void wheel(bool ctrl) {
        if (ctrl) keys.press(Qt::Key_Control);
        const QPointF at(300, 300);
        QWheelEvent e(at, surface()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      ctrl ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(surface(), &e);
        if (ctrl) keys.release(Qt::Key_Control);
        testutil::drainEvents();
    }
    // The box stands over the layer where the layer now is, its corner by the layer's, its text at
    // the current zoom.
    void expectBoxOnTheLayer(const std::shared_ptr<TextLayer>& text) {
        ASSERT_TRUE(editor()->isBoxShown());
        const QRectF b = *text->boundingBox(false);
        const QRectF box(editor()->box()->geometry());
        EXPECT_TRUE(box.contains(b));
        EXPECT_LT(b.left() - box.left(), 0.2 * editor()->textPixelSize() + 2);
        EXPECT_LT(b.top() - box.top(), editor()->textPixelSize());
        EXPECT_DOUBLE_EQ(editor()->textPixelSize(), text->fontSize(board->getScale()) * board->getScale());
    }
};

TEST_F(CanvasTextEditorTest, AWheelZoomAndAWheelPanKeepWhatWasTyped) {
    auto text = newText(QPointF(200, 160));
    ASSERT_NO_FATAL_FAILURE(editAndType(text, QStringLiteral("Zoomtest")));
    const double zoom = board->getScale();
    const QRectF before = *text->boundingBox(false);

    wheel(true);
    ASSERT_NE(board->getScale(), zoom) << "the wheel with Ctrl zooms";
    EXPECT_EQ(field()->toPlainText(), QStringLiteral("Zoomtest"));
    EXPECT_EQ(text->text, QStringLiteral("Text")) << "nothing is written before the press outside";
    EXPECT_TRUE(text->underEditor) << "the box draws the text";
    expectBoxOnTheLayer(text);

    wheel(false);
    ASSERT_NE(text->boundingBox(false)->top(), before.top()) << "the wheel pans";
    EXPECT_EQ(field()->toPlainText(), QStringLiteral("Zoomtest"));
    expectBoxOnTheLayer(text);

    // The caret stayed in the box: typing goes on where it was.
    EXPECT_EQ(window->focusWidget(), field());
    QTest::keyClicks(field(), QStringLiteral("!"));
    QTest::mouseClick(surface(), Qt::LeftButton, {}, QPoint(kWidth - 40, kHeight - 40));
    testutil::drainEvents();
    EXPECT_FALSE(editor()->isEditing());
    EXPECT_EQ(text->text, QStringLiteral("Zoomtest!"));
    EXPECT_TRUE(text->isVisible());
}

}  // namespace
