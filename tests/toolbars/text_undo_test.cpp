// Undo and redo of a text's size and spacing inputs: the text returns to the outline a fresh layout
// of its text gives at the values of that state, and the sub bar and the on-canvas editor show those
// values.
#include <QFile>
#include <QRawFont>
#include <tuple>

#include "core/graphic/layer/text_layer.h"
#include "core/graphic/operation/layer_text_operation.h"
#include "core/tool_handler/layer_handler.h"
#include "foundation/utils/number_text.h"
#include "graphic_plugin_ffi/graphic.h"
#include "pages/canvas_design/layer_sub_tool_bar/layer_sub_tool_bar_controller.h"
#include "pages/canvas_design/layer_sub_tool_bar/layer_sub_tool_bar_widget.h"
#include "support/board_fixtures.h"
#include "support/outline_compare.h"
#include "text_editor_stage.h"
#include "toolbar_fixture.h"

namespace {

// One input of the user's: typed into a sub bar field and committed, the line-spacing up arrow, or
// the text retyped in the on-canvas editor.
struct TextInput {
    // For size and letterSpacing the value is the string put in the field, for retype it is the
    // new text, and lineSpacingUp ignores it.
    enum Kind { size, letterSpacing, lineSpacingUp, retype } kind;
    const char* value = "";
};

// What a text is drawn from.
struct TextState {
    // Size is the font size as the sub bar shows it, without the view's zoom; the checks multiply
    // by the zoom where they need drawn pixels.
    const char* text;
    double size;
    double letterSpacing;
    double lineSpacing;
};

// The inputs run in order and one undo follows, so undone describes the state before the last
// input that left an undo record. That need not be the last input: retyping leaves none.
struct TextUndoRow {
    const char* name;
    const char* font;  // a bundled font
    const char* text;
    std::vector<TextInput> inputs;
    TextState undone;  // after one undo
    TextState redone;  // after that undo and a redo
    double zoom = 1;   // the view zoomed by this after the inputs
};

// GoogleTest finds this by its name and prints the row's name in messages instead of the raw bytes
// of the struct.
void PrintTo(const TextUndoRow& row, std::ostream* os) { *os << row.name; }

// The bar and the editor are both alive at once, as both must show the state an undo returns to.
// They are made after the base SetUp and removed before its TearDown. The bool in the parameter
// says whether a redo follows the undo.
class TextUndo : public tbx::ToolBarTest, public ::testing::WithParamInterface<std::tuple<TextUndoRow, bool>> {
protected:
    void SetUp() override {
        tbx::ToolBarTest::SetUp();
        stage.emplace();
        editor = stage->editor;
        sub = new LayerSubToolBarWidget;
        sub->resize(1500, LayerSubToolBarWidget::kHeight);
        sub->show();
        testutil::drainEvents();
    }
    void TearDown() override {
        delete sub;
        editor = nullptr;
        stage.reset();
        tbx::ToolBarTest::TearDown();
    }
    LayerSubToolBarController& fields() { return *sub->controller(); }

