/*
 * Parses "key = value" text into three views of the same data: a map for lookups, the keys in
 * order of first appearance, and a layout of the source lines. Lookups and saving use the map and
 * the order. `add` changes these two at once, while the layout follows from the event loop,
 * through the object's own signals. Code that reads the layout right after `add` therefore still
 * sees the old lines.
 */
#include "localization/properties.h"

#include <QFile>
#include <QSaveFile>
#include <QTimer>
#include <stdexcept>

QString Line::toString() const {
    // The parser stores a comment's whole text in both `key` and `value`, so printing the key is
    // enough.
    if (isComment) return PropertiesParser::trimUnicode(key);
    return PropertiesParser::trimUnicode(key) + QStringLiteral(" = ") + PropertiesParser::trimUnicode(value);
}

namespace PropertiesParser {

namespace {

// `isSpace` does not count U+FEFF, the byte order mark; without this test one in front of the
// first key would become part of it.
bool isUnicodeSpace(QChar c) { return c.isSpace() || c.unicode() == 0xFEFF; }

// The mark counts only in first place: " # a = b" is read as a property with the key "# a".
bool isComment(const QString& line) {
    return !line.isEmpty() && (line[0] == u'#' || line[0] == u'!');
}

// An "=" whose preceding character is not a backslash (an "=" in first place counts).
bool hasSeparator(const QString& line) {
    for (qsizetype i = 0; i < line.size(); ++i)
        if (line[i] == Properties::EQUAL && (i == 0 || line[i - 1] != Properties::BACKSLASH)) return true;
    return false;
}

// Ends in a backslash not preceded by "/"; a lone backslash continues too.
bool continues(const QString& line) {
    const qsizetype n = line.size();
    if (n == 0 || line[n - 1] != Properties::BACKSLASH) return false;
    return n == 1 || line[n - 2] != Properties::SLASH;
}

// The space replacing the backslash keeps the words of two joined lines apart. `s` must not be
// empty.
QString withoutContinuation(const QString& s) { return s.left(s.size() - 1) + QChar(Properties::SPACE); }

// Both NEWLINE and CR end a line and empty pieces are dropped, so a CR-NEWLINE pair makes one
// break and blank lines vanish from the layout. Only the last line can be empty.
std::vector<QString> physicalLines(const QString& text) {
    std::vector<QString> lines;
    if (text.isEmpty()) return lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == Properties::NEWLINE || c == Properties::CR) {
            if (i > start) lines.push_back(text.mid(start, i - start));
            start = i + 1;
        }
    }
    lines.push_back(text.mid(start));  // kept even when empty
    return lines;
}

}  // namespace

QString trimUnicode(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isUnicodeSpace(s[b])) ++b;
    while (e > b && isUnicodeSpace(s[e - 1])) --e;
    return (b == 0 && e == s.size()) ? s : s.mid(b, e - b);
}

ParsedProperties parse(const QString& text) {
    ParsedProperties out;
    const std::vector<QString> lines = physicalLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        Line l;
        if (isComment(line)) {
            l.key = l.value = line;
            l.isComment = true;
        } else if (!line.isEmpty() && hasSeparator(line)) {
            const qsizetype eq = line.indexOf(QChar(Properties::EQUAL));
            l.isProperty = true;
            l.key = line.left(eq);
            const QString first = line.mid(eq + 1);
            l.rawValueParts << first;
            // A continued value takes the following lines whatever they hold, even a "#" or an
            // "=". The lines "k=a\", "b\" and "c" build "a ", then "a b ", then "a b c".
            bool more = continues(line);
            l.isMultiLineProperty = more;
            l.value = more ? withoutContinuation(first) : first;
            // An empty continuation line (only reachable at the end of the text) ends the value.
            while (more && i + 1 < lines.size()) {
                const QString& next = lines[++i];
                l.rawValueParts << next;
                if (next.isEmpty()) break;
                more = continues(next);
                l.value += more ? withoutContinuation(next) : next;
            }
            const QString key = trimUnicode(l.key);
            // A repeated key keeps its first position in the order but takes its last value; the
            // layout holds both lines.
            if (!out.values.contains(key)) out.order << key;
            out.values.insert(key, trimUnicode(l.value));
        } else {
            // Text without a separator stays in the layout but gives no entry.
            l.key = l.value = line;
        }
        out.layout.lines.push_back(std::move(l));
    }
    return out;
}

}  // namespace PropertiesParser

