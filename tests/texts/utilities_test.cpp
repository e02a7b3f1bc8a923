/*
 * Checks small helpers: ids, text and number filters, colours, rectangles, the stored language,
 * cached svg files and two pieces of UI. Tables of inputs and expected results drive much of it,
 * so a new case there is one more row. The language and cache tests change the shared
 * GlobalInstance and reset it at their end, preferences to null and paths to a saved copy, because
 * tests that run later in the same process see the same instance. The last two tests build real
 * widgets and so need a running QApplication.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include "foundation/config/global_instance.h"
#include "foundation/extensions/ui_extensions.h"
#include "foundation/utils/file_utils.h"
#include "foundation/utils/language_utils.h"
#include "foundation/utils/number_text.h"
#include "foundation/utils/string_util.h"
#include "foundation/utils/uuid.h"
#include "foundation/utils/widget_util.h"
#include "localization/string_ext.h"
#include "theme/theme_data.h"
#include <QImage>
#include <QLabel>

TEST(Uuid, V4Shape) {
    QSet<QString> seen;
    for (int i = 0; i < 2000; ++i) {
        const QString id = GlobalInstance::instance().uuid.v4();
        // Fatal on purpose: the fixed positions read below, up to 23, would run past the end of a
        // shorter id.
        ASSERT_EQ(id.size(), 36);
        EXPECT_EQ(id[14], u'4');
        // The character at 19 carries the variant, whose two top bits are 1 and 0; that leaves
        // binary 1000 to 1011, the digits 8, 9, a and b.
        EXPECT_TRUE(QString("89ab").contains(id[19])) << id.toStdString();
        EXPECT_EQ(id[8], u'-');
        EXPECT_EQ(id[13], u'-');
        EXPECT_EQ(id[18], u'-');
        EXPECT_EQ(id[23], u'-');
        EXPECT_EQ(id, id.toLower());
        seen.insert(id);
    }
    // A set drops duplicates, so a single repeated id would leave fewer than 2000 entries.
    EXPECT_EQ(seen.size(), 2000);
}

TEST(Uuid, UnparseAndSeededSource) {
    std::vector<uint8_t> b(16);
    // Multiples of 17 are 0x00, 0x11 up to 0xff (15 * 17 = 255, which still fits a byte). Each
    // byte prints as a doubled digit, so a swapped or skipped byte shows at once in the expected
    // text.
    for (int i = 0; i < 16; ++i) b[size_t(i)] = uint8_t(i * 17);
    EXPECT_EQ(Uuid::unparse(b), "00112233-4455-6677-8899-aabbccddeeff");
    try {
        // One byte short of the required 16. FAIL is reached only if unparse returns; an exception
        // of another type escapes the catch and fails the test as well.
        Uuid::unparse(std::vector<uint8_t>(15));
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "The provided buffer needs to have a length of 16.");
    }
    // A given seed has to repeat its result and another seed has to change it, while two calls
    // without a seed must differ from each other.
    EXPECT_EQ(UuidUtil::mathRNG(42), UuidUtil::mathRNG(42));
    EXPECT_NE(UuidUtil::mathRNG(42), UuidUtil::mathRNG(43));
    EXPECT_NE(UuidUtil::mathRNG(), UuidUtil::mathRNG());
}

TEST(StringUtil, IsEmail) {
    // The match is tied to the start of the text but not to its end: words after a complete
    // address are accepted, while one leading space is refused.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"first.last@example.com", true},
        {"first.last@example.co and more", true},
        {"a+b@mail.example.org", true},
        {"", false},
        {"   ", false},
        {"a@b", false},
        {"a@b.c", false},
        {" a@b.com", false},
        {"no-at-sign.com", false},
    };
    for (const auto& c : cases) EXPECT_EQ(StringUtil::isEmail(c.text), c.ok) << c.text;
}

TEST(StringUtil, FilterFirstLeftNO0) {
    // Text with a leading zero comes back as a plain number: 007 gives 7, 0.50 loses its last zero
    // and a bare "0." gains one. Text that starts with another digit is left alone, so 1.50 keeps
    // its zero.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""}, {"05", "5"}, {"007", "7"}, {"0.50", "0.5"}, {"00.5", "0.5"}, {"0.", "0.0"}, {"0", "0"}, {"1.50", "1.50"},
        {"10", "10"},
    };
    for (const auto& c : cases) EXPECT_EQ(StringUtil::filterFirstLeftNO0(c.in), c.out) << c.in;
    // The leading zero sends this text down the number path, and two dots make it unreadable
    // there, so it throws instead of passing through.
    EXPECT_THROW(StringUtil::filterFirstLeftNO0("0..5"), FormatError);
}

TEST(StringUtil, NumberInputFilters) {
    const auto num = StringUtil::inputNumAndSettingDigit();
    const auto withMinus = StringUtil::inputNumAndSettingDigit("[0-9.\\-]");
    const auto integer = StringUtil::inputIntegerAndSettingDigit();
    // Plays one edit: the field held old, the user's input would make it now, and the caret stands
    // at the end of both.
    auto type = [](const TextInputFormatters& f, const QString& old, const QString& now) {
        return applyFormatters(f, TextEditingValue::collapsed(old, int(old.size())),
                               TextEditingValue::collapsed(now, int(now.size())));
    };
    // Each row gives the formatter, the text before, the text attempted, the text kept and the
    // caret. A third decimal puts the old text back (1.234 returns to 1.23), stray letters are
    // removed (1a.2x becomes 1.2, caret 3), and a lone dot becomes "0." with the caret after it. A
    // minus passes only where the allowed characters include it, and a dot straight after it is
    // dropped.
    const struct {
        const TextInputFormatters* f;
        const char *old, *now, *kept;
        int caret;
    } cases[] = {
        {&num, "", ".", "0.", 2},          {&num, "1.23", "1.234", "1.23", 4}, {&num, "1", "1.", "1.", 2},
        {&num, "1.2", "1a.2x", "1.2", 3},  {&num, "1.2", "", "", 0},           {&num, "0.00", "0.001", "0.00", 4},
        {&num, "1.", "1..", "1.", 2},      {&num, "", "-", "", 0},             {&withMinus, "", "-", "-", 1},
        {&withMinus, "-", "-.", "-", 1},   {&withMinus, "-", "-1.5", "-1.5", 4}, {&integer, "1", "1.", "1", 1},
        {&integer, "12", "12a3", "123", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.old) + " -> " + c.now);
        const TextEditingValue v = type(*c.f, c.old, c.now);
        EXPECT_EQ(v.text, c.kept);
        // Base and extent must agree, which means a plain caret with nothing selected.
        EXPECT_EQ(v.selectionBase, c.caret);
        EXPECT_EQ(v.selectionExtent, c.caret);
    }
    // Counts the digits between the first dot and the next one, here 234, and gives -1 when there
    // is no dot at all.
    EXPECT_EQ(MyNumberTextInputFormatter::getValueDigit("1.234.5"), 3);
    EXPECT_EQ(MyNumberTextInputFormatter::getValueDigit("12"), -1);
}

TEST(HexColor, FromHex) {
    EXPECT_EQ(HexColor::fromHex("1ECAD3"), 0xFF1ECAD3u);
    EXPECT_EQ(HexColor::fromHex("1ecad3"), 0xFF1ECAD3u);
    EXPECT_EQ(HexColor::fromHex("000000"), 0xFF000000u);
    // "+1CAD3" and " 1CAD3" are six characters long and a lenient number parser would take them,
    // so the length check alone is not enough. Eight digits are refused too: the alpha is always
    // the added FF.
    for (const char* bad : {"GGGGGG", "+1CAD3", " 1CAD3", "1CAD3", "1ECAD3FF"})
        EXPECT_THROW(HexColor::fromHex(bad), FormatError) << bad;
}

TEST(RectExtension, EqualTo) {
    EXPECT_TRUE(RectExtension::equalTo(QRectF(1, 2, 3, 4), QRectF(1, 2, 3, 4)));
    // A height that differs by only 0.0000001 already makes the rectangles unequal.
    EXPECT_FALSE(RectExtension::equalTo(QRectF(1, 2, 3, 4), QRectF(1, 2, 3, 4.0000001)));
}

TEST(LanguageUtils, StoredLanguage) {
    auto& g = GlobalInstance::instance();
    // Without a preference store the lookup must still answer, with en-US, and not touch the null
    // pointer.
    g.setPreferences(nullptr);
    EXPECT_EQ(LanguageUtils::getLocalLocale(), Locale({"en", "US"}));  // store not open yet
    QTemporaryDir dir;
    g.setPreferences(std::make_unique<Preferences>(dir.filePath("p.json")));
    EXPECT_EQ(LanguageUtils::getLocalLocale(), Locale({"en", "US"}));
    // A bare language code is widened to a locale with a fixed region, for example de to de-CH.
    // Unknown and empty codes fall back to en-US.
    const struct {
        const char* code;
        Locale locale;
    } cases[] = {{"ja", {"ja", "JP"}}, {"zh", {"zh", "CN"}}, {"de", {"de", "CH"}}, {"pt", {"pt", "PT"}},
                 {"xx", {"en", "US"}}, {"", {"en", "US"}}};
    for (const auto& c : cases) {
        g.preferences()->setString(LanguageUtils::kLanguageKey, c.code);
        EXPECT_EQ(LanguageUtils::getLocalLocale(), c.locale) << c.code;
    }
    // Releases the store while its temporary folder still exists; dir is removed when the test
    // returns.
    g.setPreferences(nullptr);
    EXPECT_EQ(LanguageUtils::localeList().size(), 11u);
    EXPECT_EQ(LanguageUtils::languageCodeToLocaleMap().size(), 12u);
}

TEST(LocaleExt, LanguageName) {
    EXPECT_EQ(LocaleExt::languageName({"ko", "KR"}), "한국어");
    // Japanese has no display name here, so the language code itself comes back.
    EXPECT_EQ(LocaleExt::languageName({"ja", "JP"}), "ja");
    EXPECT_EQ(LocaleExt::languageName({"zh", "CN"}), "简体中文");
    EXPECT_EQ(LocaleExt::languageName({"tr", "TR"}), "Türkçe");
}

TEST(FileUtils, FetchLocalCacheFiles) {
    QTemporaryDir root;
    auto& g = GlobalInstance::instance();
    // A copy, not a reference: g.paths is overwritten next and must be put back before the
    // temporary folder disappears.
    const AppPaths saved = g.paths;
    g.paths = AppPaths::under(root.path());
    EXPECT_TRUE(FileUtils::fetchLocalCacheFiles().isEmpty());  // no folder

    const QString svg = g.paths.cacheDir + "/svg/";
    // Creates svg and, inside it, a folder that the scan must not report as a file.
    QDir().mkpath(svg + "sub");
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(svg + name);
        // Inside a lambda this leaves only the lambda, so the test goes on and a file that was not
        // written shows up in the count below.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("a.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>");
    write("b.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\">é</svg>");
    write("empty.svg", "");
    write("other.svg", "<?xml version=\"1.0\"?><svg xmlns=\"x\"/>");
    write("bad.svg", "<svg xmlns=\"x\">\xff\xfe</svg>");
    const QStringList got = FileUtils::fetchLocalCacheFiles();
    // Only a.svg and b.svg remain, the second showing that non-ASCII text survives. The empty
    // file, the one that opens with an XML declaration and the one holding the bytes FF FE are
    // left out.
    EXPECT_EQ(got.size(), 2);
    for (const QString& s : got) EXPECT_TRUE(s.startsWith("<svg xmlns=\"http://www.w3.org/2000/svg\">"));
    g.paths = saved;
}

TEST(WidgetUtil, NotConnectedHintAndGap) {
    int taps = 0;
    std::unique_ptr<QWidget> w(WidgetUtil::notConnectDeviceGuideWidget([&] { ++taps; }));
    auto* text = w->findChild<QLabel*>("guideText");
    ASSERT_NE(text, nullptr);
    // Texts come from the translations (en-US when nothing is stored).
    EXPECT_TRUE(text->text().contains(StringExt::localString("UNABLE_TO_CONNECT").toHtmlEscaped()));
    EXPECT_TRUE(text->text().contains(StringExt::localString("MORE_INFORMATION").toHtmlEscaped()));
    // Emits the label's signal directly in place of a mouse click on the link, so the test does
    // not depend on where the text is laid out.
    emit text->linkActivated("more");
    EXPECT_EQ(taps, 1);
    std::unique_ptr<QWidget> gap(WidgetUtil::spaceWidget(10, 4));
    EXPECT_EQ(gap->size(), QSize(10, 4));
    // Measured widths depend on the fonts at hand, so only their order is compared.
    EXPECT_GT(StringExt::getTextSize("Penwick", curStyleEN()), StringExt::getTextSize("Pen", curStyleEN()));
}

// The mark before "Unable to connect?" is a round ring with the information glyph inside: the
// corners of its box stay clear, the ring's top and the glyph's middle are inked.
TEST(WidgetUtil, TheHelpMarkIsARingAroundItsGlyph) {
    AppFonts::registerApplicationFonts();
    std::unique_ptr<QWidget> w(WidgetUtil::notConnectDeviceGuideWidget([] {}));
    QWidget* icon = w->findChild<QWidget*>(QStringLiteral("guideIcon"));
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->width(), icon->height());
    QImage img(icon->size(), QImage::Format_ARGB32_Premultiplied);
    // The image starts out uninitialised; white makes every pixel the widget leaves alone count as
    // clear.
    img.fill(Qt::white);
    icon->render(&img);
    const int side = img.width(), mid = side / 2;
    auto dark = [&img](int x, int y) { return qGray(img.pixel(x, y)) < 200; };
    for (QPoint corner : {QPoint(0, 0), QPoint(side - 1, 0), QPoint(0, side - 1), QPoint(side - 1, side - 1)})
        EXPECT_FALSE(dark(corner.x(), corner.y())) << "corner " << corner.x() << "," << corner.y();
    // An even side has no single middle column: with a side of 20, mid is 10 and the centre lies
    // between columns 9 and 10, so ink in either will do.
    EXPECT_TRUE(dark(mid, 0) || dark(mid - 1, 0)) << "the ring's top";
    EXPECT_TRUE(dark(0, mid) || dark(0, mid - 1)) << "the ring's left";
    // The glyph is light grey and thin at 10 pixels: count every inked pixel near the middle.
    int glyph = 0;
    // Looks at a box 4 wide and 8 high, 32 pixels, with a looser limit than dark uses; at least 5
    // of them must be inked.
    for (int y = mid - 4; y < mid + 4; ++y)
        for (int x = mid - 2; x < mid + 2; ++x) glyph += qGray(img.pixel(x, y)) < 235;
    EXPECT_GT(glyph, 4) << "the glyph inside";
    EXPECT_FALSE(dark(3, 3)) << "inside the ring, away from the glyph";
}
