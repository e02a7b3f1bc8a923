// Texts in scripts the default font has no letters for, on the design page: typed into the box on
// the canvas or imported from a file, they draw the letters the editor showed (from a font on the
// machine), in the order it showed them, measure in the bar's fields and reach MAKE. Letters that
// no font has are told once, when a text gains them. A text of marks that show nothing goes as a
// blank one does.
#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QScrollBar>
#include <QFontMetricsF>
#include <QTransform>

#include "core/event/canvas_event.h"
#include "core/event/event_dispatcher.h"
#include "core/event/layer_tool_event.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/graphic/operation/layer_text_operation.h"
#include "core/tool_handler/layer_handler.h"
#include "core/painting_board/output_board.h"
#include "core/provider/font_provider.h"
#include "core/utils/user_notice.h"
#include "foundation/manager/font_family_registry.h"
#include "localization/string_ext.h"
#include "pages/canvas_design/design_shell/design_board_widget.h"
#include "pages/canvas_design/layer_sub_tool_bar/layer_sub_tool_bar_controller.h"
#include "pages/canvas_design/layer_sub_tool_bar/layer_sub_tool_bar_widget.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_controller.h"
#include "pages/canvas_design/layer_tool_bar/layer_tool_bar_widget.h"
#include "pages/canvas_design/main_canvas/main_canvas_widget.h"
#include "pages/canvas_design/text_field/custom_text_field_widget.h"
#include "graphic_plugin_ffi/graphic.h"
#include "pages/device/output_config/output_config_view.h"
#include "design_shell_text_fixture.h"
#include "support/outline_words.h"
#include "widgets/tool_input_button/tool_input_button.h"

namespace {

// Float outlines of letters some tens of units large: far below their detail, above rounding.
constexpr double kSamePlace = 0.01;

struct ScriptCase {
    const char* name;
    const char* text;
};

// An unassigned code point: no font on any machine has it, whatever fonts the desktop adds.
const QString kNoFontLetter = QString(QChar(0x0378));

const ScriptCase kScripts[] = {
    {"Russian", "Привет"},
    {"Chinese", "你好"},
    {"Korean", "안녕하세요"},
    {"Arabic", "مرحبا"},
    {"Latin and Chinese", "Hi 你好"},
};

// Right-to-left lines: their words as a text field shows them, left to right.
struct ReadingCase {
    const char* name;
    const char* text;
    QStringList shown;
};

const ReadingCase kReadingCases[] = {
    {"Arabic", "سلام عليكم", {"عليكم", "سلام"}},
    {"Latin, Hebrew and digits", "Hi שלום 123", {"Hi", "123", "שלום"}},
    // A line reads in the direction of its first strong letter outside isolates, left to right when
    // only an isolate has one.
    {"Hebrew isolate, then Latin", "\u2067שלום\u2069 abc", {"שלום", "abc"}},
    {"Latin isolate, then Hebrew", "\u2066abc\u2069 שלום", {"שלום", "abc"}},
    {"Letters only in an isolate", "\u2067שלום עולם\u2069 123", {"עולם", "שלום", "123"}},
};

// The words of the box's one line, left to right as it shows them.
QStringList shownLeftToRight(QTextEdit* field, const QStringList& words) {
    QTextDocument* doc = field->document();
    const QTextBlock block = doc->begin();
    doc->documentLayout()->blockBoundingRect(block);  // lays the line out
    const QTextLine line = block.layout()->lineAt(0);
    std::vector<std::pair<double, QString>> at;
    for (const QString& w : words) {
        // Between its own letters: at a word's ends the caret stands where a direction control or
        // the run beside it may put it.
        const int i = block.text().indexOf(w);
        at.push_back({(line.cursorToX(i + 1) + line.cursorToX(i + int(w.size()) - 1)) / 2, w});
    }
    std::sort(at.begin(), at.end());
    QStringList out;
    for (const auto& [x, w] : at) out << w;
    return out;
}

// The words of a text layer's outline, left to right; each word laid out alone in its font.
QStringList drawnLeftToRight(const TextLayer& text, double size, const QStringList& words) {
    return testutil::wordsAsDrawn(
        text.path.toPainterPath(), words,
        [&](const QString& w) {
            return Graphic::parseFontPath(text.fontBytes, w, size, 0, 0, 1, TextLayoutAlign::Left).toPainterPath();
        },
        kSamePlace);
}

void collectTexts(const LayerList& layers, std::vector<std::shared_ptr<TextLayer>>& out) {
    for (const LayerPtr& l : layers) {
        if (auto t = std::dynamic_pointer_cast<TextLayer>(l)) out.push_back(t);
        collectTexts(l->children, out);
    }
}

class DesignShellScriptsTest : public DesignShellTextTest {
protected:
    // The file dropped on the board; the texts it added.
    std::vector<std::shared_ptr<TextLayer>> importTexts(const QString& body) {
        const QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\">%1</svg>").arg(body);
        const LayerList before = provider().getLayers();
        EventDispatcher::dispatch(DownloadSVGRenderCanvasEvent(svg));
        testutil::waitUntil([&] { return provider().getLayers().size() > before.size(); });
        settle();
        std::vector<std::shared_ptr<TextLayer>> old, all, added;
        collectTexts(before, old);
        collectTexts(provider().getLayers(), all);
        for (const auto& t : all)
            if (std::find(old.begin(), old.end(), t) == old.end()) added.push_back(t);
        return added;
    }