    // A new text from the text command, in the row's font and with the row's text.
    void makeText(const TextUndoRow& row) {
        LayerTextOperation op;
        text = op.drawText(op.textDefaultData(nullptr, QPointF(150, 120)));
        ASSERT_TRUE(text);
        text->layerHelper.needsPlacement = false;
        QFile f(QStringLiteral(":/assets/fonts/") + QString::fromLatin1(row.font));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << row.font;
        op.updateFontLayer(f.readAll(), {text}, QString::fromLatin1(row.font), QString::fromLatin1(row.font));
        ASSERT_TRUE(text->setText(QString::fromUtf8(row.text)));
        corner = text->boundingBox()->topLeft();
    }
    // The return after a retype keeps it out of the sub bar part below. Going back to the select
    // session there is needed because the bar's fields are locked during text editing, and a later
    // size or spacing input would have no effect.
    void enter(const TextInput& input) {
        if (input.kind == TextInput::retype) {
            openEditor();
            editor->field()->selectAll();
            editor->field()->textCursor().removeSelectedText();
            testutil::typeText(editor->field(), QString::fromUtf8(input.value));
            stage->pressOutside();
            use<SelectToolSession>();
            return;
        }
        pick({text});
        LayerSubToolBarController& c = fields();
        switch (input.kind) {
        case TextInput::size:
            c.fontSizeController.setText(QString::fromLatin1(input.value));
            c.changeFontSizeAttributes();
            break;
        case TextInput::letterSpacing:
            c.wordSpaceController.setText(QString::fromLatin1(input.value));
            c.changeFontWordSpaceAttributes();
            break;
        // Only lineSpacingUp can reach this, as retype has already returned; one step takes the
        // line spacing from 1 to 2.
        default: c.stepLineSpace(ModifyType::up); break;
        }
        testutil::drainEvents();
    }
    void openEditor() {
        pick({text});
        app->getLayerHandler().onDoubleTapDown();
        testutil::drainEvents();
        ASSERT_EQ(editor->editingLayer(), text);
    }
    // The view is changed before the event, so that listeners read the new scale. A zoom of 1 is
    // skipped and leaves the view untouched.
    void zoom(double z) {
        if (z == 1) return;
        bfx::applyView(*board, Matrix4::scaling(z, z));
        eventBus().fireNew<CanvasPanZoomDirtyEvent>();
        testutil::drainEvents();
    }
    // The text's outline is its text laid out afresh at the state's size and spacings, with its
    // top-left corner where it started: within a unit of the font's design grid at the drawn size.
    void expectDrawnAs(const TextState& s, double z, const char* when) {
        // The reference outline is built from the font alone, without the layer's history, so a
        // layer that undo restored with an old path or old spacing does not match. The corner was
        // stored at zoom 1: at zoom 2 a corner at x = 150 is expected at 300.
        SCOPED_TRACE(when);
        Path fresh = Graphic::parseFontPath(text->fontBytes, QString::fromUtf8(s.text), TextLayer::kLayoutFontSize, 0,
                                            s.letterSpacing, s.lineSpacing, TextLayoutAlign::Left);
        ASSERT_FALSE(fresh.tightBounds().isEmpty());
        // Layout is done at one fixed size and then scaled, so letter spacing grows with the font
        // size as well. Size 40 at zoom 2 means a factor of 80 over the layout size.
        const double k = s.size / TextLayer::kLayoutFontSize * z;
        fresh.transform(Matrix4::scaling(k, k));
        const QPointF at = fresh.tightBounds().topLeft();
        fresh.transform(Matrix4::translation(corner.x() * z - at.x(), corner.y() * z - at.y()));
        // Loaded only to read the font's units per em, and checked before dividing by it. With
        // 1000 units per em, size 40 at zoom 2 allows a distance of 80 / 1000 = 0.08.
        const QRawFont font(text->fontBytes, s.size * z);
        ASSERT_TRUE(font.isValid());
        EXPECT_EQ(text->text, QString::fromUtf8(s.text));
        EXPECT_LE(testutil::maxPointDistance(text->path, fresh), s.size * z / font.unitsPerEm());
    }
    // The bar shows the size without zoom, 40.0, while the editor's text is size times zoom, 80
    // pixels at zoom 2. Closing the editor unchanged lays the text out again from the layer's
    // stored values, so the second outline check catches a layer whose path was restored but whose
    // values were not.
    void expectShownAs(const TextState& s, double z) {
        pick({text});
        EXPECT_EQ(fields().fontSizeController.text(), NumberText::fixed(s.size, 1));
        EXPECT_EQ(fields().wordSpaceController.text(), NumberText::fixed(s.letterSpacing, 1));
        EXPECT_EQ(fields().lineSpaceController.text(), NumberText::fixed(s.lineSpacing, 1));
        openEditor();
        EXPECT_DOUBLE_EQ(editor->textPixelSize(), s.size * z);
        // Written back unchanged, the text is laid out from the same values.
        stage->pressOutside();
        use<SelectToolSession>();
        expectDrawnAs(s, z, "after the editor wrote it back");
    }

