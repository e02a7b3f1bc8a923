// Text laid out into outlines in the bundled font.
#include <gtest/gtest.h>

#include <QPainterPath>
#include <QRawFont>
#include <chrono>
#include <cmath>
#include <future>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "support/direction_control_rows.h"
#include "native_graphic.h"
#include "support/outline_words.h"

using namespace graphictest;

namespace {

// The same glyph outline through Qt's own font engine, as an independent reference.
QRectF qtGlyphBounds(const QByteArray& font, const QString& text, double size) {
  QRawFont raw(font, size, QFont::PreferNoHinting);
  const QList<quint32> glyphs = raw.glyphIndexesForString(text);
  QPainterPath path;
  double x = 0;
  const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
  for (qsizetype i = 0; i < glyphs.size(); ++i) {
    path.addPath(raw.pathForGlyph(glyphs[i]).translated(x, 0));
    x += advances[i].x();
  }
  return path.boundingRect();
}

double lastLineShift(const Layout& a, const Layout& b, size_t firstSegOfLastLine) {
  // The x offset between two layouts' segments from a given index on.
  return b.segs.at(firstSegOfLastLine).pts.at(0) - a.segs.at(firstSegOfLastLine).pts.at(0);
}

}  // namespace

TEST(GraphicTextLayout, GlyphOutlinesMatchAnIndependentRenderingYDownFromTheBaseline) {
  const QByteArray font = defaultFont();
  Layout h = layout(font, "H", 64);
  ASSERT_EQ(h.result, 0);
  ASSERT_FALSE(h.empty());
  EXPECT_EQ(h.segs.front().verb, 'M');
  EXPECT_EQ(h.segs.back().verb, 'Z');
  const QRectF want = qtGlyphBounds(font, QStringLiteral("H"), 64);
  EXPECT_NEAR(h.bounds.left(), want.left(), 0.5);
  EXPECT_NEAR(h.bounds.top(), want.top(), 0.5);
  EXPECT_NEAR(h.bounds.right(), want.right(), 0.5);
  EXPECT_NEAR(h.bounds.bottom(), want.bottom(), 0.5);
  // A capital stands on the baseline y = 0 and rises above it.
  EXPECT_LT(h.bounds.top(), -30);
  EXPECT_NEAR(h.bounds.bottom(), 0, 2);
  EXPECT_GE(h.bounds.left(), -5);

  Layout word = layout(font, "Penwick", 64);
  const QRectF wantWord = qtGlyphBounds(font, QStringLiteral("Penwick"), 64);
  EXPECT_NEAR(word.bounds.width(), wantWord.width(), 3);  // kerning may differ slightly
  EXPECT_NEAR(word.bounds.height(), wantWord.height(), 0.5);
}

TEST(GraphicTextLayout, SizeScalesTheOutline) {
  const QByteArray font = defaultFont();
  Layout small = layout(font, "Text", 64), big = layout(font, "Text", 128);
  ASSERT_EQ(small.segs.size(), big.segs.size());
  EXPECT_NEAR(big.bounds.left(), 2 * small.bounds.left(), 1e-6);
  EXPECT_NEAR(big.bounds.top(), 2 * small.bounds.top(), 1e-6);
  EXPECT_NEAR(big.bounds.width(), 2 * small.bounds.width(), 1e-6);
  EXPECT_NEAR(big.bounds.height(), 2 * small.bounds.height(), 1e-6);
}

TEST(GraphicTextLayout, LinesLetterSpaceWordSpaceAndLineSpace) {
  const QByteArray font = defaultFont();
  const Layout one = layout(font, "A", 64);
  const Layout two = layout(font, "A\nA", 64);
  const double lineHeight = two.bounds.bottom() - one.bounds.bottom();
  EXPECT_GT(lineHeight, 64);
  EXPECT_LT(lineHeight, 64 * 2);
  EXPECT_DOUBLE_EQ(two.bounds.top(), one.bounds.top());  // the first baseline stays at 0
  // line space multiplies the line height; 0 counts as 1
  EXPECT_NEAR(layout(font, "A\nA", 64, 0, 2).bounds.bottom() - one.bounds.bottom(), 2 * lineHeight, 1e-6);
  EXPECT_NEAR(layout(font, "A\nA", 64, 0, 1).bounds.bottom(), two.bounds.bottom(), 1e-9);
  EXPECT_NEAR(layout(font, "A\r\nA", 64).bounds.bottom(), two.bounds.bottom(), 1e-9);

  // letter spacing goes between every two letters, blanks counted as letters, none after the last
  const Layout plain = layout(font, "a b c", 64), spaced = layout(font, "a b c", 64, 10);
  EXPECT_NEAR(spaced.bounds.width() - plain.bounds.width(), 40, 1e-6);
  EXPECT_NEAR(layout(font, "abc", 64, 10).bounds.width() - layout(font, "abc", 64).bounds.width(), 20, 1e-6);
  EXPECT_NEAR(layout(font, "abc", 64, -5).bounds.width() - layout(font, "abc", 64).bounds.width(), -10, 1e-6);
  EXPECT_NEAR(layout(font, "a", 64, 10).bounds.width(), layout(font, "a", 64).bounds.width(), 1e-9);

  // word spacing goes after each blank and nowhere else; the two spacings add up
  const auto wordSpaced = [&](const char* text, double letter, double word) {
    return layout(font, text, 64, letter, 0, 0, word).bounds.width() - layout(font, text, 64).bounds.width();
  };
  EXPECT_NEAR(wordSpaced("a b c", 0, 10), 20, 1e-6);
  EXPECT_NEAR(wordSpaced("abc", 0, 10), 0, 1e-9);
  EXPECT_NEAR(wordSpaced("a  b", 0, -3), -6, 1e-6);
  EXPECT_NEAR(wordSpaced("a b c", 10, 5), 40 + 10, 1e-6);
}

TEST(GraphicTextLayout, AlignmentIsRelativeToTheWidestLine) {
  const QByteArray font = defaultFont();
  const char* text = "WWWW\ni";
  const Layout left = layout(font, text, 64, 0, 0, 0);
  const Layout centre = layout(font, text, 64, 0, 0, 1);
  const Layout right = layout(font, text, 64, 0, 0, 2);
  ASSERT_EQ(left.segs.size(), centre.segs.size());
  const size_t firstLine = layout(font, "WWWW", 64).segs.size();
  // The widest line does not move.
  EXPECT_DOUBLE_EQ(centre.segs[0].pts[0], left.segs[0].pts[0]);
  EXPECT_DOUBLE_EQ(right.segs[0].pts[0], left.segs[0].pts[0]);
  const double c = lastLineShift(left, centre, firstLine), r = lastLineShift(left, right, firstLine);
  EXPECT_GT(c, 50);
  EXPECT_NEAR(r, 2 * c, 1e-6);
}