    // The text, selected, measured by the bar's W and H and sent through MAKE: the output board's
    // folder holds an outline of the same size.
    void expectDrawnMeasuredAndMade(const std::shared_ptr<TextLayer>& text, double minWidth) {
        ASSERT_FALSE(text->path.isEmpty());
        const QRectF box = text->path.tightBounds();
        EXPECT_GT(box.width(), minWidth);
        EXPECT_GT(box.height(), 10);
        select({text});
        settle();
        EXPECT_NE(bar().widthController.text(), QStringLiteral("0.00"));
        EXPECT_NE(bar().heightController.text(), QStringLiteral("0.00"));
        ASSERT_TRUE(testutil::finish(controller().onLayerMakePressed()));
        testutil::drainEvents();
        OutputBoard* out = app->getTypeBoard<OutputBoard>();
        ASSERT_TRUE(out && out->outputFolder) << "MAKE found something to cut";
        std::optional<QRectF> made = LayerData::computeBoundingBox(out->outputFolder->children);
        ASSERT_TRUE(made);
        EXPECT_GT(made->width(), 0);
        EXPECT_GT(made->height(), 0);
        // Back to the design page for the next case.
        ASSERT_NE(page->outputOverlay(), nullptr);
        QTest::mouseClick(page->outputOverlay()->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(testutil::waitUntil([&] { return page->outputOverlay() == nullptr; }));
        settle();
    }
};

TEST_F(DesignShellScriptsTest, ATypedTextDrawsWhatTheEditorShowedAndMakeFindsIt) {
    for (const ScriptCase& c : kScripts) {
        SCOPED_TRACE(c.name);
        notices.clear();
        const QString typed = QString::fromUtf8(c.text);
        const std::shared_ptr<TextLayer> text = typeNewText(typed);
        EXPECT_EQ(text->text, typed);
        EXPECT_EQ(text->lettersWithoutFont, 0);
        EXPECT_EQ(notices, QStringList()) << "nothing to tell";
        expectDrawnMeasuredAndMade(text, 20 * typed.size());
    }
}

TEST_F(DesignShellScriptsTest, AnImportedTextKeepsEveryScriptAndARefusedLayoutIsStillLeftOut) {
    for (const ScriptCase& c : kScripts) {
        SCOPED_TRACE(c.name);
        notices.clear();
        const std::vector<std::shared_ptr<TextLayer>> texts = importTexts(
            QStringLiteral("<text x=\"10\" y=\"40\" font-size=\"20\">%1</text>").arg(QString::fromUtf8(c.text)));
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->text, QString::fromUtf8(c.text));
        EXPECT_EQ(notices, QStringList()) << "nothing was left out";
        expectDrawnMeasuredAndMade(texts[0], 6 * QString::fromUtf8(c.text).size());
    }

    // "Hi 你好" is wider than "Hi": both parts come in.
    const std::vector<std::shared_ptr<TextLayer>> both =
        importTexts(QStringLiteral("<text x=\"10\" y=\"40\" font-size=\"20\">Hi</text>"
                                   "<text x=\"10\" y=\"90\" font-size=\"20\">Hi 你好</text>"));
    ASSERT_EQ(both.size(), 2u);
    EXPECT_GT(both[1]->path.tightBounds().width(), both[0]->path.tightBounds().width() + 30);

    // A text that would come in as an invisible layer is still left out, and said.
    const ScriptCase leftOut[] = {
        {"a size beyond float", "<text font-size=\"1e308pt\">你好</text>"},
        {"kept blanks", "<text x=\"10\" y=\"40\" xml:space=\"preserve\">&#32; &#32;</text>"},
        {"no-break and ideographic spaces", "<text x=\"10\" y=\"40\">&#160;&#x3000;</text>"},
        {"a zero-width space", "<text x=\"10\" y=\"40\">\u200B</text>"},
    };
    for (const ScriptCase& c : leftOut) {
        SCOPED_TRACE(c.name);
        notices.clear();
        const std::vector<std::shared_ptr<TextLayer>> refused =
            importTexts(QString::fromUtf8(c.text) + QStringLiteral("<rect width=\"5\" height=\"5\"/>"));
        EXPECT_TRUE(refused.empty());
        EXPECT_EQ(notices, QStringList({StringExt::localString(QStringLiteral("PART_OF_THE_FILE_COULD_NOT_BE_READ"))}));
    }
}

