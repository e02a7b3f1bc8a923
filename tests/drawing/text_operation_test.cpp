// New texts, font size, word spacing and font changes of text layers.
#include <QFile>
#include <QTemporaryDir>

#include "core/event/canvas_event.h"
#include "core/event/layer_tool_event.h"
#include "foundation/config/global_instance.h"
#include "graphic_plugin_ffi/graphic.h"
#include "core/graphic/layer/nv_text_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/graphic/operation/layer_text_operation.h"
#include "core/metadata/fontlist_model.h"
#include "core/provider/font_provider.h"
#include "drawing_fixture.h"
#include "localization/string_ext.h"
#include "support/layer_fixtures.h"
#include "theme/theme_data.h"
#include "widgets/easy_loading/easy_loading.h"

using namespace dfx;

namespace {

// Creates text layers and changes their size, word spacing and font, then checks their geometry,
// font fields and undo records. draw() builds the default text data for a point and passes it to
// drawText, which needs the font provider's current bytes. Size, spacing and updateFontLayer act
// on the layers passed to them, while system and online fonts go to the selection, so those tests
// select first. The bytes to compare with are read from the application's resources.
class TextOperationTest : public DrawingTest {
protected:
    FontProvider& fonts() { return *app->fontProvider(); }
    std::shared_ptr<TextLayer> draw(QPointF at) {
        LayerTextOperation op;
        return op.drawText(op.textDefaultData(nullptr, at));
    }
    static QByteArray fontAsset(const QString& name) {
        QFile f(QStringLiteral(":/assets/fonts/") + name);
        // A resource that cannot be opened gives empty bytes and no failure here, so a caller that
        // depends on the content has to check it.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

}  // namespace

TEST_F(TextOperationTest, NewTextIsTheDefaultWordMovedToThePositionAndOneUndoRemovesIt) {
    // The text at the origin serves as the reference. Glyph outlines have offsets of their own, so
    // the position is checked below as the difference between the two boxes.
    const auto here = draw(QPointF(0, 0));
    const auto there = draw(QPointF(120, 80));
    ASSERT_TRUE(here && there);

    EXPECT_EQ(there->text, "Text");
    EXPECT_DOUBLE_EQ(there->viewFontSize(), 64);
    EXPECT_EQ(there->fontName, "Aclonica");
    EXPECT_EQ(there->fontStyle, "");
    EXPECT_EQ(there->wordSpace, 0);
    EXPECT_EQ(there->lineSpace, 1);
    EXPECT_EQ(there->align, LayerTextAlign::Left);
    EXPECT_EQ(there->fontBytes, fonts().defaultFontBytes);
    ASSERT_TRUE(there->pathStyle.fill);
    EXPECT_FALSE(there->pathStyle.stroke);
    EXPECT_EQ(there->pathStyle.fill->fillType, PathFillType::EvenOdd);
    EXPECT_EQ(there->pathStyle.fill->toUiColor(), ThemeDataExtension::primaryTextColor());
    EXPECT_TRUE(there->layerHelper.needsPlacement);
    const QRectF a = *here->boundingBox();
    const QRectF b = *there->boundingBox();
    // The same word and font give the same offsets, which cancel out and leave just the requested
    // 120 and 80.
    EXPECT_NEAR(b.left() - a.left(), 120, 1e-3);
    EXPECT_NEAR(b.top() - a.top(), 80, 1e-3);
    EXPECT_GT(a.width(), 50);  // laid out at size 64

    ASSERT_EQ(provider().undoStack.size(), 2u);
    // One undo takes off the later text only; the earlier one must remain.
    provider().undo();
    EXPECT_FALSE(onBoard(there));
    EXPECT_TRUE(onBoard(here));
}

TEST_F(TextOperationTest, TheTextCommandAddsOneUndoableText) {
    const PointerEvent at = pointer(PointerPhase::down, QPointF(120, 80), 0);
    // The command gets its position from the pointer event, which is handed over by address and
    // has to live until the call returns.
    EventDispatcher::dispatch(InputCanvasTextEvent(true), nullptr, &at);
    // The command also selects its new text, which is how the test gets hold of it.
    ASSERT_EQ(selector().selected.size(), 1u);
    const LayerPtr text = selector().selected.front();
    EXPECT_TRUE(isExactly<TextLayer>(text));
    EXPECT_TRUE(onBoard(text));
    // The click's text lands with its top-left at the click.
    EXPECT_NEAR(text->boundingBox()->left(), 120, 1e-6);
    EXPECT_NEAR(text->boundingBox()->top(), 80, 1e-6);
    // Unlike a text from drawText, this one already has its final place from the click.
    EXPECT_FALSE(text->layerHelper.needsPlacement);
    ASSERT_EQ(provider().undoStack.size(), 1u);
    provider().undo();
    EXPECT_FALSE(onBoard(text));
}

TEST_F(TextOperationTest, WithoutAPositionTheTextStaysWhereItIsLaidOut) {
    const auto text = draw(QPointF(0, 0));
    ASSERT_TRUE(text);
    // Lays out the same word with the same font at size 64 to get the expected corner, which need
    // not be at zero because glyph outlines can start away from the origin.
    const Path laidOut = Graphic::parseFontPath(fonts().defaultFontBytes, QStringLiteral("Text"), 64, 0, 0, 0,
                                                TextLayoutAlign::Left);
    // A position of (0, 0) adds no shift, so the layer's corner equals that of the bare layout.
    EXPECT_NEAR(text->boundingBox()->left(), laidOut.tightBounds().left(), 1e-3);
    EXPECT_NEAR(text->boundingBox()->top(), laidOut.tightBounds().top(), 1e-3);
    EXPECT_TRUE(text->layerHelper.needsPlacement);
    EXPECT_TRUE(text->originBounds);
}

TEST_F(TextOperationTest, WithoutFontBytesAShortToastAndNoLayer) {
    // Only the current bytes are cleared. The default bytes are still there, so the test also
    // shows that they are not used in their place.
    fonts().currentFontBytes.clear();
    const std::size_t before = provider().layers.size();
    EXPECT_EQ(draw(QPointF(120, 80)), nullptr);
    EXPECT_EQ(provider().layers.size(), before);
    EXPECT_TRUE(provider().undoStack.empty());
    EXPECT_EQ(EasyLoading::currentText(), StringExt::localString(QStringLiteral("FONT_MANAGER_NOT_INITIALIZED")));
    // Takes the toast down again so that it does not outlast the test.
    EasyLoading::dismiss(false);
}

TEST_F(TextOperationTest, SizeScalesTheMatrixFromTheSizeTheTextIsDrawnAt) {
    const auto text = draw(QPointF(10, 10));
    ASSERT_TRUE(text);
    const double zoom = Application::currentBoard()->getScale();
    // The wanted size is multiplied by the zoom and divided by the size the text is drawn at. At
    // zoom 1 a text of 64 set to 32 gives 0.5; at zoom 2 the factor would be 1.
    const double k = 32 * zoom / text->viewFontSize();
    // The expected matrix and the old width are worked out before the call, because the call
    // changes the layer itself.
    Matrix4 expected = text->matrix;
    expected.scale(k, k, 1);
    const double width = text->boundingBox()->width();

    LayerTextOperation().updateFontSize(32, {text});

    EXPECT_EQ(text->matrix, expected);
    // Asked with the same zoom, the layer must report the size that was requested.
    EXPECT_DOUBLE_EQ(text->fontSize(zoom), 32);
    // The measured box may differ by two percent of the old width, while the matrix above must
    // match exactly.
    EXPECT_NEAR(text->boundingBox()->width(), width * k, width * 0.02);
}

TEST_F(TextOperationTest, SizeAndSpacingSkipLabelsAndAFontChangeReachesBoth) {
    const auto text = draw(QPointF(10, 10));
    // A label keeps its text in an inner layer reached through textLayer(), so spacing and outline
    // are read from there.
    auto label = std::make_shared<NVTextLayer>(fonts().defaultFontBytes, fx::fillStyle(0xFF000000), QStringLiteral("7"));
    provider().addLayer(label, false);
    const Matrix4 labelMatrix = label->matrix;
    const std::optional<double> labelSpace = label->textLayer()->wordSpace;

    LayerTextOperation().updateFontSize(32, {text, label});
    LayerTextOperation().updateWordSpaceTextLayer(5, {text, label});
    EXPECT_EQ(text->wordSpace, 5);
    // The label was in both lists, so an unchanged matrix and spacing mean that it was skipped.
    EXPECT_EQ(label->matrix, labelMatrix);
    EXPECT_EQ(label->textLayer()->wordSpace, labelSpace);

    const QByteArray abel = fontAsset(QStringLiteral("Abel-Regular.ttf"));
    ASSERT_FALSE(abel.isEmpty());
    // Copied before the font change; a different outline afterwards shows that the label was laid
    // out again and did not merely store new bytes.
    const Path before = label->textLayer()->path;
    // The two names differ, and both fontName and fontStyle end up with the last one, "Abel".
    LayerTextOperation().updateFontLayer(abel, {text, label}, QStringLiteral("Abel-Regular"), QStringLiteral("Abel"));
    EXPECT_EQ(text->fontBytes, abel);
    EXPECT_EQ(text->fontName, "Abel");
    EXPECT_EQ(text->fontStyle, "Abel");
    EXPECT_EQ(label->fontBytes, abel);
    EXPECT_NE(label->textLayer()->path, before);
}

TEST_F(TextOperationTest, SystemFontGoesToTheSelectedTextsWithTheFamilysFirstPartAsStyle) {
    const auto text = draw(QPointF(10, 10));
    const auto other = draw(QPointF(300, 10));
    // Only the first text is selected, so the other must come through with the default font.
    selector().replaceAllLayers({text});
    const QByteArray abel = fontAsset(QStringLiteral("Abel-Regular.ttf"));

    LayerTextOperation().updateSystemFontManager(SystemFontMap{abel, QStringLiteral("Abel"), QStringLiteral("A-B")});

    EXPECT_EQ(text->fontBytes, abel);
    // The family is cut at the hyphen: "A-B" gives the style "A". "Plain" has no hyphen and is
    // used whole below.
    EXPECT_EQ(text->fontStyle, "A");
    EXPECT_EQ(other->fontBytes, fonts().defaultFontBytes);

    LayerTextOperation().updateSystemFontManager(SystemFontMap{abel, QStringLiteral("Abel"), QStringLiteral("Plain")});
    EXPECT_EQ(text->fontStyle, "Plain");
}

TEST_F(TextOperationTest, ASystemFontWithoutBytesChangesNothing) {
    const auto text = draw(QPointF(10, 10));
    selector().replaceAllLayers({text});
    const Path path = text->path;
    LayerTextOperation().updateSystemFontManager(SystemFontMap{QByteArray(), QStringLiteral("Abel"), QStringLiteral("A-B")});
    EXPECT_EQ(text->fontBytes, fonts().defaultFontBytes);
    // With empty bytes the name is not applied either, so a text never shows a name that does not
    // match its outline.
    EXPECT_EQ(text->fontName, "Aclonica");
    EXPECT_EQ(text->path, path);
}

TEST_F(TextOperationTest, AFontChangeOnASelectionWithoutTextStillRedrawsItsFrame) {
    auto shape = fx::square(100, 100, 50);
    provider().addLayer(shape, false);
    firstPaint(*board);
    selector().replaceAllLayers({shape});
    board->redrawOverLayer(selector().selected);
    // The old frame is held by pointer, so the comparison at the end works only if the redraw
    // makes a new overlay and does not move this one.
    const LayerPtr frame = selector().overlay;
    ASSERT_TRUE(frame);
    // The shape moves without a redraw, which leaves the shown frame behind by 40 until the font
    // change refreshes it.
    shape->transform(Matrix4::translation(40, 0));

    LayerTextOperation().updateSystemFontManager(
        SystemFontMap{fontAsset(QStringLiteral("Abel-Regular.ttf")), QStringLiteral("Abel"), QStringLiteral("Abel")});

    ASSERT_TRUE(selector().overlay);
    ASSERT_TRUE(selector().overlay->boundingBox());
    // Expects more than 30 of the 40 units moved, which leaves room for rounding in the frame.
    EXPECT_GT(selector().overlay->boundingBox()->left(), frame->boundingBox().value_or(QRectF()).left() + 30);
}

TEST_F(TextOperationTest, AnOnlineFontIsAppliedToTheTextsSelectedOnceItHasLoaded) {
    const auto text = draw(QPointF(10, 10));
    selector().replaceAllLayers({text});
    QTemporaryDir fontsDir;
    const QString file = fontsDir.filePath(QStringLiteral("Abel.ttf"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(fontAsset(QStringLiteral("Abel-Regular.ttf")));
    // Closing writes out buffered data, so the font is complete on disk before it is loaded.
    out.close();
    // Together these two entries mark the font as already downloaded: the list names it, and the
    // key made of "font_" and its name gives the file. The temporary directory must last until
    // loading is done.
    GlobalInstance::instance().ensurePreferences().setString(QStringLiteral("font_Abel"), file);
    GlobalInstance::instance().ensurePreferences().setStringList(QStringLiteral("font_list"), {QStringLiteral("Abel")});

    // Recorded fonts are still named by their address; it is never fetched again.
    auto font = std::make_shared<FontData>(
        FontListData{QStringLiteral("Abel"), QStringLiteral("Abel-Regular"), QStringLiteral("http://127.0.0.1:1/Abel.ttf")});
    // Waits for the load to finish; the bytes and names reach the selected text only then.
    ASSERT_TRUE(testutil::finish(LayerTextOperation().updateFontManager(font)));

    // Compares pointers, so the provider must hold this very font object.
    EXPECT_EQ(fonts().currentFont, font);
    EXPECT_EQ(text->fontBytes, fontAsset(QStringLiteral("Abel-Regular.ttf")));
    EXPECT_EQ(text->fontName, "Abel");
    EXPECT_EQ(text->fontStyle, "Abel");

    // A font that was never downloaded keeps the current bytes and still becomes the current font.
    auto missing = std::make_shared<FontData>(FontListData{QStringLiteral("Nowhere"), QStringLiteral("Nowhere"), std::nullopt});
    ASSERT_TRUE(testutil::finish(LayerTextOperation().updateFontManager(missing)));
    EXPECT_EQ(fonts().currentFont, missing);
    // The current font and the text's bytes can therefore differ: the provider already names the
    // missing font while the text still uses Abel.
    EXPECT_EQ(text->fontBytes, fontAsset(QStringLiteral("Abel-Regular.ttf")));
}

TEST_F(TextOperationTest, TheFontProviderStartsWithTheDefaultFont) {
    EXPECT_EQ(fonts().defaultFontBytes, fontAsset(QStringLiteral("Aclonica.ttf")));
    // Current and default bytes start out equal, which lets the tests above compare new texts with
    // the default font.
    EXPECT_EQ(fonts().currentFontBytes, fonts().defaultFontBytes);
    ASSERT_TRUE(fonts().currentFont);
    EXPECT_EQ(fonts().currentFont->data.fontName, "Aclonica");
    EXPECT_EQ(fonts().currentFont->data.family, "Aclonica");
}