TEST(GraphicTextLayout, MissingGlyphsEmptyTextAndBadFontsNeverCrash) {
  const QByteArray font = defaultFont();
  EXPECT_EQ(layout(font, "\xff\xfe broken utf-8 \xc3", 64).result, 0);
  const Layout empty = layout(font, "", 64);
  EXPECT_EQ(empty.result, 0);
  EXPECT_TRUE(empty.empty());
  EXPECT_TRUE(layout(font, "\n\n", 64).empty());
  EXPECT_TRUE(layout(font, "   ", 64).empty());

  const Layout garbage = layout(QByteArray(1000, 'x'), "Text", 64);
  EXPECT_EQ(garbage.result, -1);
  EXPECT_TRUE(garbage.empty());
  EXPECT_EQ(layout(font.left(500), "Text", 64).result, -1);  // truncated font file
  for (double size : {0.0, -3.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    const Layout bad = layout(font, "Text", size);
    EXPECT_EQ(bad.result, -1);
    EXPECT_TRUE(bad.empty());
  }
  EXPECT_EQ(NativeGraphic::get().textLayout(nullptr, 0, "Text", 64, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                            nullptr, nullptr),
            -1);
  // No callbacks at all is fine too.
  EXPECT_EQ(NativeGraphic::get().textLayout(reinterpret_cast<const unsigned char*>(font.constData()),
                                            int(font.size()), nullptr, 64, 0, 0, 0, 0, 0, nullptr, nullptr,
                                            nullptr, nullptr, nullptr),
            0);
}

// The bundled font has Latin letters only: the others come from the fonts installed on the machine,
// as a text editor shows them, and the letters the font has stay as they were.
TEST(GraphicTextLayout, LettersTheFontLacksComeFromAFontOnTheMachine) {
  const QByteArray font = defaultFont();
  struct Case {
    const char* name;
    const char* text;
    int letters;
  };
  const Case cases[] = {
      {"Russian", "Привет", 6},
      {"Chinese", "你好", 2},
      {"Korean", "안녕하세요", 5},
      {"Japanese", "こんにちは", 5},
      {"Chinese with its full stop", "你好。", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Layout l = layout(font, c.text, 64);
    EXPECT_EQ(l.result, 0) << "every letter has a font";
    ASSERT_FALSE(l.empty());
    EXPECT_GT(l.bounds.width(), 0.4 * 64 * (c.letters - 1));
    EXPECT_GT(l.bounds.height(), 0.3 * 64);
    // Letter spacing goes between letters of another font as between the font's own.
    EXPECT_NEAR(layout(font, c.text, 64, 10).bounds.width() - l.bounds.width(), 10 * (c.letters - 1), 1e-6);
  }

  // A mixed line keeps its Latin part as the font draws it and adds the rest after it.
  const Layout latin = layout(font, "Hi ", 64), mixed = layout(font, "Hi 你好", 64);
  EXPECT_EQ(mixed.result, 0);
  ASSERT_GT(mixed.segs.size(), latin.segs.size());
  for (size_t i = 0; i < latin.segs.size(); ++i) {
    EXPECT_EQ(mixed.segs[i].verb, latin.segs[i].verb);
    EXPECT_EQ(mixed.segs[i].pts, latin.segs[i].pts);
  }
  EXPECT_GT(mixed.bounds.right(), latin.bounds.right() + 64);
  EXPECT_NEAR(layout(font, "A你", 64, 10).bounds.width() - layout(font, "A你", 64).bounds.width(), 10, 1e-6);
  // Lines of other scripts still align on the widest one.
  const auto lastMoveX = [](const Layout& l) {
    const auto move = std::find_if(l.segs.rbegin(), l.segs.rend(), [](const Seg& s) { return s.verb == 'M'; });
    return move == l.segs.rend() ? 0.0 : move->pts.at(0);
  };
  EXPECT_GT(lastMoveX(layout(font, "WWWW\n你", 64, 0, 0, 1)), lastMoveX(layout(font, "WWWW\n你", 64)) + 40);
}

// A letter no installed font has (an unassigned code point) draws nothing and is counted; the rest
// of the text is laid out all the same.
TEST(GraphicTextLayout, LettersNoFontHasAreCountedAndTheRestIsDrawn) {
  const QByteArray font = defaultFont();
  const Layout alone = layout(font, "\xCD\xB8", 64);  // U+0378
  EXPECT_EQ(alone.result, 1);
  EXPECT_TRUE(alone.empty());
  const Layout two = layout(font, "Hi \xCD\xB8\xCD\xB8 \xE4\xBD\xA0", 64);
  EXPECT_EQ(two.result, 2);
  EXPECT_FALSE(two.empty());
  EXPECT_EQ(layout(font, "\xE2\x80\x83 \t", 64).result, 0) << "blanks and controls are not letters";
}

TEST(GraphicTextLayout, ExtremeSizesAndSpacingsGiveAnErrorOrFinitePoints) {
  const QByteArray font = defaultFont();
  constexpr double kMax = std::numeric_limits<double>::max();
  struct Case {
    const char* name;
    const char* text;
    double size, letterSpace, lineSpace;
    bool laidOut;  // false: refused
    double wordSpace = 0;
  };
  // Callers keep outlines in single precision: a point beyond its range counts as infinite.
  const Case cases[] = {
      {"1e308pt as pixels", "A", 1e308 * 4 / 3, 0, 0, false},
      {"largest size", "Text", kMax, 0, 0, false},
      {"size 1e300, finite only in double precision", "Text", 1e300, 0, 0, false},
      {"size 1e30", "Text", 1e30, 0, 0, true},
      {"tiny size", "Text", 1e-300, 0, 0, true},
      {"spacing 1e38 in two gaps", "a b", 64, 1e38, 0, true},
      {"spacing 1e38 in eight gaps", "a b c d e", 64, 1e38, 0, false},
      {"letter spacing 1.7e308 four times", "a b c", 64, 1.7e308, 0, false},
      {"letter spacing -1.7e308 four times", "a b c", 64, -1.7e308, 0, false},
      {"letter spacing largest, centred", "a b\nc", 64, kMax, 0, false},
      {"word spacing 1e38 once", "a b", 64, 0, 0, true, 1e38},
      {"word spacing 1e38 four times", "a b c d e", 64, 0, 0, false, 1e38},
      {"word spacing 1.7e308 twice", "a b c", 64, 0, 0, false, 1.7e308},
      {"word spacing largest, centred", "a b\nc", 64, 0, 0, false, kMax},
      {"line spacing 1e308", "a\nb", 64, 0, 1e308, false},
      {"line spacing 1e35 over four lines", "a\nb\nc\nd", 64, 0, 1e35, true},
      {"size and spacings together", "a b\nc", 1e20, 1e30, 1e10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Layout l = layout(font, c.text, c.size, c.letterSpace, c.lineSpace, 1, c.wordSpace);
    if (!c.laidOut) {
      EXPECT_EQ(l.result, -1);
      EXPECT_TRUE(l.empty());
      continue;
    }
    EXPECT_EQ(l.result, 0);
    EXPECT_FALSE(l.empty());
    for (const Seg& s : l.segs)
      for (double v : s.pts) ASSERT_LE(std::fabs(v), std::numeric_limits<float>::max()) << s.verb;
  }
}

namespace {

// Two places the same to within rounding: far below the detail of any letter at 64 px.
constexpr double kSamePlace = 1e-6;

struct FontCase {
  const char* name;
  QByteArray (*load)();
};
void PrintTo(const FontCase& f, std::ostream* os) { *os << f.name; }

QByteArray openSans() { return bundledFont("OpenSans-Regular.ttf"); }
QByteArray abel() { return bundledFont("Abel-Regular.ttf"); }

// The bundled default font has Latin letters only: its Arabic and Hebrew come from the machine's
// fonts. DejaVu Sans and Abel have them of their own.
const FontCase kDefaultFont{"Default", &defaultFont};
const FontCase kScriptFonts[] = {kDefaultFont, {"DejaVuSans", &dejaVuSans}, {"Abel", &abel}};

QStringList wordsAsLaidOut(const QByteArray& font, const QStringList& words, const char* text,
                           double letterSpace = 0) {
  return testutil::wordsAsDrawn(
      layout(font, text, 64, letterSpace).path, words,
      [&](const QString& w) { return layout(font, w.toUtf8().constData(), 64, letterSpace).path; }, kSamePlace);
}

bool sameOutline(const Layout& a, const Layout& b) {
  return std::equal(a.segs.begin(), a.segs.end(), b.segs.begin(), b.segs.end(),
                    [](const Seg& x, const Seg& y) { return x.verb == y.verb && x.pts == y.pts; });
}

struct ReadingCase {
  const char* name;
  const char* text;
  std::vector<const char*> drawn;  // its words as a text field shows them: line by line, left to right
};
void PrintTo(const ReadingCase& c, std::ostream* os) { *os << c.name; }

const ReadingCase kReadingCases[] = {
    {"ArabicWords", "سلام عليكم", {"عليكم", "سلام"}},
    {"HebrewWords", "שלום עולם", {"עולם", "שלום"}},
    {"LatinHebrewAndDigits", "Hi שלום 123", {"Hi", "123", "שלום"}},
    {"ArabicThenLatin", "مرحبا abc", {"abc", "مرحبا"}},
    {"LatinThenArabic", "abc مرحبا", {"abc", "مرحبا"}},
    {"DigitsThenHebrew", "123 שלום", {"שלום", "123"}},
    {"ArabicInLatin", "Hi مرحبا بكم you", {"Hi", "بكم", "مرحبا", "you"}},
    {"LatinInHebrew", "שלום abc def עולם", {"עולם", "abc", "def", "שלום"}},
    {"ArabicAndANumber", "عدد 42", {"42", "عدد"}},
    {"HebrewAndArabic", "שלום مرحبا", {"مرحبا", "שלום"}},
    {"EachLineItsOwnDirection", "abc def\nשלום עולם", {"abc", "def", "עולם", "שלום"}},
    {"LatinOnly", "Hello big world", {"Hello", "big", "world"}},
    // A mark stays on its bracket, which reads with the right-to-left letters it holds.
    {"MarkOnABracketOfARightToLeftWord", "a \u05D0(\u05D1)\u0332 b", {"a", "\u05D0(\u05D1)\u0332", "b"}},
    // The line's direction is that of its first strong letter outside isolates, left to right when
    // only an isolate has one.
    {"HebrewIsolateThenLatin", "\u2067שלום\u2069 abc", {"שלום", "abc"}},
    {"LatinIsolateThenHebrew", "\u2066abc\u2069 שלום", {"שלום", "abc"}},
    {"LettersOnlyInAnIsolate", "\u2067שלום עולם\u2069 123", {"עולם", "שלום", "123"}},
    // After a paragraph separator a paragraph of its own begins, in its own direction: its brackets
    // read with it, as does what a first strong isolate left open at the separator holds, and
    // without a strong letter it reads left to right. U+2029 starts a new line with it.
    {"BracketsAfterAParagraphSeparator", "\u05D0\u2029(a)", {"\u05D0", "(a)"}},
    {"FirstStrongIsolateOpenAtAParagraphSeparator", "\u05D0\u2068(\u2029\u05D1", {"\u05D0\u2068(", "\u05D1"}},
    {"PairsOnEitherSideOfAParagraphSeparator", "\u05D0(\u05D1)\u2029(a)", {"\u05D0(\u05D1)", "(a)"}},
    {"DigitsAfterAParagraphSeparator", "\u05D0\u20291 2", {"\u05D0", "1", "2"}},
    // A separator that starts no new line in a text field (U+0085, U+001C) parts the line's
    // paragraphs: each reads on its own, and they stand one after the other in the direction of the
    // line's first strong letter, whatever blanks end them.
    {"BracketsAfterAParagraphSeparatorInTheLine", "\u05D0\u0085(a)", {"(a)", "\u05D0"}},
    {"FirstStrongIsolateOpenAtAParagraphSeparatorInTheLine", "\u05D0\u2068(\u0085\u05D1", {"\u05D1", "\u05D0\u2068("}},
    {"PairsOnEitherSideOfAParagraphSeparatorInTheLine", "\u05D0(\u05D1)\u001C(a)", {"(a)", "\u05D0(\u05D1)"}},
    {"DigitsAfterAParagraphSeparatorInTheLine", "\u05D0\u001C1 2", {"1", "2", "\u05D0"}},
    {"ArabicDigitsAfterAParagraphSeparatorInTheLine", "\u05D0\u05D1\u0085\u0661\u0662", {"\u0661\u0662", "\u05D0\u05D1"}},
    {"ArabicDigitsAndABlankAfterAParagraphSeparatorInTheLine", "\u05D0\u05D1\u0085\u0661\u0662 ",
     {"\u0661\u0662", "\u05D0\u05D1"}},
    {"HebrewAfterAParagraphSeparatorInALatinLine", "abc\u001C\u05D0 \u05D1", {"abc", "\u05D1", "\u05D0"}},
};

class GraphicTextReadingOrder : public ::testing::TestWithParam<std::tuple<ReadingCase, FontCase>> {};

}  // namespace

// Right-to-left words stand as a text field shows them (the Unicode bidirectional algorithm, each
// line a paragraph of the direction of its first strong letter outside isolates), whichever fonts
// draw them.
TEST_P(GraphicTextReadingOrder, WordsStandAsATextFieldShowsThem) {
  const auto& [c, f] = GetParam();
  const QByteArray font = f.load();
  QStringList words;
  for (const char* w : c.drawn) words << QString::fromUtf8(w);
  ASSERT_EQ(layout(font, c.text, 64).result, 0);
  EXPECT_EQ(wordsAsLaidOut(font, words, c.text), words);
}

INSTANTIATE_TEST_SUITE_P(Texts, GraphicTextReadingOrder,
                         ::testing::Combine(::testing::ValuesIn(kReadingCases), ::testing::ValuesIn(kScriptFonts)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

namespace {

struct LineBreakCase {
  const char* name;
  const char* separator;
};
void PrintTo(const LineBreakCase& c, std::ostream* os) { *os << c.name; }

const LineBreakCase kLineBreaks[] = {
    {"CarriageReturn", "\r"},
    {"CarriageReturnLineFeed", "\r\n"},
    {"LineSeparator", "\u2028"},
    {"ParagraphSeparator", "\u2029"},
};

class GraphicTextLineBreak : public ::testing::TestWithParam<std::tuple<LineBreakCase, FontCase>> {};

}  // namespace

// A text field starts a new line after CR, CR LF, U+2028 and U+2029 as after LF: so does the
// outline, each line in its own reading order, in every alignment.
TEST_P(GraphicTextLineBreak, StartsALineAsALineFeedDoes) {
  const auto& [c, f] = GetParam();
  const QByteArray font = f.load();
  for (const char* lines : {"\u05D0|(a)", "abc|\u05E9\u05DC\u05D5\u05DD (x)", "\u05D0|1 2", "\u05D0\u05D1|\u0661\u0662",
                            "\u05D0\u05D1|\u0661\u0662 ", "a|b|c", "abc|"}) {
    const QString parts = QString::fromUtf8(lines);
    const QByteArray separated = QString(parts).replace(QLatin1Char('|'), QString::fromUtf8(c.separator)).toUtf8();
    const QByteArray fed = QString(parts).replace(QLatin1Char('|'), QLatin1Char('\n')).toUtf8();
    for (int align = 0; align < 3; ++align) {
      SCOPED_TRACE(std::string(lines) + ", alignment " + std::to_string(align));
      const Layout byFeed = layout(font, fed.constData(), 64, 0, 0, align);
      ASSERT_FALSE(byFeed.empty());
      EXPECT_TRUE(sameOutline(layout(font, separated.constData(), 64, 0, 0, align), byFeed));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Separators, GraphicTextLineBreak,
                         ::testing::Combine(::testing::ValuesIn(kLineBreaks), ::testing::ValuesIn(kScriptFonts)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

TEST(GraphicTextLayout, ArabicLettersJoinInTheirOwnFontAndInAMachineFont) {
  for (const FontCase& f : kScriptFonts) {
    SCOPED_TRACE(f.name);
    const QByteArray font = f.load();
    // Non-joiners between the letters give their unjoined forms.
    const Layout joined = layout(font, "سلام", 64), apart = layout(font, "س\u200Cل\u200Cا\u200Cم", 64);
    ASSERT_FALSE(joined.empty());
    EXPECT_FALSE(sameOutline(joined, apart));
  }
}

TEST(GraphicTextLayout, SpacingAndAlignmentInRightToLeftLines) {
  for (const FontCase& f : kScriptFonts) {
    SCOPED_TRACE(f.name);
    const QByteArray font = f.load();
    const char* text = "שלום עולם";  // nine letters, one blank
    const double plain = layout(font, text, 64).bounds.width();
    EXPECT_NEAR(layout(font, text, 64, 10).bounds.width() - plain, 80, 1e-6);
    EXPECT_NEAR(layout(font, text, 64, 0, 0, 0, 10).bounds.width() - plain, 10, 1e-6);
    const QStringList words{QStringLiteral("עולם"), QStringLiteral("שלום")};
    EXPECT_EQ(wordsAsLaidOut(font, words, text, 10), words);

    // A right-to-left line aligns on the widest line as any other.
    const char* lines = "WWWWWWWW\nשלום";
    const QPainterPath word = layout(font, "שלום", 64).path;
    std::optional<QPointF> at[3];
    for (int align = 0; align < 3; ++align)
      at[align] = testutil::offsetWithin(layout(font, lines, 64, 0, 0, align).path, word, kSamePlace);
    ASSERT_TRUE(at[0] && at[1] && at[2]);
    EXPECT_GT(at[1]->x() - at[0]->x(), 50);
    EXPECT_NEAR(at[2]->x() - at[0]->x(), 2 * (at[1]->x() - at[0]->x()), 1e-6);
  }
}

namespace {

class GraphicTextNoFontLetter : public ::testing::TestWithParam<FontCase> {};

const FontCase kNoFontCases[] = {kDefaultFont, {"OpenSans", &openSans}, {"Abel", &abel}};

}  // namespace

// A letter no font has (an unassigned code point) draws nothing, not the font's sign for a missing
// letter, and is counted.
TEST_P(GraphicTextNoFontLetter, DrawsNothingAndIsCounted) {
  const QByteArray font = GetParam().load();
  const Layout alone = layout(font, "\u0378", 64);
  EXPECT_EQ(alone.result, 1);
  EXPECT_TRUE(alone.empty());
  const Layout after = layout(font, "Hi \u0378 \u0378", 64);
  EXPECT_EQ(after.result, 2);
  EXPECT_TRUE(sameOutline(after, layout(font, "Hi ", 64)));
}

INSTANTIATE_TEST_SUITE_P(Fonts, GraphicTextNoFontLetter, ::testing::ValuesIn(kNoFontCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct NoFontCase {
  const char* name;
  const char* text;
};
void PrintTo(const NoFontCase& c, std::ostream* os) { *os << c.name; }

const NoFontCase kLettersNoFontHas[] = {
    {"SingleEmoji", "\U0001F44D"},
    {"ThumbWithASkinTone", "\U0001F44D\U0001F3FD"},
    {"FamilyJoinedByZeroWidthJoiners", "\U0001F468\u200D\U0001F469\u200D\U0001F467"},
    {"FlagOfTwoRegionalIndicators", "\U0001F1EB\U0001F1F7"},
};

// ctest runs this suite with the tests' own fonts alone (extra.cmake), none of which has these
// letters: no font the machine has besides may draw them.
class GraphicTextLetterNoFontHas : public ::testing::TestWithParam<NoFontCase> {};

}  // namespace

// A letter that no font has takes the room of one missing letter (an unassigned code point),
// however many code points make it, in a left-to-right or a right-to-left line, spaced or not.
TEST_P(GraphicTextLetterNoFontHas, TakesTheRoomOfOneMissingLetter) {
  const QByteArray font = defaultFont();
  const std::string letter = GetParam().text, unassigned = "\u0378";
  const Layout alone = layout(font, letter.c_str(), 64);
  ASSERT_EQ(alone.result, 1) << "a font in reach has it: ctest gives this suite the tests' own fonts alone";
  EXPECT_TRUE(alone.empty());
  struct Around {
    const char* name;
    std::string before, after;
    int times;
  };
  const Around arounds[] = {
      {"between Latin letters", "a", "b", 1},
      {"between Syriac letters, right to left", "ܐ", "ܐ", 1},
      {"three in a row", "a", "b", 3},
  };
  for (const Around& a : arounds) {
    for (double spacing : {0.0, 10.0}) {
      SCOPED_TRACE(std::string(a.name) + ", letter spacing " + std::to_string(spacing));
      std::string text = a.before, missing = a.before;
      for (int i = 0; i < a.times; ++i) text += letter, missing += unassigned;
      text += a.after, missing += a.after;
      const Layout l = layout(font, text.c_str(), 64, spacing);
      EXPECT_EQ(l.result, a.times);
      EXPECT_TRUE(sameOutline(l, layout(font, missing.c_str(), 64, spacing)));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Letters, GraphicTextLetterNoFontHas, ::testing::ValuesIn(kLettersNoFontHas),
                         [](const auto& info) { return std::string(info.param.name); });

// A letter and its marks come whole from one font that has them all, or are counted.
TEST(GraphicTextLayout, ALetterWithAMarkIsDrawnWholeOrCounted) {
  for (const FontCase& f : {kDefaultFont, FontCase{"OpenSans", &openSans}}) {
    SCOPED_TRACE(f.name);
    const Layout l = layout(f.load(), "q\u0301", 64);
    if (l.result == 1) continue;  // no font on this machine has both
    EXPECT_EQ(l.result, 0);
    // The accent is a contour of its own above the letter.
    const QList<QPolygonF> contours = l.path.toSubpathPolygons();
    ASSERT_GE(contours.size(), 2);
    const auto above = [&](const QPolygonF& accent) {
      return std::all_of(contours.begin(), contours.end(), [&](const QPolygonF& other) {
        return &other == &accent || accent.boundingRect().bottom() < other.boundingRect().top();
      });
    };
    EXPECT_TRUE(std::any_of(contours.begin(), contours.end(), above));
  }
  EXPECT_EQ(layout(openSans(), "q\u0301", 64).result, 0) << "the font has both";
  // A letter and a mark that make a letter the font has stay in the font: e and the acute as its é.
  const QByteArray font = defaultFont();
  EXPECT_TRUE(sameOutline(layout(font, "e\u0301", 64), layout(font, "é", 64)));
}

// While a layout's callbacks run, another layout on another thread can take letters from the
// machine's fonts: they are not locked then.
TEST(GraphicTextLayout, CallbacksRunWithoutTheMachineFontsLocked) {
  static QByteArray font;
  static std::future<int> other;
  static std::optional<bool> finishedMeanwhile;
  font = defaultFont();
  finishedMeanwhile.reset();
  const auto onMove = [](double, double) {
    if (finishedMeanwhile) return;
    other = std::async(std::launch::async, [] { return layout(font, "你", 64).result; });
    // Bounded only so that a failure ends: the other layout needs the fonts for a moment.
    finishedMeanwhile = other.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  };
  const int result = NativeGraphic::get().textLayout(reinterpret_cast<const unsigned char*>(font.constData()),
                                                     int(font.size()), "Hi 你好", 64, 0, 0, 0, 0, 0, onMove,
                                                     [](double, double) {}, [](double, double, double, double) {},
                                                     [](double, double, double, double, double, double) {}, [] {});
  EXPECT_EQ(result, 0);
  EXPECT_EQ(finishedMeanwhile, std::optional<bool>(true));
  ASSERT_TRUE(other.valid());
  EXPECT_EQ(other.get(), 0);
}

namespace {

// The width that letter spacing `space` adds to a text: the spacing times the gaps it goes into.
double spacingAdded(const QByteArray& font, const char* text, double space) {
  return layout(font, text, 64, space).bounds.width() - layout(font, text, 64).bounds.width();
}

}  // namespace

// A letter is an extended grapheme cluster, whichever fonts the machine has: it is drawn whole from
// one font or counted once, and letter spacing goes around it, never inside.
TEST(GraphicTextLayout, ALetterIsAWholeGraphemeCluster) {
  const QByteArray font = defaultFont();
  struct Case {
    const char* name;
    const char* text;
    int letters;
    const char* drawnAs = nullptr;  // the same letters written otherwise, drawn the same
  };
  const Case cases[] = {
      {"Hangul syllable of conjoining jamo", "\u1100\u1161\u11A8", 1, "\uAC01"},
      {"Hangul syllable of two jamo", "\u1100\u1161", 1, "\uAC00"},
      {"two Hangul syllables of jamo", "\u1100\u1161\u11A8\u1102\u1165", 2, "\uAC01\uB108"},
      {"family joined by zero width joiners", "\U0001F468\u200D\U0001F469\u200D\U0001F467", 1},
      {"thumb with a skin tone", "\U0001F44D\U0001F3FD", 1},
      {"flag of two regional indicators", "\U0001F1EB\U0001F1F7", 1},
      {"two flags", "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", 2},
      {"Devanagari conjunct", "\u0915\u094D\u0937", 1},
      {"Devanagari conjunct with a vowel sign", "\u0915\u094D\u0937\u093F", 1},
      {"Devanagari conjunct and a letter", "\u0915\u094D\u0937\u0915", 2},
      {"letter with a combining accent", "q\u0301", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Layout alone = layout(font, c.text, 64);
    EXPECT_GE(alone.result, 0);
    EXPECT_LE(alone.result, c.letters) << "a letter no font has is counted once";
    if (alone.result == 0) {
      EXPECT_FALSE(alone.empty()) << "drawn, or counted";
    }
    if (c.drawnAs) {
      const Layout as = layout(font, c.drawnAs, 64);
      EXPECT_EQ(alone.result, as.result);
      EXPECT_TRUE(sameOutline(alone, as)) << "drawn as the syllable, or not at all";
    }
    // Between two Latin letters: one gap before each letter and one after the last.
    const QByteArray between = QByteArray("a") + c.text + "b";
    EXPECT_NEAR(spacingAdded(font, between.constData(), 10), 10 * (c.letters + 1), 1e-6);
  }
}

// Number signs that stand before digits are format characters that show: drawn from a font that
// has them (here the tests' own, among the machine's fonts), counted where none has them.
TEST(GraphicTextLayout, NumberSignsAreDrawnWhereAFontHasThemAndCountedWhereNoneHas) {
  const QByteArray font = defaultFont();
  struct Case {
    const char* name;
    const char* text;
    bool inTestFont;
  };
  const Case cases[] = {
      {"U+0600 number sign", "\u0600", true},
      {"U+0601 sign sanah", "\u0601", true},
      {"U+0602 footnote marker", "\u0602", true},
      {"U+0603 sign safha", "\u0603", true},
      {"U+0604 sign samvat", "\u0604", false},
      {"U+0605 number mark above", "\u0605", false},
      {"U+06DD end of ayah", "\u06DD", true},
      {"U+070F Syriac abbreviation mark", "\u070F", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Layout l = layout(font, c.text, 64);
    if (c.inTestFont) {
      EXPECT_EQ(l.result, 0);
      EXPECT_FALSE(l.empty());
    } else {
      // No font the project installs has it; one that the machine has besides may.
      EXPECT_EQ(l.result, l.empty() ? 1 : 0);
    }
  }
}

// Letter spacing goes between letters that show: not after a joiner or a direction mark, and not
// between two letters of a cursive script that join, which would part a word into loose pieces
// that cut apart. Which letters join is Unicode's to say (their joining types), not the font's: a
// word is spaced alike in a font with joining forms and in one without. Spacing still goes between
// words and between letters that do not join.
TEST(GraphicTextLayout, LetterSpacingSkipsInvisibleCharactersAndJoinedLetters) {
  struct Case {
    const char* name;
    const char* text;
    int gaps;
  };
  const Case cases[] = {
      {"Latin letters", "abc", 2},
      {"non-joiner between Latin letters", "a\u200Cb", 1},
      {"right-to-left mark between Latin letters", "a\u200Fb", 1},
      {"left-to-right mark between Latin letters", "a\u200Eb", 1},
      {"zero width space between Latin letters", "a\u200Bb", 1},
      {"right-to-left mark before the first letter", "\u200Fab", 1},
      {"Hebrew letters, which do not join", "שלום", 3},
      {"Arabic word whose letters all join", "بكم", 0},
      {"Arabic word with a mark", "بَكم", 0},
      {"Arabic letters joined through a tatweel", "بـب", 0},
      {"Arabic word with lam-alef and an alef that joins no further", "سلام", 1},
      {"Arabic words", "مرحبا بكم", 3},
      {"Persian word with a non-joiner", "می\u200Cخواهم", 3},
      {"Arabic letters kept apart by non-joiners", "س\u200Cل\u200Cا\u200Cم", 3},
      {"right-to-left mark inside an Arabic word", "ب\u200Fكم", 0},
      {"Arabic letters joined through a zero width joiner", "ب\u200Dب", 0},
      {"zero width joiner after an alef, which joins no further", "ا\u200Dب", 1},
      {"Latin letters then an Arabic word", "abcبكم", 3},
      {"Arabic word then Latin letters", "بكمabc", 3},
      {"Arabic word with a letter from another font", "ب\u08A0ب", 0},
      // The tests' font has these letters and no joining forms: which join comes from Unicode. It
      // is all the N'Ko row needs, though DejaVu Sans and Abel have N'Ko letters of their own.
      {"Syriac word whose letters all join", "ܫܠܡܐ", 0},
      {"Syriac beth joined to an alaph", "ܒܐ", 0},
      {"Syriac alaph, which joins no further, before a beth", "ܒܐܒ", 1},
      {"Syriac word with a vowel mark", "ܒܰܐ", 0},
      {"Syriac dalath, which joins no further, and a beth", "ܕܒ", 1},
      {"N'Ko word", "ߒߞߏ", 0},
      {"Mongolian word, left to right", "ᠮᠣᠩᠭᠣᠯ", 0},
      {"Mongolian word and a Latin one", "ᠮᠣᠩᠭᠣᠯ ab", 3},
  };
  for (const FontCase& f : kScriptFonts) {
    SCOPED_TRACE(f.name);
    const QByteArray font = f.load();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      ASSERT_EQ(layout(font, c.text, 64).result, 0);
      EXPECT_NEAR(spacingAdded(font, c.text, 30), 30 * c.gaps, 1e-6);
      // Joined letters keep their joins: the word is drawn as without spacing.
      if (c.gaps == 0) {
        EXPECT_TRUE(sameOutline(layout(font, c.text, 64, 30), layout(font, c.text, 64)));
      }
    }
    // A joined word stands whole in a spaced line.
    EXPECT_TRUE(testutil::offsetWithin(layout(font, "مرحبا بكم", 64, 30).path, layout(font, "بكم", 64).path,
                                       kSamePlace));
  }
}

// The layout keeps which machine font draws each letter it has looked up, and keeps no more than a
// bounded number: a text of ever new letters no font has does not grow it without end.
TEST(GraphicTextLayout, FontChoicesKeptStayBoundedHoweverManyLettersAreLaidOut) {
  const QByteArray font = defaultFont();
  constexpr int kLetters = 100000;  // unassigned code points from U+40000 on, each a letter of its own
  QByteArray text;
  for (char32_t cp = 0x40000; cp < 0x40000 + kLetters; ++cp) text += QString::fromUcs4(&cp, 1).toUtf8();
  const Layout l = layout(font, text.constData(), 8);
  EXPECT_EQ(l.result, kLetters);
  const long long kept = NativeGraphic::get().fontChoicesKept();
  EXPECT_GT(kept, 0);
  EXPECT_LE(kept, 16384);
  // The machine's fonts still serve the letters they have.
  EXPECT_EQ(layout(font, "Hi 你好", 64).result, 0);
}

namespace {

// A run of marks (or joiners) written many times after a letter, and a letter after the run.
struct MarkRunCase {
  const char* name;
  // The letter, with what its cluster has before the run; empty: the run starts the line, its
  // first mark stands as the letter.
  std::u32string letter;
  std::u32string unit;    // repeated
  int unitShows;          // how many code points of the unit show: those beyond the bound are counted
  std::u32string after;
  std::u32string before = {};  // what stands before the letter
};
void PrintTo(const MarkRunCase& c, std::ostream* os) { *os << c.name; }

// Bytes that are no UTF-8, each read as a U+FFFD, written into a text as lone low surrogates
// (U+DC80 for 0x80 to U+DCFF for 0xFF), which no text has.
std::u32string broken(std::initializer_list<unsigned char> bytes) {
  std::u32string s;
  for (const unsigned char b : bytes) s += char32_t(0xDC00 + b);
  return s;
}

// U+0600 stands before the letter after it: thirty of them and a broken byte make one letter that
// keeps nothing more.
const std::u32string kThirtyNumberSigns(30, U'\u0600');

const MarkRunCase kMarkRuns[] = {
    {"LatinAcutes", U"a", U"\u0301", 1, U"b"},
    {"ArabicFathas", U"\u0628", U"\u064E", 1, U"\u0643\u0645"},
    {"ArabicShaddaAndKasra", U"\u0633", U"\u0651\u0650", 2, U"\u0644"},
    {"RussianBreves", U"\u0438", U"\u0306", 1, U"\u043A"},
    {"ChineseWithAcutes", U"\u4F60", U"\u0301", 1, U"\u597D"},
    {"KoreanVowelJamo", U"\u1100", U"\u1161", 1, U"\uAC00"},
    {"MarksWithoutALetter", U"", U"\u0301", 1, U"b"},
    // Marks that each stand in a cluster of their own still go on the letter before them.
    {"AcutesBetweenZeroWidthSpaces", U"a", U"\u0301\u200B", 1, U"b"},
    {"ArabicFathasBetweenNonJoiners", U"\u0628", U"\u200C\u064E", 1, U"\u0643\u0645"},
    {"ZeroWidthJoiners", U"a", U"\u200D", 0, U"b"},
    {"ZeroWidthSpaces", U"a", U"\u200B", 0, U"b"},
    {"VariationSelectors", U"a", U"\uFE0F", 0, U"b"},
    {"GraphemeJoiners", U"a", U"\u034F", 0, U"b"},
    // The bytes on either side of the marks a letter does not keep are each U+FFFD, as they are read,
    // and never join into one letter: é, €, 😀.
    {"BrokenBytesAroundTheMarks", kThirtyNumberSigns + broken({0xC3}), U"\u0301", 1, broken({0xA9})},
    {"BrokenThreeByteLetterAroundTheMarks", kThirtyNumberSigns + broken({0xE2}), U"\u0301", 1, broken({0x82, 0xAC})},
    {"BrokenFourByteLetterAroundTheMarks", kThirtyNumberSigns + broken({0xF0}), U"\u0301", 1,
     broken({0x9F, 0x98, 0x80})},
    // A direction control where the bound falls is kept: it still sets how the letters after it read.
    {"OverrideAfterZeroWidthSpaces", U"A", U"\u200B", 0, U"\u202Eabc\u202C"},
    {"EmbeddingAfterZeroWidthSpaces", U"A", U"\u200B", 0, U"\u202Babc \u05E9\u05DC\u05D5\u05DD\u202C"},
    {"IsolateAfterZeroWidthSpaces", U"A", U"\u200B", 0, U"\u2067abc \u05E9\u05DC\u05D5\u05DD\u2069"},
    {"PopAfterZeroWidthSpaces", U"c", U"\u200B", 0, U"\u202Cde", U"\u202Eab"},
    {"DirectionMarkAfterZeroWidthSpaces", U"!", U"\u200B", 0, U"\u200F", U"x \u05E9\u05DC\u05D5\u05DD"},
    {"ArabicOverrideAfterZeroWidthSpaces", U"\u0627", U"\u200B", 0, U"\u202D\u0643\u0645\u202C"},
};

constexpr int kMarksKept = 30;  // code points after a letter

// A text's UTF-8, its broken bytes as they are or as the shaper reads them: U+FFFD each.
QByteArray utf8(const std::u32string& s, bool brokenAsRead = false) {
  QByteArray out;
  size_t from = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    const bool byte = i < s.size() && s[i] >= 0xDC80 && s[i] <= 0xDCFF;
    if (i < s.size() && !byte) continue;
    out += QString::fromUcs4(s.data() + from, qsizetype(i - from)).toUtf8();
    if (byte) out += brokenAsRead ? QByteArray("\xEF\xBF\xBD") : QByteArray(1, char(s[i] - 0xDC00));
    from = i + 1;
  }
  return out;
}

class GraphicTextMarkRun : public ::testing::TestWithParam<std::tuple<MarkRunCase, FontCase>> {};

}  // namespace

// A letter keeps as many marks as any script puts on one: a run of tens of thousands is laid out
// (in time that grows with the text, as the benchmark shows) as the letter with the first marks,
// and the marks beyond draw nothing and are counted with the letters no font has.
TEST_P(GraphicTextMarkRun, MarksBeyondTheBoundAreNotDrawnAndCounted) {
  const auto& [c, f] = GetParam();
  const QByteArray font = f.load();
  const auto text = [&](int units, bool brokenAsRead = false) {
    std::u32string s = c.before + c.letter;
    for (int i = 0; i < units; ++i) s += c.unit;
    return utf8(s + c.after, brokenAsRead);
  };
  const int keptUnits = (kMarksKept + 1 - int(c.letter.size())) / int(c.unit.size());
  constexpr int kUnits = 20000;
  // The bound is met by the text as the shaper reads it, with the marks the letter keeps.
  const QByteArray kept = text(keptUnits, true);
  const Layout bound = layout(font, kept.constData(), 64), many = layout(font, text(kUnits).constData(), 64);
  ASSERT_GE(bound.result, 0);
  ASSERT_FALSE(bound.empty());
  EXPECT_EQ(many.result, bound.result + (kUnits - keptUnits) * c.unitShows);
  EXPECT_TRUE(sameOutline(many, bound)) << "the letter with the marks it keeps, and the next letter in its place";
  EXPECT_NEAR(spacingAdded(font, text(kUnits).constData(), 10), spacingAdded(font, kept.constData(), 10), 1e-6);
  // What shows nothing changes nothing seen, however much of it there is.
  if (c.unitShows == 0) {
    EXPECT_TRUE(sameOutline(many, layout(font, text(1).constData(), 64))) << "drawn as after one";
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, GraphicTextMarkRun,
                         ::testing::Combine(::testing::ValuesIn(kMarkRuns), ::testing::ValuesIn(kScriptFonts)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

namespace {

class GraphicTextDirectionControls : public ::testing::TestWithParam<std::tuple<DirectionControlRow, FontCase>> {};

}  // namespace

// Thousands of direction controls, nested far deeper than the levels there are, opened and never
// closed or closed and never opened, are laid out (in time that grows with the text, as the
// benchmark shows) and draw nothing: the letters among them stand as they do alone.
TEST_P(GraphicTextDirectionControls, DrawOnlyTheLettersAmongThem) {
  const auto& [row, f] = GetParam();
  const QByteArray font = f.load();
  const Layout letters = layout(font, row.drawn.c_str(), 64);
  ASSERT_EQ(letters.result, 0);
  ASSERT_FALSE(letters.empty());
  const Layout all = layout(font, row.text.c_str(), 64);
  EXPECT_EQ(all.result, 0);
  EXPECT_TRUE(sameOutline(all, letters)) << "drawn as " << row.drawn << " alone";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GraphicTextDirectionControls,
    ::testing::Combine(::testing::ValuesIn(directionControlRows()), ::testing::ValuesIn(kScriptFonts)),
    [](const auto& info) { return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name; });

namespace {

// A line with brackets, and the same line with the levels the bidirectional algorithm gives it
// written out by overrides, under which brackets pair with nothing.
struct BracketCase {
  const char* name;
  std::u32string text, writtenOut;
};
void PrintTo(const BracketCase& c, std::ostream* os) { *os << c.name; }

std::u32string times(const std::u32string& unit, int n) {
  std::u32string out;
  for (int i = 0; i < n; ++i) out += unit;
  return out;
}

const std::u32string kAlef = U"\u05D0";
// The overrides and their pop, a right-to-left embedding, a right-to-left isolate and its pop.
const std::u32string kRLO = U"\u202E", kLRO = U"\u202D", kPDF = U"\u202C", kRLE = U"\u202B", kRLI = U"\u2067",
                     kPDI = U"\u2069";

// n brackets open round a Hebrew letter after a Hebrew letter, in a Latin line.
std::u32string nested(int n) { return U"a" + kAlef + times(U"(", n) + kAlef + times(U")", n) + U"a"; }

const BracketCase kBrackets[] = {
    // Paired, they read right to left with the letters they hold and follow.
    {"SixtyThreeNestedPairs", nested(63), U"a" + kRLO + kAlef + times(U"(", 63) + kAlef + times(U")", 63) + kPDF + U"a"},
    // A 64th open at once ends the pairing: the closing ones read with the Latin letter after them.
    {"ASixtyFourthOpenEndsThePairing", nested(64),
     U"a" + kRLO + kAlef + times(U"(", 64) + kAlef + kPDF + times(U")", 64) + U"a"},
    // More than ICU counts to (65,535).
    {"SeventyThousandNestedPairs", nested(70000),
     U"a" + kRLO + kAlef + times(U"(", 70000) + kAlef + kPDF + times(U")", 70000) + U"a"},
    // A pair closed leaves room: a hundred in turn all pair, each read as the Latin letter it holds.
    {"AHundredPairsInTurn", kAlef + times(U"b(c)" + kAlef, 100), kAlef + times(kLRO + U"b(c)" + kPDF + kAlef, 100)},
    // The pairs closed before the pairing ends stay pairs; none is made after.
    {"PairsBeforeTheEndStayAndNoneAfter", kAlef + U"b(c)" + kAlef + times(U"(", 64) + U"b(d)" + kAlef,
     kAlef + kLRO + U"b(c)" + kPDF + kAlef + times(U"(", 64) + kLRO + U"b(d" + kPDF + U")" + kAlef},
    // What an isolate holds is a sequence of its own: forty open in it and forty round it all pair.
    {"AnIsolateHoldsASequenceOfItsOwn",
     U"a" + kAlef + times(U"(", 40) + kRLI + times(U"(", 40) + kPDI + kAlef + times(U")", 40) + U"a",
     U"a" + kRLO + kAlef + times(U"(", 40) + kPDF + kRLI + times(U"(", 40) + kPDI + kRLO + kAlef + times(U")", 40) +
         kPDF + U"a"},
    // After an isolate the sequence before it goes on: forty open and twenty-four more make 64.
    {"TheSequenceGoesOnAfterAnIsolate",
     U"a" + kAlef + times(U"(", 40) + kRLI + U"x" + kPDI + times(U"(", 24) + kAlef + times(U")", 64) + U"a",
     U"a" + kRLO + kAlef + times(U"(", 40) + kPDF + kRLI + U"x" + kPDI + kRLO + times(U"(", 24) + kAlef + kPDF +
         times(U")", 64) + U"a"},
    // An embedding ends the sequence: the forty open after it pair, and those before it do not.
    {"AnEmbeddingEndsTheSequence",
     U"a" + kAlef + times(U"(", 40) + kRLE + U"x" + kPDF + times(U"(", 40) + kAlef + times(U")", 80) + U"a",
     U"a" + kRLO + kAlef + times(U"(", 40) + kPDF + kRLE + U"x" + kPDF + kRLO + times(U"(", 40) + kAlef +
         times(U")", 40) + kPDF + times(U")", 40) + U"a"},
};

class GraphicTextBrackets : public ::testing::TestWithParam<std::tuple<BracketCase, FontCase>> {};

}  // namespace

// Brackets pair as the bidirectional algorithm pairs them: with at most 63 open at once in an
// isolating run sequence, and none after a 64th opens there (in time that grows with the line,
// as the benchmark shows).
TEST_P(GraphicTextBrackets, PairAsTheAlgorithmPairsThem) {
  const auto& [c, f] = GetParam();
  const QByteArray font = f.load();
  const OutlineDigest writtenOut = outlineDigest(font, utf8(c.writtenOut).constData(), 64);
  ASSERT_EQ(writtenOut.result, 0);
  EXPECT_EQ(outlineDigest(font, utf8(c.text).constData(), 64), writtenOut);
}

INSTANTIATE_TEST_SUITE_P(Lines, GraphicTextBrackets,
                         ::testing::Combine(::testing::ValuesIn(kBrackets), ::testing::ValuesIn(kScriptFonts)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// The bound is thirty marks: each of them is drawn, the thirty-first is not.
TEST(GraphicTextLayout, ALetterKeepsThirtyMarks) {
  const QByteArray font = dejaVuSans();
  const auto marks = [&](int n) {
    return layout(font, utf8(U"a" + std::u32string(size_t(n), U'\u0301')).constData(), 64);
  };
  const Layout under = marks(kMarksKept - 1), at = marks(kMarksKept), over = marks(kMarksKept + 1);
  EXPECT_EQ(under.result, 0);
  EXPECT_EQ(at.result, 0);
  EXPECT_FALSE(sameOutline(at, under));
  EXPECT_EQ(over.result, 1);
  EXPECT_TRUE(sameOutline(over, at));
  // Two letters each keep their own.
  const std::u32string two = U"a" + std::u32string(kMarksKept + 5, U'\u0301') + U"e" +
                             std::u32string(kMarksKept + 2, U'\u0300');
  EXPECT_EQ(layout(font, utf8(two).constData(), 64).result, 5 + 2);
}

// Whatever letters are laid out, what the layout keeps of its choices of a machine font stays
// within its memory bound: here ten thousand letters no font has, each with more marks than a
// letter keeps, whose choices would take more than the bound if they were all kept.
TEST(GraphicTextLayout, FontChoicesKeptStayWithinTheirMemoryHoweverLongTheLetters) {
  constexpr long long kBoundBytes = 2 << 20;
  constexpr int kLetters = 10000, kMarks = 40;
  std::u32string text;
  for (char32_t cp = 0x40000; cp < 0x40000 + kLetters; ++cp) {
    text += cp;
    text.append(kMarks, U'\u0301');
  }
  const Layout l = layout(defaultFont(), utf8(text).constData(), 8);
  EXPECT_EQ(l.result, kLetters * (1 + kMarks - kMarksKept));
  const long long bytes = NativeGraphic::get().fontChoiceBytes();
  EXPECT_GT(bytes, 0);
  EXPECT_LE(bytes, kBoundBytes);
  EXPECT_LE(NativeGraphic::get().fontChoicesKept(), 16384);
  EXPECT_EQ(layout(defaultFont(), "Hi 你好", 64).result, 0);
}
