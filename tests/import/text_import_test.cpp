// SVG text becomes outlined text layers in the current font.
#include <gtest/gtest.h>

#include <QFile>

#include "core/graphic/layer/text_layer.h"
#include "import_fixtures.h"

using namespace importtest;

namespace {

QByteArray fontAsset(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

const QString kText = QStringLiteral(
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"200\">"
    "<g transform=\"translate(30 0)\"><text x=\"20\" y=\"100\" font-family=\"Some Serif\" font-size=\"40\" "
    "fill=\"#ff0000\">Hello</text></g></svg>");

}  // namespace

TEST(TextImportTest, TextIsOutlinedInTheCurrentFontWhateverTheFamily) {
    const QByteArray aclonica = fontAsset(":/assets/fonts/Aclonica.ttf");
    const QByteArray openSans = fontAsset(":/assets/fonts/OpenSans-Regular.ttf");
    const SvgParseResponse a = tree(kText, aclonica);
    const SvgParseResponse o = tree(kText, openSans);
    ASSERT_TRUE(a.root);
    ASSERT_TRUE(o.root);
    ASSERT_EQ(kinds(*a.root), "GroupLayer");
    ASSERT_EQ(kinds(*a.root->children[0]), "TextLayer");
    auto* text = dynamic_cast<TextLayer*>(a.root->children[0]->children[0].get());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "Hello");
    EXPECT_EQ(text->fontName, "Some Serif");  // the family is kept as the name
    EXPECT_EQ(text->fontBytes, aclonica);
    EXPECT_DOUBLE_EQ(text->fontSize(1), 40);
    // Imported text is filled black (even-odd), whatever the document's fill.
    ASSERT_TRUE(text->pathStyle.fill);
    EXPECT_EQ(text->pathStyle.fill->toUiColor(), QColor(Qt::black));
    EXPECT_EQ(text->pathStyle.fill->fillType, PathFillType::EvenOdd);
    // Placed at the baseline start (50, 100): the outline begins just right of x 50 and sits above y 100.
    const QRectF b = *text->boundingBox();
    EXPECT_NEAR(b.left(), 50, 6);
    EXPECT_LT(b.top(), 100);
    EXPECT_GT(b.top(), 55);
    EXPECT_NEAR(b.bottom(), 100, 2);
    EXPECT_GT(b.width(), 60);
    // The font decides the outline, not the family the SVG names.
    auto* other = dynamic_cast<TextLayer*>(o.root->children[0]->children[0].get());
    ASSERT_TRUE(other);
    EXPECT_NE(other->path, text->path);
    EXPECT_EQ(other->fontName, "Some Serif");
}

TEST(TextImportTest, FlatImportKeepsTheSize) {
    const SvgParseResponse r = flat(kText, false, fontAsset(":/assets/fonts/Aclonica.ttf"));
    ASSERT_TRUE(r.root);
    ASSERT_EQ(kinds(*r.root), "TextLayer");
    auto* text = static_cast<TextLayer*>(r.root->children[0].get());
    EXPECT_DOUBLE_EQ(text->fontSize(1), 40);
    EXPECT_NEAR(text->boundingBox()->left(), 50, 6);
}

TEST(TextImportTest, TextWithoutFontBytesFailsTheImport) {
    EXPECT_THROW(tree(kText, QByteArray()), SvgTextFontError);
    EXPECT_THROW(flat(kText, true, QByteArray()), SvgTextFontError);
    // A document without text needs no font.
    EXPECT_EQ(kinds(*tree(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"3\" height=\"3\"/></svg>"),
                          QByteArray())
                         .root),
              "ShapeLayer");
}

TEST(TextImportTest, SizesTooLargeToOutlineImportWithoutUnusablePoints) {
    const QByteArray font = fontAsset(":/assets/fonts/Aclonica.ttf");
    struct Case {
        const char* name;
        const char* text;
        const char* kinds;  // a size beyond float leaves the text out: every rebuild would scale by it
        int unreadable;
    };
    const Case cases[] = {
        {"font size 1e308pt", "<text font-size=\"1e308pt\">A</text>", "", 1},
        {"word spacing 1.7e308", "<text word-spacing=\"1.7e308\">a b c</text>", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SvgParseResponse r =
            tree(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\">") + c.text + QStringLiteral("</svg>"), font);
        ASSERT_TRUE(r.root);
        ASSERT_EQ(kinds(*r.root), c.kinds);
        EXPECT_EQ(r.unreadable, c.unreadable);
        for (const LayerPtr& l : r.root->children) {
            auto* text = static_cast<TextLayer*>(l.get());
            // The library refuses such a layout, so the layer holds no outline rather than infinite points.
            EXPECT_TRUE(text->path.isEmpty());
            EXPECT_TRUE(text->path.isFinite());
        }
    }
}

