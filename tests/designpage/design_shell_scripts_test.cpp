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
#include <QTransform>

#include "core/event/canvas_event.h"
#include "core/event/event_dispatcher.h"
#include "core/event/layer_tool_event.h"
#include "core/graphic/layer/folder_layer.h"
#include "core/graphic/layer/text_layer.h"
#include "core/graphic/operation/layer_text_operation.h"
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

// A text of two lines, the wider above, in a font the project installs that has all its letters.
struct TwoLinesCase {
    const char* name;
    const char* top;
    const char* bottom;
    const char* font;  // file
};
void PrintTo(const TwoLinesCase& c, std::ostream* os) { *os << c.name; }

const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

const TwoLinesCase kTwoLines[] = {
    {"HebrewUnderLatin", "abc def ghi jkl", "שלום", kDejaVuSans},
    {"ArabicUnderLatin", "abc def ghi jkl", "مرحبا", kDejaVuSans},
    {"RussianUnderLatin", "abc def ghi jkl", "Привет", kDejaVuSans},
    {"KoreanUnderLatin", "abc def ghi jkl", "안녕하세요", kMicroHei},
    {"ChineseUnderLatin", "abc def ghi jkl", "你好世界", kMicroHei},
    {"LatinUnderHebrew", "שלום עולם שלום", "abc", kDejaVuSans},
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

class EditorLinesTest : public DesignShellScriptsTest,
                        public ::testing::WithParamInterface<std::tuple<TwoLinesCase, AlignCase>> {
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

    // Where the open box shows each line, top first: the left edge of its ink from the left edge
    // of the field, where its text starts.
    std::vector<double> shownFromTheStart() {
        QTextEdit* field = editor()->field();
        QTextDocument* document = field->document();
        // The caret amid the first line's letters, away from every line's ends.
        QTextCursor amid(document);
        amid.setPosition(document->begin().length() / 2);
        field->setTextCursor(amid);
        const QImage shown = field->viewport()->grab().toImage();
        std::vector<double> out;
        for (QTextBlock line = document->begin(); line.isValid(); line = line.next()) {
            const QRectF band = document->documentLayout()->blockBoundingRect(line);
            const QRect rows(0, int(band.top()), shown.width(), int(band.height()));
            out.push_back(testutil::inkColumns(shown.copy(rows)).first);
        }
        return out;
    }

    // Where the outline draws each line, top first: the left edge of its ink from where the
    // layout starts its lines (x = 0 of the layout) on the canvas. `lines` laid out alone each
    // are found whole in the outline.
    std::vector<double> drawnFromTheStart(const TextLayer& text, const QStringList& lines) {
        const double scale = text.viewFontSize() / TextLayer::kLayoutFontSize;
        const auto laidOut = [&](const QString& t, LayerTextAlign align) {
            const Path p = Graphic::parseFontPath(text.fontBytes, t, TextLayer::kLayoutFontSize,
                                                  text.blankSpace.value_or(0), text.wordSpace.value_or(0),
                                                  text.lineSpace.value_or(1),
                                                  static_cast<TextLayoutAlign>(align));
            return QTransform::fromScale(scale, scale).map(p.toPainterPath());
        };
        const QPainterPath drawn = text.path.toPainterPath();
        const std::optional<QPointF> start =
            testutil::offsetWithin(drawn, laidOut(text.text, text.align.value_or(LayerTextAlign::Left)), kSamePlace);
        std::vector<double> out;
        if (!start) return out;
        for (const QString& line : lines) {
            const QPainterPath alone = laidOut(line, LayerTextAlign::Left);
            const std::optional<QPointF> at = testutil::offsetWithin(drawn, alone, kSamePlace);
            if (!at) return {};
            out.push_back(at->x() - start->x() + alone.boundingRect().left());
        }
        return out;
    }
};

// In every alignment each line of the open box stands where the outline draws it, whatever its
// direction and script: Left puts a right-to-left line at the left too, Centre and Right place
// each line by the widest one, not by the box.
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

    const QStringList lines{QString::fromUtf8(c.top), QString::fromUtf8(c.bottom)};
    typeInto(text, lines[0]);
    QTest::keyClick(editor()->field(), Qt::Key_Return);
    testutil::typeText(editor()->field(), lines[1]);
    settle();
    ASSERT_EQ(editor()->field()->toPlainText(), lines.join(QLatin1Char('\n')));
    // The box's letters are the layer's, at the size it draws them.
    const QFont shownFont = editor()->field()->font();
    ASSERT_EQ(QFontInfo(shownFont).family(), FontFamilyRegistry::realFamily(*text->fontName));
    ASSERT_EQ(double(shownFont.pixelSize()), text->viewFontSize()) << "a whole number of pixels at this zoom";
    const std::vector<double> typed = shownFromTheStart();
    pressOutside();
    ASSERT_EQ(text->text, lines.join(QLatin1Char('\n')));
    // The box opened again on the text it wrote, after it served another.
    retype(other, QStringLiteral("Hi there"));
    testutil::doubleClick(surface(), text->boundingBox()->center().toPoint());
    ASSERT_TRUE(testutil::waitUntil([&] { return editor()->isBoxShown(); }));
    const std::vector<double> opened = shownFromTheStart();
    pressOutside();

    const std::vector<double> drawn = drawnFromTheStart(*text, lines);
    ASSERT_EQ(drawn.size(), 2u) << "each line found whole in the outline";
    for (const auto& [road, shown] : {std::pair{"typed", typed}, std::pair{"opened on the text", opened}}) {
        ASSERT_EQ(shown.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(std::string(road) + ", line " + std::to_string(i + 1));
            // A letter's edge is found to the pixel it inks, and the box may put the letter half a
            // pixel off to draw it on the pixel grid: a pixel and a half either way.
            EXPECT_NEAR(shown[i], drawn[i], 1.5);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, EditorLinesTest, ::testing::Combine(::testing::ValuesIn(kTwoLines), ::testing::ValuesIn(kAligns)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