// An imported text's fields show what it is drawn with: its size, the line spacing the layout
// draws (single, where the file gives none) and the font the application drew it in.
TEST_F(DesignShellScriptsTest, AnImportedTextsFieldsShowWhatItIsDrawnWith) {
    int row = 0;
    for (const ScriptCase& c : kScripts) {
        SCOPED_TRACE(c.name);
        // Each below the one before, so that a click finds it.
        const std::vector<std::shared_ptr<TextLayer>> texts = importTexts(
            QStringLiteral("<text x=\"10\" y=\"%2\" font-size=\"20\" font-family=\"Nowhere Sans\">%1</text>")
                .arg(QString::fromUtf8(c.text))
                .arg(40 + 60 * row++));
        ASSERT_EQ(texts.size(), 1u);
        select({texts[0]});
        settle();
        ASSERT_TRUE(testutil::waitUntil([&] { return subBar() != nullptr; }));
        const LayerSubToolBarController& fields = *subBar()->controller();
        EXPECT_EQ(fields.fontSizeController.text(), QStringLiteral("20.0"));
        EXPECT_EQ(fields.lineSpaceController.text(), QStringLiteral("1.0"));
        EXPECT_EQ(fields.wordSpaceController.text(), QStringLiteral("0.0"));
        const FontProvider& fonts = *app->fontProvider();
        ASSERT_TRUE(fonts.currentFont && fonts.currentFont->data.fontName);
        EXPECT_EQ(texts[0]->fontName, *fonts.currentFont->data.fontName);
        EXPECT_EQ(texts[0]->fontBytes, fonts.currentFontBytes);
    }
}

TEST_F(DesignShellScriptsTest, RightToLeftTextReadsAsTheEditorShowedItTypedOrImported) {
    for (const ReadingCase& c : kReadingCases) {
        SCOPED_TRACE(c.name);
        const QString typed = QString::fromUtf8(c.text);
        const std::shared_ptr<TextLayer> text = typeIntoNewText(typed);
        EXPECT_EQ(shownLeftToRight(editor()->field(), c.shown), c.shown);
        pressOutside();
        EXPECT_EQ(text->text, typed);
        EXPECT_EQ(text->lettersWithoutFont, 0);
        EXPECT_EQ(drawnLeftToRight(*text, TextLayer::kLayoutFontSize, c.shown), c.shown);

        const std::vector<std::shared_ptr<TextLayer>> imported =
            importTexts(QStringLiteral("<text x=\"10\" y=\"40\" font-size=\"20\">%1</text>").arg(typed));
        ASSERT_EQ(imported.size(), 1u);
        EXPECT_EQ(drawnLeftToRight(*imported[0], 20, c.shown), c.shown);
    }
}

// A text as a file brings it, with its lines parted by a paragraph or line separator, or with a
// no-break space: the box shows as many lines as the outline draws, and opened and closed with
// nothing typed it changes nothing, neither the text nor its drawing, and makes no step to undo.
struct LookCase {
    const char* name;
    const char* text;  // as the file writes it
    const char* read;  // as the text layer holds it
    int lines;
};
void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