Properties::Properties(QObject* parent) : QObject(parent) {
    connect(this, &Properties::onAdd, this, [this](const AddEvent& e) { applyToLayout(e, true); });
    connect(this, &Properties::onUpdate, this, [this](const UpdateEvent& e) { applyToLayout(e, false); });
}

// Fills the members directly instead of calling `add`, so loading emits no signals. The result is
// never null; text without properties gives an empty table.
std::unique_ptr<Properties> Properties::fromString(const QString& text) {
    auto p = std::make_unique<Properties>();
    ParsedProperties parsed = PropertiesParser::parse(text);
    p->_content = std::move(parsed.values);
    p->_order = std::move(parsed.order);
    p->_layout = std::move(parsed.layout);
    return p;
}

// An empty optional means the key is absent; a key stored with no text gives an empty string
// instead.
std::optional<QString> Properties::get(const QString& key) const {
    auto it = _content.constFind(key);
    if (it == _content.cend()) return std::nullopt;
    return *it;
}

QString Properties::get(const QString& key, const QString& defval) const {
    auto it = _content.constFind(key);
    return it == _content.cend() ? defval : *it;
}

// The signal is chosen before the insert: adding a new key twice in a row queues `onAdd`, then
// `onUpdate`, so the layout line exists when the update looks for it. Queued signals are dropped
// if the object is destroyed first.
bool Properties::add(const QString& key, const QString& value) {
    const bool present = _content.contains(key);
    if (!present) _order << key;
    _content.insert(key, value);
    // Listeners hear of the change after the current operation has returned, in change order.
    if (present)
        QTimer::singleShot(0, this, [this, e = UpdateEvent{{key, value}}] { emit onUpdate(e); });
    else
        QTimer::singleShot(0, this, [this, e = AddEvent{{key, value}}] { emit onAdd(e); });
    return true;
}

void Properties::applyToLayout(const PropertiesEvent& e, bool added) {
    if (added) {
        Line l;
        l.key = e.key;
        l.value = e.value;
        l.rawValueParts << e.value;
        l.isProperty = true;
        _layout.lines.push_back(std::move(l));
        return;
    }
    for (Line& l : _layout.lines) {
        // Layout keys keep their original blanks, so they are trimmed before comparing. The loop
        // goes on after a match, which updates the lines of a repeated key alike.
        if (PropertiesParser::trimUnicode(l.key) != e.key) continue;
        l.value = e.value;
        l.rawValueParts = QStringList{e.value};
    }
}

void Properties::saveToFile(const QString& path) const {
    QString text;
    // Writes from the map, not the layout: comments and lines without a separator are left out,
    // and a continued value becomes a single line.
    for (const QString& k : _order) text += k + QStringLiteral(" = ") + _content.value(k) + u'\n';
    // Written whole to a temporary file and renamed, so a failed write leaves the old file.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error(("cannot open " + path + ": " + f.errorString()).toStdString());
    const QByteArray bytes = text.toUtf8();
    // `commit` does the rename. Leaving by the exception without it discards the temporary file.
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw std::runtime_error(("cannot write " + path + ": " + f.errorString()).toStdString());
}

QString Properties::toString() const {
    QString s = QStringLiteral("{");
    for (qsizetype i = 0; i < _order.size(); ++i) {
        if (i) s += QStringLiteral(", ");
        s += _order[i] + QStringLiteral(": ") + _content.value(_order[i]);
    }
    return s + u'}';
}
