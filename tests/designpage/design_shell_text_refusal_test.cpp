// A text edit that the layer refuses, on the design page: a text scaled so far that any new outline
// would leave float keeps its text, size and spacing, the inputs show them again, nothing is
// recorded, and the user is told. Each road is the one a user takes: the box on the canvas, the
// spacing field of the text sub bar. (A typed size sets the size the text is drawn at, which the
// field keeps within the board: it shrinks such a text.)
#include <QLineEdit>
#include <QScrollArea>
#include <QTextEdit>

#include "core/graphic/layer/text_layer.h"
#include "core/provider/font_provider.h"
#include "localization/string_ext.h"
#include "pages/canvas_design/design_shell/design_board_widget.h"
#include "pages/canvas_design/layer_sub_tool_bar/layer_sub_tool_bar_controller.h"
#include "pages/canvas_design/layer_sub_tool_bar/layer_sub_tool_bar_widget.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_widget.h"
#include "pages/canvas_design/main_canvas/main_canvas_widget.h"
#include "pages/canvas_design/text_field/custom_text_field_widget.h"
#include "design_shell_text_fixture.h"
#include "support/layer_fixtures.h"
#include "widgets/easy_loading/easy_loading.h"
#include "widgets/tool_input_button/tool_input_button.h"

namespace {

enum class Road { typedInTheBox, spacingField };

struct RefusalCase {
    const char* name;
    Road road;
    QString typed;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class TextRefusal : public DesignShellTextTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(TextRefusal, TheLayerKeepsWhatItHadAndTheUserIsTold) {
    const RefusalCase& rc = GetParam();
    TextLayer::Options options;
    options.wordSpace = 0;
    auto text = std::make_shared<TextLayer>(fx::rectPath(300, 300, 80, 40), fx::fillStyle(0xFF000000),
                                            app->fontProvider()->currentFontBytes, "Aclonica", 64, "A", options);
    text->matrix = Matrix4::scaling(1e37, 1e37);  // any outline laid out at 64 grows past float
    put({text});
    settle();
    QTest::mouseClick(surface(), Qt::LeftButton, {}, QPoint(340, 320));
    settle();
    ASSERT_EQ(selector().selected, LayerList({text}));
    ASSERT_TRUE(testutil::waitUntil([&] { return subBar() != nullptr; }));
    // Taken once the bar has come: the view moves with the canvas then.
    const Path outline = text->path;
    const Matrix4 matrix = text->matrix;
    const std::size_t records = provider().undoStack.size();
    const QString sizeShown = subBar()->controller()->fontSizeController.text();
    notices.clear();

    switch (rc.road) {
    case Road::typedInTheBox: {
        testutil::doubleClick(surface(), QPoint(340, 320));
        CustomTextFieldWidget* editor = page->board()->canvas()->textField();
        ASSERT_TRUE(testutil::waitUntil([&] { return editor->isEditing(); }));
        editor->field()->selectAll();
        QTest::keyClicks(editor->field(), rc.typed);
        // A press outside the box that leaves the selection as it is.
        QWidget* bar = page->topToolBar()->rowArea()->viewport();
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(5, 5));
        settle();
        EXPECT_FALSE(editor->isEditing());
        EXPECT_TRUE(text->isVisible());
        break;
    }
    case Road::spacingField: typeIntoField(subBar()->wordSpaceInput(), rc.typed); break;
    }

    EXPECT_EQ(text->text, QStringLiteral("A"));
    EXPECT_EQ(text->wordSpace, 0);
    EXPECT_EQ(text->matrix, matrix);
    EXPECT_EQ(text->path, outline);
    EXPECT_EQ(provider().undoStack.size(), records);
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.back(), StringExt::localString(QStringLiteral("THE_TEXT_WOULD_BECOME_TOO_LARGE")));
    // The inputs show what the layer kept.
    ASSERT_TRUE(testutil::waitUntil([&] { return subBar() != nullptr; }));
    EXPECT_EQ(subBar()->controller()->fontSizeController.text(), sizeShown);
    EXPECT_EQ(subBar()->controller()->wordSpaceController.text(), QStringLiteral("0.0"));
}

INSTANTIATE_TEST_SUITE_P(Roads, TextRefusal,
                         ::testing::Values(RefusalCase{"TypedInTheBox", Road::typedInTheBox, "Wide text"},
                                           RefusalCase{"SpacingField", Road::spacingField, "40"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