class EditorLookTest : public DesignShellScriptsTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(EditorLookTest, OpenedAndClosedWithNothingTypedChangesNothing) {
    const LookCase& c = GetParam();
    const std::vector<std::shared_ptr<TextLayer>> texts =
        importTexts(QStringLiteral("<text x=\"40\" y=\"80\" font-size=\"40\">%1</text>").arg(QString::fromUtf8(c.text)));
    ASSERT_EQ(texts.size(), 1u);
    const std::shared_ptr<TextLayer> text = texts[0];
    const QString read = QString::fromUtf8(c.read);
    ASSERT_EQ(text->text, read);
    // Picked in its folder (the text bar comes over the canvas, which moves what it draws), then
    // double-clicked.
    select({text});
    settle();
    const Path drawing = text->path;
    const std::size_t records = provider().undoStack.size();
    app->getLayerHandler().onDoubleTapDown();
    ASSERT_TRUE(testutil::waitUntil([&] { return editor()->isBoxShown(); }));
    EXPECT_EQ(editor()->field()->document()->blockCount(), c.lines);
    EXPECT_TRUE(text->isVisible()) << "the box stands in the text's place; the text is not hidden";
    pressOutside();
    EXPECT_EQ(text->text.toStdU32String(), read.toStdU32String());
    EXPECT_TRUE(text->path == drawing);
    EXPECT_EQ(provider().undoStack.size(), records);
    EXPECT_TRUE(text->isVisible());
    EXPECT_FALSE(text->underEditor) << "drawn again";
    // The outline draws as many lines as the box showed: as many as with a line feed for each.
    const auto laidOut = [&](const QString& t) {
        return Graphic::parseFontPath(text->fontBytes, t, TextLayer::kLayoutFontSize, 0, 0, 1, TextLayoutAlign::Left);
    };
    QString fed = read;
    fed.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    EXPECT_TRUE(laidOut(read) == laidOut(fed));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EditorLookTest,
    ::testing::Values(LookCase{"HebrewThenBrackets", "\u05D0&#x2029;(a)", "\u05D0\u2029(a)", 2},
                      LookCase{"LatinThenHebrewAndBrackets", "abc&#x2029;\u05E9\u05DC\u05D5\u05DD (x)",
                               "abc\u2029\u05E9\u05DC\u05D5\u05DD (x)", 2},
                      LookCase{"HebrewThenDigits", "\u05D0&#x2029;1 2", "\u05D0\u20291 2", 2},
                      LookCase{"LineSeparator", "abc&#x2028;\u05D0\u05D1", "abc\u2028\u05D0\u05D1", 2},
                      LookCase{"NoBreakSpace", "a&#xA0;b", "a\u00A0b", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A text typed of letters no font has would draw nothing, a layer of no size that only the layer
// list reaches: it keeps the text it had, and the user is told why.
TEST_F(DesignShellScriptsTest, ATextTypedOfLettersNoFontHasKeepsWhatItHad) {
    for (const QString& typed : {kNoFontLetter, kNoFontLetter + kNoFontLetter + QStringLiteral(" ") + kNoFontLetter}) {
        notices.clear();
        const std::shared_ptr<TextLayer> text = typeNewText(typed);
        EXPECT_EQ(text->text, QStringLiteral("Text"));
        EXPECT_FALSE(text->path.isEmpty());
        EXPECT_TRUE(text->isVisible());
        ASSERT_FALSE(notices.isEmpty());
        EXPECT_EQ(notices.back(), StringExt::localString(QStringLiteral("NO_LETTER_OF_THE_TEXT_IS_IN_A_FONT")));
        // Still a text the user reaches on the canvas and edits.
        retype(text, QStringLiteral("Hi"));
        EXPECT_EQ(text->text, QStringLiteral("Hi"));
    }
}

// A text typed of marks that show nothing in any font (joiners, zero-width spaces, direction
// marks) draws nothing, as a blank text does, and goes as a blank text goes: the layer is deleted,
// and undo brings it back as it was. A mark that does show is drawn and kept.
struct InvisibleCase {
    const char* name;
    QString typed;
    bool drawn;
};
void PrintTo(const InvisibleCase& c, std::ostream* os) { *os << c.name; }

class TypedInvisible : public DesignShellScriptsTest, public ::testing::WithParamInterface<InvisibleCase> {};

TEST_P(TypedInvisible, GoesAsABlankTextGoes) {
    const InvisibleCase& c = GetParam();
    const auto onBoard = [&](const LayerPtr& l) {
        const LayerList& all = provider().getLayers();
        return std::find(all.begin(), all.end(), l) != all.end() && !l->isDeleted();
    };
    const std::shared_ptr<TextLayer> text = typeIntoNewText(QStringLiteral("Word"));
    pressOutside();
    // Where the outline stands in the design: the view moves when the text bar comes or goes.
    const Path outline = text->path;
    const QPointF corner = board->boardLayerBounds()->topLeft();
    const std::size_t records = provider().undoStack.size();
    notices.clear();
    retype(text, c.typed);
    EXPECT_EQ(notices, QStringList()) << "nothing to tell: the box showed nothing either";
    if (c.drawn) {
        EXPECT_EQ(text->text, c.typed);
        EXPECT_FALSE(text->path.isEmpty());
        EXPECT_TRUE(onBoard(text));
        return;
    }
    EXPECT_FALSE(onBoard(text)) << "deleted";
    ASSERT_EQ(provider().undoStack.size(), records + 1);
    undo();
    ASSERT_TRUE(onBoard(text));
    EXPECT_EQ(text->text, QStringLiteral("Word"));
    const QPointF moved = board->boardLayerBounds()->topLeft() - corner;
    const std::vector<PathPoint>& back = text->path.points();
    const std::vector<PathPoint>& was = outline.points();
    EXPECT_EQ(text->path.verbs(), outline.verbs());
    ASSERT_EQ(back.size(), was.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        // The float the points are kept in, at these coordinates.
        EXPECT_NEAR(back[i].x, was[i].x + moved.x(), 1e-3) << "point " << i;
        EXPECT_NEAR(back[i].y, was[i].y + moved.y(), 1e-3) << "point " << i;
    }
    EXPECT_TRUE(text->isVisible());
    // Still a text the user reaches on the canvas and edits.
    retype(text, QStringLiteral("Hi"));
    EXPECT_EQ(text->text, QStringLiteral("Hi"));
}

INSTANTIATE_TEST_SUITE_P(
    Marks, TypedInvisible,
    ::testing::Values(InvisibleCase{"ZeroWidthSpaceAndWordJoiner", QStringLiteral("\u200B\u2060"), false},
                      InvisibleCase{"ZeroWidthJoiner", QStringLiteral("\u200D"), false},
                      InvisibleCase{"SoftHyphenAndDirectionMarks", QStringLiteral("\u00AD\u200E\u200F"), false},
                      InvisibleCase{"BlanksAroundAZeroWidthSpace", QStringLiteral("  \u200B  "), false},
                      InvisibleCase{"HangulFillers", QStringLiteral("\u3164\u115F"), false},
                      InvisibleCase{"ArabicLetterMark", QStringLiteral("\u061C"), false},
                      InvisibleCase{"AThousandZeroWidthSpaces", QString(1000, QChar(0x200B)), false},
                      InvisibleCase{"ALoneCombiningAcute", QStringLiteral("\u0301"), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesignShellScriptsTest, LettersNoFontHasAreToldOnceOnEachRoad) {
    const QString key = StringExt::localString(QStringLiteral("SOME_LETTERS_ARE_IN_NO_FONT"));
    const QString typed = QStringLiteral("Hi ") + kNoFontLetter;
    const std::shared_ptr<TextLayer> text = typeNewText(typed);
    EXPECT_EQ(text->text, typed) << "the letters are kept";
    EXPECT_EQ(text->lettersWithoutFont, 1);
    EXPECT_FALSE(text->path.isEmpty()) << "the rest is drawn";
    EXPECT_EQ(notices, QStringList({key}));

    notices.clear();
    const std::vector<std::shared_ptr<TextLayer>> texts =
        importTexts(QStringLiteral("<text x=\"10\" y=\"40\">A %1</text><text x=\"10\" y=\"80\">B %1</text>")
                        .arg(kNoFontLetter));
    ASSERT_EQ(texts.size(), 2u) << "nothing of the file is lost";
    EXPECT_EQ(texts[1]->lettersWithoutFont, 1);
    EXPECT_EQ(notices, QStringList({key})) << "once for the file";

    // A text none of whose letters is in a font would draw nothing, a layer only the layer list
    // reaches: it is left out, and both are said.
    notices.clear();
    const std::vector<std::shared_ptr<TextLayer>> none = importTexts(
        QStringLiteral("<text x=\"10\" y=\"40\">%1</text><rect width=\"5\" height=\"5\"/>").arg(kNoFontLetter));
    EXPECT_TRUE(none.empty());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(StringExt::localString(QStringLiteral("PART_OF_THE_FILE_COULD_NOT_BE_READ"))));
    EXPECT_TRUE(notices[0].contains(key));

    // A file with a part that cannot be read and a letter no font has says both, in one toast: a
    // toast replaces the one before it.
    notices.clear();
    const std::vector<std::shared_ptr<TextLayer>> partly = importTexts(
        QStringLiteral("<text font-size=\"1e308pt\">A</text><text x=\"10\" y=\"40\">A %1</text>").arg(kNoFontLetter));
    ASSERT_EQ(partly.size(), 1u);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(StringExt::localString(QStringLiteral("PART_OF_THE_FILE_COULD_NOT_BE_READ"))));
    EXPECT_TRUE(notices[0].contains(key));
}

struct NoticeCase {
    const char* name;
    QString typed;
    bool toldWhenTyped;
};
void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }

class LettersNoFontHas : public DesignShellScriptsTest, public ::testing::WithParamInterface<NoticeCase> {
protected:
    LayerSubToolBarWidget* subBar() const { return page->board()->subToolBar(); }
    // A click on an arrow of a field of the sub bar, as the user steps it.
    void step(ToolInputButton* (LayerSubToolBarWidget::*input)() const, const char* arrow) {
        ASSERT_TRUE(testutil::waitUntil([&] { return subBar() != nullptr; }));
        auto* button = (subBar()->*input)()->findChild<QAbstractButton*>(QString::fromLatin1(arrow));
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
};

// A text is told of letters that no font has when it gains some, and not again for those it
// already lacked: not at a step of the sub bar's fields, an alignment, a font change or a commit
// of the same text. Texts whose letters all have a font are told nothing until they gain one.
TEST_P(LettersNoFontHas, AreToldWhenATextGainsThemAndNotAgain) {
    const NoticeCase& c = GetParam();
    const QString told = StringExt::localString(QStringLiteral("SOME_LETTERS_ARE_IN_NO_FONT"));
    ASSERT_NE(told, QStringLiteral("SOME_LETTERS_ARE_IN_NO_FONT"));
    const std::shared_ptr<TextLayer> text = typeNewText(c.typed);
    EXPECT_EQ(notices, c.toldWhenTyped ? QStringList{told} : QStringList());
    // A press on nothing ends the editing; a click on the text selects it for the sub bar.
    QTest::mouseClick(surface(), Qt::LeftButton, {}, QPoint(surface()->width() - 20, surface()->height() - 20));
    settle();
    QTest::mouseClick(surface(), Qt::LeftButton, {}, text->boundingBox()->center().toPoint());
    settle();
    ASSERT_EQ(selector().selected, LayerList{text});

    QFile abel(QStringLiteral(":/assets/fonts/Abel-Regular.ttf"));
    ASSERT_TRUE(abel.open(QIODevice::ReadOnly));
    const SystemFontMap font{abel.readAll(), QStringLiteral("Abel"), QStringLiteral("Abel")};
    const struct {
        const char* name;
        std::function<void()> edit;
        std::function<bool()> took;
    } edits[] = {
        {"letter spacing up", [&] { step(&LayerSubToolBarWidget::wordSpaceInput, "arrowUp"); },
         [&] { return text->wordSpace == 1; }},
        {"line spacing up", [&] { step(&LayerSubToolBarWidget::lineSpaceInput, "arrowUp"); },
         [&] { return text->lineSpace == 2; }},
        {"font size down", [&] { step(&LayerSubToolBarWidget::fontSizeInput, "arrowDown"); },
         [&] { return std::abs(text->fontSize(Application::currentBoard()->getScale()) - 63) < 1e-9; }},
        {"centred", [&] { subBar()->controller()->onAlignPressed(TextLayerToolBarAction::alignCenter); },
         [&] { return text->align == LayerTextAlign::Center; }},
        {"another font", [&] { EventDispatcher::dispatch(SystemFontRefreshCanvasTextEvent(font)); },
         [&] { return text->fontName == QStringLiteral("Abel"); }},
        {"the same text committed", [&] { retype(text, c.typed); }, [&] { return text->text == c.typed; }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        notices.clear();
        e.edit();
        EXPECT_TRUE(e.took());
        EXPECT_EQ(notices, QStringList());
    }

    const QString gained = c.typed + kNoFontLetter;
    notices.clear();
    retype(text, gained);
    EXPECT_EQ(text->text, gained);
    EXPECT_EQ(notices, QStringList{told}) << "a letter no font has, gained";
}

INSTANTIATE_TEST_SUITE_P(Texts, LettersNoFontHas,
                         ::testing::Values(NoticeCase{"Russian", QStringLiteral("Привет"), false},
                                           NoticeCase{"Chinese", QStringLiteral("你好"), false},
                                           NoticeCase{"Korean", QStringLiteral("안녕하세요"), false},
                                           NoticeCase{"Arabic", QStringLiteral("مرحبا"), false},
                                           NoticeCase{"LatinAndALetterInNoFont", "Hi " + kNoFontLetter, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A text of some lines in a font the project installs that has all their letters, shown at a zoom
// (0: as the page opens).
struct LinesCase {
    const char* name;
    std::vector<const char*> lines;
    const char* font;  // file
    double zoom;
};
void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

const std::vector<const char*> kFourScripts = {"abc def gh", "Привет мир", "שלום עולם", "مرحبا بكم"};
const std::vector<const char*> kEastAsian = {"abc def gh", "你好世界", "안녕하세요", "Hy"};

const LinesCase kLines[] = {
    {"HebrewUnderLatin", {"abc def ghi jkl", "שלום"}, kDejaVuSans, 0},
    {"ArabicUnderLatin", {"abc def ghi jkl", "مرحبا"}, kDejaVuSans, 0},
    {"RussianUnderLatin", {"abc def ghi jkl", "Привет"}, kDejaVuSans, 0},
    {"KoreanUnderLatin", {"abc def ghi jkl", "안녕하세요"}, kMicroHei, 0},
    {"ChineseUnderLatin", {"abc def ghi jkl", "你好世界"}, kMicroHei, 0},
    {"LatinUnderHebrew", {"שלום עולם שלום", "abc"}, kDejaVuSans, 0},
    {"LatinRussianHebrewArabicAt67", kFourScripts, kDejaVuSans, 0.67},
    {"LatinRussianHebrewArabicAt100", kFourScripts, kDejaVuSans, 1},
    {"LatinRussianHebrewArabicAt150", kFourScripts, kDejaVuSans, 1.5},
    {"LatinChineseKoreanAt67", kEastAsian, kMicroHei, 0.67},
    {"LatinChineseKoreanAt100", kEastAsian, kMicroHei, 1},
    {"LatinChineseKoreanAt150", kEastAsian, kMicroHei, 1.5},
};

struct AlignCase {
    const char* name;
    TextLayerToolBarAction action;
    LayerTextAlign align;
};
void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }

const AlignCase kAligns[] = {
    {"Left", TextLayerToolBarAction::alignLeft, LayerTextAlign::Left},
    {"Centre", TextLayerToolBarAction::alignCenter, LayerTextAlign::Center},
    {"Right", TextLayerToolBarAction::alignRight, LayerTextAlign::Right},
};

// Where a line stands on the canvas: its baseline, and the left edge of its ink between the
// baseline and half a line above it (clear of the lines above and below).
struct LinePlace {
    double baseline = 0;
    int inkLeft = -1;
};

// The canvas as the user sees it, the box over it when open.
QImage onCanvas(QWidget* page, QWidget* canvas) {
    return page->grab(QRect(canvas->mapTo(page, QPoint()), canvas->size())).toImage();
}

// The box of the pixels of dark ink in `area` of the picture (the caret and the frames are cyan).
QRect inkWithin(const QImage& picture, const QRect& area) {
    QRect ink;
    const QRect a = area & picture.rect();
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            if (qAlpha(picture.pixel(x, y)) > 100 && qGray(picture.pixel(x, y)) < 140) ink |= QRect(x, y, 1, 1);
    return ink;
}

int inkLeftOnBaseline(const QImage& picture, double baseline, double step) {
    const QRect band(0, int(std::lround(baseline - step / 2)), picture.width(), int(std::lround(step / 2)));
    const QRect ink = inkWithin(picture, band);
    return ink.isNull() ? -1 : ink.left();
}

class EditorLinesTest : public DesignShellScriptsTest,
                        public ::testing::WithParamInterface<std::tuple<LinesCase, AlignCase>> {
protected:
    // The font panel's road: the font registered, then applied to the selected text.
    void applyFont(const char* file) {
        QFile f(QString::fromLatin1(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file;
        const QByteArray bytes = f.readAll();
        const QString name = QFileInfo(f).completeBaseName();
        ASSERT_FALSE(FontFamilyRegistry::registerFamily(name, bytes).isEmpty());
        EventDispatcher::dispatch(SystemFontRefreshCanvasTextEvent(SystemFontMap{bytes, name, name}));
        settle();
    }

    // Where the open box shows each line, top first: its baseline as the box lays it out, the left
    // edge of its ink as it shows on the canvas.
    std::vector<LinePlace> shownOnCanvas(double step) {
        QTextEdit* field = editor()->field();
        QTextDocument* document = field->document();
        // The caret amid the first line's letters, away from every line's ends.
        QTextCursor amid(document);
        amid.setPosition(document->begin().length() / 2);
        field->setTextCursor(amid);
        const QImage shown = onCanvas(page.get(), surface());
        const QPointF content = QPointF(surface()->mapFromGlobal(field->viewport()->mapToGlobal(QPoint()))) -
                                QPointF(field->horizontalScrollBar()->value(), field->verticalScrollBar()->value());
        std::vector<LinePlace> out;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            document->documentLayout()->blockBoundingRect(block);  // lays the line out
            const QTextLayout* laidOut = block.layout();
            const QTextLine line = laidOut->lineAt(0);
            const double baseline = content.y() + laidOut->position().y() + line.y() + line.ascent();
            out.push_back({baseline, inkLeftOnBaseline(shown, baseline, step)});
        }
        return out;
    }

    // Where the outline draws each line, top first: the baseline of `lines` laid out alone each,
    // found whole in the outline, and the left edge of its ink on the canvas.
    std::vector<LinePlace> drawnOnCanvas(const TextLayer& text, const QStringList& lines, double step) {
        const double scale = text.viewFontSize() / TextLayer::kLayoutFontSize;
        const QPainterPath drawn = text.path.toPainterPath();
        const QImage shown = onCanvas(page.get(), surface());
        std::vector<LinePlace> out;
        for (const QString& line : lines) {
            const Path alone = Graphic::parseFontPath(text.fontBytes, line, TextLayer::kLayoutFontSize, 0, 0, 1,
                                                      TextLayoutAlign::Left);
            const std::optional<QPointF> at = testutil::offsetWithin(
                drawn, QTransform::fromScale(scale, scale).map(alone.toPainterPath()), kSamePlace);
            if (!at) return {};
            out.push_back({at->y(), inkLeftOnBaseline(shown, at->y(), step)});
        }
        return out;
    }

    void expectSamePlaces(const std::vector<LinePlace>& shown, const std::vector<LinePlace>& drawn, QPointF shift) {
        ASSERT_EQ(shown.size(), drawn.size());
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i + 1));
            // The box draws a line on a whole pixel; a letter's edge is found to the pixel it inks.
            EXPECT_NEAR(shown[i].baseline + shift.y(), drawn[i].baseline, 1) << "down";
            ASSERT_GE(drawn[i].inkLeft, 0);
            EXPECT_NEAR(shown[i].inkLeft + shift.x(), drawn[i].inkLeft, 1.5) << "across";
        }
    }
};

// In every alignment, script and zoom, each line of the open box stands where the outline draws
// it, down and across: Left puts a right-to-left line at the left too, Centre and Right place each
// line by the widest one, not by the box. The box holds all of the ink, which is the outline's.
// Typed, the lines stand as the outline written from them draws them.
TEST_P(EditorLinesTest, EachLineStandsInTheBoxWhereTheOutlineDrawsIt) {
    const auto& [c, a] = GetParam();
    const std::shared_ptr<TextLayer> other = typeNewText(QStringLiteral("Hi"));
    const std::shared_ptr<TextLayer> text = typeNewText(QStringLiteral("Word"));
    pressOnNothing();
    pick(text);
    ASSERT_NO_FATAL_FAILURE(applyFont(c.font));
    ASSERT_TRUE(testutil::waitUntil([&] { return subBar() != nullptr; }));
    subBar()->controller()->onAlignPressed(a.action);
    settle();
    ASSERT_EQ(text->align.value_or(LayerTextAlign::Left), a.align);

    QStringList lines;
    for (const char* line : c.lines) lines << QString::fromUtf8(line);
    typeInto(text, lines[0]);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QTest::keyClick(editor()->field(), Qt::Key_Return);
        testutil::typeText(editor()->field(), lines[i]);
    }
    settle();
    ASSERT_EQ(editor()->field()->toPlainText(), lines.join(QLatin1Char('\n')));
    // The box's letters are the layer's, at the size it draws them.
    const QFont shownFont = editor()->field()->font();
    ASSERT_EQ(QFontInfo(shownFont).family(), FontFamilyRegistry::realFamily(*text->fontName));
    EXPECT_NEAR(QFontInfo(shownFont).pixelSize(), text->viewFontSize(), 0.5);
    const auto step = [&] {
        const TextLayer::LineGrid grid = text->lineGrid();
        return grid.step * text->viewFontSize() / TextLayer::kLayoutFontSize;
    };
    const std::vector<LinePlace> typed = shownOnCanvas(step());
    pressOutside();
    ASSERT_EQ(text->text, lines.join(QLatin1Char('\n')));
    // Typed, the box stood where the text stood before: the outline keeps the corner of its ink,
    // not its first baseline. Each line stands as the outline draws it from the first.
    const std::vector<LinePlace> written = drawnOnCanvas(*text, lines, step());
    ASSERT_EQ(written.size(), lines.size()) << "each line found whole in the outline";
    ASSERT_EQ(typed.size(), lines.size());
    {
        SCOPED_TRACE("typed");
        expectSamePlaces(typed, written, QPointF(written[0].inkLeft - typed[0].inkLeft, written[0].baseline - typed[0].baseline));
    }

    // The box opened again on the text it wrote, after it served another, at the zoom of the case.
    retype(other, QStringLiteral("Hi there"));
    if (c.zoom > 0) {
        // Zoomed, then moved near the canvas's top left, all of it in sight.
        zoomTo(c.zoom);
        const QPointF corner = text->boundingBox()->topLeft();
        bfx::applyView(*board, Matrix4::translation(120 - corner.x(), 120 - corner.y()));
        eventBus().fireNew<CanvasPanZoomDirtyEvent>();
        settle();
    }
    pick(text);
    const std::vector<LinePlace> drawn = drawnOnCanvas(*text, lines, step());
    ASSERT_EQ(drawn.size(), lines.size());
    // The other text stands above this one: the ink below it is this text's.
    const auto belowOther = [&](QRect area) {
        area.setTop(std::max(area.top(), int(std::ceil(other->boundingBox()->bottom())) + 1));
        return area;
    };
    QTest::mouseMove(surface(), QPoint(surface()->width() - 20, surface()->height() - 20));
    settle();
    const QRect inkBefore =
        inkWithin(onCanvas(page.get(), surface()), belowOther(text->boundingBox()->toAlignedRect().adjusted(-2, -2, 2, 2)));
    testutil::doubleClick(surface(), text->boundingBox()->center().toPoint());
    ASSERT_TRUE(testutil::waitUntil([&] { return editor()->isBoxShown() && editor()->field()->hasFocus(); }));
    settle();
    {
        SCOPED_TRACE("opened on the text");
        expectSamePlaces(shownOnCanvas(step()), drawn, QPointF());
        // The ink in the box is the outline's, and none of it reaches the box's edges (the caret,
        // drawn in the letters' colour with a mark of its direction, and the pointer left out).
        editor()->field()->setTextInteractionFlags(Qt::NoTextInteraction);
        QTest::mouseMove(surface(), QPoint(surface()->width() - 20, surface()->height() - 20));
        settle();
        const QRect box(surface()->mapFromGlobal(editor()->box()->mapToGlobal(QPoint())), editor()->box()->size());
        const QRect inkShown = inkWithin(onCanvas(page.get(), surface()), belowOther(box));
        EXPECT_TRUE(box.adjusted(2, 2, -2, -2).contains(inkShown))
            << "ink " << inkShown.top() << ".." << inkShown.bottom() << " in a box " << box.top() << ".." << box.bottom();
        EXPECT_NEAR(inkShown.top(), inkBefore.top(), 1.5);
        EXPECT_NEAR(inkShown.bottom(), inkBefore.bottom(), 1.5);
        EXPECT_NEAR(inkShown.left(), inkBefore.left(), 1.5);
    }
    pressOutside();
}

INSTANTIATE_TEST_SUITE_P(Texts, EditorLinesTest, ::testing::Combine(::testing::ValuesIn(kLines), ::testing::ValuesIn(kAligns)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