// A file's word spacing goes after each blank, at the file's size, and stays there when the text
// is laid out again; the letter-spacing field starts at none.
TEST(TextImportTest, WordSpacingWidensEachBlankAndARebuildKeepsIt) {
    const QByteArray font = fontAsset(":/assets/fonts/Aclonica.ttf");
    const auto imported = [&](const char* size, const char* spacing, const char* content) {
        const QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"><text x=\"10\" y=\"80\" "
                                           "font-size=\"%1\" word-spacing=\"%2\">%3</text></svg>")
                                .arg(QLatin1String(size), QLatin1String(spacing), QLatin1String(content));
        const SvgParseResponse r = tree(svg, font);
        EXPECT_EQ(kinds(*r.root), "TextLayer");
        return std::static_pointer_cast<TextLayer>(r.root->children.at(0));
    };
    const auto width = [](const std::shared_ptr<TextLayer>& t) { return t->path.tightBounds().width(); };
    for (const char* size : {"20", "40", "72"}) {
        SCOPED_TRACE(size);
        const std::shared_ptr<TextLayer> plain = imported(size, "0", "a b c"), spaced = imported(size, "10", "a b c");
        EXPECT_NEAR(width(spaced) - width(plain), 20, 1e-3) << "10 after each of the two blanks";
        EXPECT_NEAR(width(imported(size, "10", "abc")), width(imported(size, "0", "abc")), 1e-3) << "no blank";
        EXPECT_NEAR(width(imported(size, "-4", "a b c")) - width(plain), -8, 1e-3);
        EXPECT_FALSE(spaced->wordSpace) << "the file sets no letter spacing";

        // Edited, the text and a copy of it are laid out as the file would have them.
        const auto copy = std::static_pointer_cast<TextLayer>(spaced->copyWith());
        for (const std::shared_ptr<TextLayer>& edited : {spaced, copy}) {
            edited->setText(QStringLiteral("a b c d"));
            EXPECT_NEAR(width(edited), width(imported(size, "10", "a b c d")), 1e-3);
        }
    }
}

// A letter with tens of thousands of marks imports (in time that grows with the file, as the
// benchmark shows) as the letter with the marks a letter keeps; those beyond draw nothing and are
// told as letters no font has. The text keeps them all.
TEST(TextImportTest, ALetterWithTensOfThousandsOfMarksImportsAndTellsTheMarksBeyondTheBound) {
    const QByteArray font = fontAsset(":/assets/fonts/Aclonica.ttf");
    constexpr int kKept = 30, kMarks = 16000;
    const auto content = [](int marks) {
        return QStringLiteral("\u0628") + QString(marks, QChar(0x064E)) + QStringLiteral("\u0643\u0645");
    };
    const auto imported = [&](int marks) {
        return tree(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"><text x=\"10\" y=\"80\" font-size=\"40\">") +
                        content(marks) + QStringLiteral("</text></svg>"),
                    font);
    };
    const SvgParseResponse kept = imported(kKept), many = imported(kMarks);
    ASSERT_TRUE(kept.root);
    ASSERT_TRUE(many.root);
    ASSERT_EQ(kinds(*many.root), "TextLayer");
    ASSERT_EQ(kinds(*kept.root), "TextLayer");
    EXPECT_EQ(many.lettersWithoutFont, kept.lettersWithoutFont + kMarks - kKept);
    EXPECT_EQ(many.unreadable, 0);
    auto* text = static_cast<TextLayer*>(many.root->children[0].get());
    EXPECT_EQ(text->text, content(kMarks));
    EXPECT_EQ(text->lettersWithoutFont, many.lettersWithoutFont);
    EXPECT_EQ(text->path, static_cast<TextLayer*>(kept.root->children[0].get())->path);
}
