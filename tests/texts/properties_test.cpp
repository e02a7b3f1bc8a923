/*
 * Checks the reader, the in-memory table and the writer for the key=value translation files. Text
 * is parsed into a layout of logical lines and a set of entries; later changes go into both, and
 * saving writes the entries out in one uniform form. Escapes pass through all of this untouched
 * and are decoded only when LocaleManager looks a text up. Change signals are delivered through
 * the event loop, so a listener hears nothing until events are processed.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "localization/locale_manager.h"
#include "localization/properties.h"
#include "support/test_util.h"

namespace {
using Entries = std::vector<std::pair<QString, QString>>;

// Keeps the order of keys(), so comparing two lists also checks the order. Dereferencing get() is
// fine here because each key comes from the table itself.
Entries entriesOf(const Properties& p) {
    Entries e;
    for (const QString& k : p.keys()) e.emplace_back(k, *p.get(k));
    return e;
}
}  // namespace

TEST(Properties, ReadingTable) {
    // A comment sign counts only in the first column. A trailing backslash joins the next line
    // with one blank and keeps that line's own blanks: "first" and "  second" give three blanks
    // between the words. A value ending in "/\" is the exception and stops there. A repeated key
    // takes the last value but keeps its first place.
    const struct {
        const char* name;
        QString text;
        Entries entries;
    } cases[] = {
        {"first = splits", "a=b=c", {{"a", "b=c"}}},
        {"ends trimmed", "  key  =  some text  ", {{"key", "some text"}}},
        {"escaped = is no separator", "a\\=b=c", {{"a\\", "b=c"}}},
        {"only an escaped =", "a\\=b", {}},
        {"comments", "#x=1\n!x=1", {}},
        {"indented comment sign", "  #x=1", {{"#x", "1"}}},
        {"continuation", "key=first\\\nsecond", {{"key", "first second"}}},
        {"continuation keeps blanks", "key=first\\\n  second", {{"key", "first   second"}}},
        {"double backslash continues", "key=a\\\\\nb", {{"key", "a\\ b"}}},
        {"slash backslash ends", "key=path/\\\nx=1", {{"key", "path/\\"}, {"x", "1"}}},
        {"later value wins, first place", "k=1\nj=0\nk=2", {{"k", "2"}, {"j", "0"}}},
        {"escapes stay", "key=\\u00e9\\n\\t", {{"key", "\\u00e9\\n\\t"}}},
        {"CR LF", "a=1\r\nb=2\r\n\r\nc=3", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        {"CR only", "a=1\rb=2", {{"a", "1"}, {"b", "2"}}},
        {"byte-order mark", QString(QChar(0xFEFF)) + "key=v", {{"key", "v"}}},
        {"continuation ignores # and =", "k=a\\\n#b=c", {{"k", "a #b=c"}}},
        {"colon is no separator", "a: b\nc d", {}},
        {"empty text", "", {}},
        {"leading =", "=x", {{"", "x"}}},
        {"continuation at the end", "key=a\\\n", {{"key", "a"}}},
        {"lone backslash value", "key=\\\nnext", {{"key", "next"}}},
        {"lone backslash continuation line", "key=a\\\n\\\nb", {{"key", "a  b"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = Properties::fromString(c.text);
        EXPECT_EQ(entriesOf(*p), c.entries);
    }
}

TEST(Properties, LayoutKeepsEveryLine) {
    auto p = Properties::fromString("# title\n\nkey = v\\\n  more\nplain line\n");
    const auto& lines = p->layout().lines;
    ASSERT_EQ(lines.size(), 4u);  // the blank line is dropped, the empty last one kept
    EXPECT_TRUE(lines[0].isComment);
    EXPECT_EQ(lines[0].toString(), "# title");
    EXPECT_TRUE(lines[1].isProperty);
    EXPECT_TRUE(lines[1].isMultiLineProperty);
    // The raw parts keep their blanks and the backslash; toString() gives the joined form.
    EXPECT_EQ(lines[1].rawValueParts, QStringList({" v\\", "  more"}));
    EXPECT_EQ(lines[1].toString(), "key = v   more");
    EXPECT_FALSE(lines[2].isProperty);
    EXPECT_EQ(lines[2].key, "plain line");
    EXPECT_EQ(lines[3].key, "");
}

// add() on an existing key updates it, still returns true and leaves the key in its place. The
// table changes at once, the signals follow later.
TEST(Properties, ChangesAreAnnouncedAfterwardsInOrder) {
    auto p = Properties::fromString("a=1");
    QStringList heard;
    QObject::connect(p.get(), &Properties::onAdd, [&](const AddEvent& e) { heard << e.toString(); });
    QObject::connect(p.get(), &Properties::onUpdate, [&](const UpdateEvent& e) { heard << e.toString(); });
    EXPECT_TRUE(p->add("b", "2"));
    EXPECT_TRUE(p->add("a", "9"));
    EXPECT_TRUE(heard.isEmpty());  // not yet
    EXPECT_EQ(p->get("a"), QString("9"));
    EXPECT_EQ(p->keys(), QStringList({"a", "b"}));
    testutil::drainEvents();
    EXPECT_EQ(heard, QStringList({"add on b: 2", "update on a"}));
    const auto& lines = p->layout().lines;
    ASSERT_EQ(lines.size(), 2u);
    // The layout follows the table: the changed line is rewritten where it stood and the new one
    // is appended.
    EXPECT_EQ(lines[0].toString(), "a = 9");
    EXPECT_EQ(lines[1].toString(), "b = 2");
    EXPECT_EQ(p->toString(), "{a: 9, b: 2}");
    EXPECT_EQ(p->get("zz", "dflt"), "dflt");
    EXPECT_FALSE(p->get("zz").has_value());
    EXPECT_TRUE(p->isNotEmpty());
}

// Saving drops comments and blank lines, and writes a repeated key once: `a` comes first, with its
// last value 3.
TEST(Properties, Writing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.properties");
    auto p = Properties::fromString("# c\na=1\n\nb = 2\\\n  x\na=3\n");
    p->saveToFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("a = 3\nb = 2   x\n"));
    auto q = Properties::fromString("a=1\nb=2");
    // The second save is shorter, which shows that the file is replaced and not appended to.
    q->saveToFile(path);
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("a = 1\nb = 2\n"));
    // A missing folder is not created; the save throws.
    EXPECT_THROW(q->saveToFile(dir.filePath("missing/folder/x.properties")), std::runtime_error);
}

TEST(Properties, EscapeIsDecodedByTheLookup) {
    auto p = Properties::fromString("key=\\u00e9");
    // Six characters: the backslash, the "u" and four hex digits. The lookup turns them into one.
    EXPECT_EQ(p->get("key")->size(), 6);
    EXPECT_EQ(LocaleManager::decodeUnicodeTextToChar(*p->get("key")), QString(QChar(0xE9)));
}
