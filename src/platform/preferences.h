#pragma once
// Persistent per-user key-value store: text, bool, integer and list-of-text values.
//
// The whole store is read into memory when opened; reads answer from memory; a write changes the
// memory copy at once and is saved shortly after on the main thread (atomically, user-only file
// permissions). `flush()` saves now; call it before the process ends.
#include <QObject>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <stdexcept>
#include <variant>

// Reading a key as one kind when it holds another.
class PreferenceKindError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Preferences : public QObject {
    Q_OBJECT
public:
    using Value = std::variant<QString, bool, qint64, QStringList>;

    // Opens (or starts) the store kept in `filePath`. An unreadable or corrupt file is kept aside
    // as "<file>.bad" and the store starts empty, so a broken file never blocks start-up.
    explicit Preferences(QString filePath, QObject* parent = nullptr);
    ~Preferences() override;

    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;

    void setString(const QString& key, const QString& v);
    void setBool(const QString& key, bool v);
    void setInt(const QString& key, qint64 v);
    void setStringList(const QString& key, const QStringList& v);

    bool containsKey(const QString& key) const;
    bool remove(const QString& key);
    QStringList keys() const;

    // Writes pending changes to disk now; answers false when the file cannot be written.
    bool flush();
    QString filePath() const { return _path; }

signals:
    void saveFailed(const QString& message);

private:
    template <class T>
    std::optional<T> get(const QString& key, const char* kind) const;
    void put(const QString& key, Value v);
    void scheduleSave();
    void load();

    QString _path;
    std::map<QString, Value> _values;
    bool _dirty = false;
    bool _saveScheduled = false;
};