    std::optional<TextEditorStage> stage;
    CustomTextFieldWidget* editor = nullptr;
    LayerSubToolBarWidget* sub = nullptr;
    std::shared_ptr<TextLayer> text;
    QPointF corner;
};

// The zoom comes after the inputs and before the undo, so the restored state has to be drawn at
// the present view and not at the one in force when the record was made. Undo and redo go through
// the tool bar's action, as a user's click does.
TEST_P(TextUndo, LaysTheTextOutAtTheValuesItReturnsTo) {
    const auto& [row, redo] = GetParam();
    ASSERT_NO_FATAL_FAILURE(makeText(row));
    for (const TextInput& input : row.inputs) ASSERT_NO_FATAL_FAILURE(enter(input));
    zoom(row.zoom);
    c().onToolAction(LayerToolBarAction::undo, {});
    testutil::drainEvents();
    if (redo) {
        c().onToolAction(LayerToolBarAction::redo, {});
        testutil::drainEvents();
    }
    const TextState& expected = redo ? row.redone : row.undone;
    expectDrawnAs(expected, row.zoom, redo ? "redone" : "undone");
    expectShownAs(expected, row.zoom);
}

using In = TextInput;
// New texts start at size 64, letter spacing 0 and line spacing 1. In the spacing_50_then_0 rows
// one undo returns to 50 and not to the start. In the retyped rows the undo takes back the size
// and keeps the new text, because retyping adds no record: "xyzw" goes to 64, and to 40 on redo.
const TextUndoRow kTextUndoRows[] = {
    {"size", "Aclonica.ttf", "xyz", {{In::size, "40"}}, {"xyz", 64, 0, 1}, {"xyz", 40, 0, 1}},
    {"letter_spacing", "Aclonica.ttf", "xyz", {{In::letterSpacing, "50"}}, {"xyz", 64, 0, 1}, {"xyz", 64, 50, 1}},
    {"line_spacing", "Aclonica.ttf", "xyz\nabc", {{In::lineSpacingUp}}, {"xyz\nabc", 64, 0, 1}, {"xyz\nabc", 64, 0, 2}},
    {"spacing_50_then_0",
     "Aclonica.ttf",
     "xyz",
     {{In::letterSpacing, "50"}, {In::letterSpacing, "0"}},
     {"xyz", 64, 50, 1},
     {"xyz", 64, 0, 1}},
    {"size_40_then_retyped",
     "Aclonica.ttf",
     "xyz",
     {{In::size, "40"}, {In::retype, "xyzw"}},
     {"xyzw", 64, 0, 1},
     {"xyzw", 40, 0, 1}},
    {"size_then_zoom_2", "Aclonica.ttf", "xyz", {{In::size, "40"}}, {"xyz", 64, 0, 1}, {"xyz", 40, 0, 1}, 2},
    {"size_russian",
     "OpenSans-Regular.ttf",
     "Привет, мир",
     {{In::size, "40"}},
     {"Привет, мир", 64, 0, 1},
     {"Привет, мир", 40, 0, 1}},
    {"line_spacing_russian",
     "OpenSans-Regular.ttf",
     "Привет\nмир",
     {{In::lineSpacingUp}},
     {"Привет\nмир", 64, 0, 1},
     {"Привет\nмир", 64, 0, 2}},
    {"letter_spacing_chinese",
     "OpenSans-Regular.ttf",
     "你好世界",
     {{In::letterSpacing, "50"}},
     {"你好世界", 64, 0, 1},
     {"你好世界", 64, 50, 1}},
    {"spacing_50_then_0_korean",
     "Aclonica.ttf",
     "안녕하세요",
     {{In::letterSpacing, "50"}, {In::letterSpacing, "0"}},
     {"안녕하세요", 64, 50, 1},
     {"안녕하세요", 64, 0, 1}},
    {"size_40_then_retyped_arabic",
     "Abel-Regular.ttf",
     "مرحبا بالعالم",
     {{In::size, "40"}, {In::retype, "مرحبا"}},
     {"مرحبا", 64, 0, 1},
     {"مرحبا", 40, 0, 1}},
};

// Each row runs twice, once with the undo alone and once with a redo after it, so eleven rows make
// 22 tests.
INSTANTIATE_TEST_SUITE_P(TextSubBar, TextUndo, ::testing::Combine(::testing::ValuesIn(kTextUndoRows), ::testing::Bool()),
                         [](const auto& info) {
                             // The suffix keeps the two runs of a row apart, as GoogleTest
                             // requires unique names; row names may hold only letters, digits and
                             // underscores.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_undo_redo" : "_undo");
                         });

}  // namespace
