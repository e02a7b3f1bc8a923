#pragma once
// Translation files: one "key=value" per line, "#"/"!" comments, a trailing backslash continues
// the value on the next line. Only "=" separates key and value and nothing is unescaped; the
// lookup decodes backslash-u escapes later.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// One logical line of the source.
struct Line {
    QString key;                // a property's text before the first "="; else the whole line
    QString value;              // the text after it, joined with continuation lines; else the whole line
    QStringList rawValueParts;  // the value part and each continuation line exactly as read
    bool isProperty = false;
    bool isMultiLineProperty = false;
    bool isComment = false;

    QString toString() const;
};

struct PropertiesLayout {
    std::vector<Line> lines;
};

struct PropertiesEvent {
    QString key;
    QString value;
};
struct AddEvent : PropertiesEvent {
    QString toString() const { return QStringLiteral("add on ") + key + QStringLiteral(": ") + value; }
};
struct UpdateEvent : PropertiesEvent {
    QString toString() const { return QStringLiteral("update on ") + key; }
};

// What reading a text gives: the layout and the entries in first-seen order (later values win).
struct ParsedProperties {
    PropertiesLayout layout;
    QStringList order;
    QHash<QString, QString> values;
};

namespace PropertiesParser {
ParsedProperties parse(const QString& text);
// Trims white space as Unicode defines it, the byte-order mark included.
QString trimUnicode(const QString& s);
}  // namespace PropertiesParser

class Properties : public QObject {
    Q_OBJECT
public:
    static constexpr char16_t SLASH = 47;
    static constexpr char16_t EQUAL = 61;
    static constexpr char16_t BACKSLASH = 92;
    static constexpr char16_t CR = 13;
    static constexpr char16_t NEWLINE = 10;
    static constexpr char16_t SPACE = 32;

    explicit Properties(QObject* parent = nullptr);
    static std::unique_ptr<Properties> fromString(const QString& text);

    std::optional<QString> get(const QString& key) const;
    QString get(const QString& key, const QString& defval) const;
    std::optional<QString> operator[](const QString& key) const { return get(key); }

    // Adds or replaces; the change event follows asynchronously. Always true.
    bool add(const QString& key, const QString& value);
    bool contains(const QString& key) const { return _content.contains(key); }
    bool isEmpty() const { return _order.isEmpty(); }
    bool isNotEmpty() const { return !isEmpty(); }
    int size() const { return int(_order.size()); }
    const QStringList& keys() const { return _order; }
    // Same keys in the same order with the same values.
    bool sameEntries(const Properties& other) const { return _order == other._order && _content == other._content; }

    const PropertiesLayout& layout() const { return _layout; }

    // Writes "key = value" lines in map order, UTF-8; throws std::runtime_error when it cannot.
    void saveToFile(const QString& path) const;
    // The entries as a map text: "{a: 1, b: 2}".
    QString toString() const;

signals:
    void onAdd(const AddEvent& e);
    void onUpdate(const UpdateEvent& e);

private:
    void applyToLayout(const PropertiesEvent& e, bool added);

    QHash<QString, QString> _content;
    QStringList _order;
    PropertiesLayout _layout;
};
