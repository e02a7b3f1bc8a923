/*
 * Keeps typed values in a map in memory and mirrors them to a JSON object on disk. The constructor
 * loads the file; reads then use the map alone. Each change marks the store dirty and queues one
 * save for the next turn of the event loop, where flush() rewrites the whole file. The dirty flag
 * is cleared only after a successful commit, so a failed save stays pending.
 */
#include "platform/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>
#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

Preferences::Preferences(QString filePath, QObject* parent) : QObject(parent), _path(std::move(filePath)) { load(); }

// A queued save is dropped when its context object dies, so changes still waiting are written
// here.
Preferences::~Preferences() { flush(); }

// A missing file is a normal first start: the store stays empty and nothing is set aside.
void Preferences::load() {
    QFile f(_path);
    if (!f.exists()) return;
    bool ok = f.open(QIODevice::ReadOnly);
    if (ok) {
        const QByteArray bytes = f.readAll();
        f.close();
        try {
            json j = json::parse(bytes.constData(), bytes.constData() + bytes.size());
            // Thrown to share the parse error's path into the catch below.
            if (!j.is_object()) throw std::runtime_error("not an object");
            for (auto it = j.begin(); it != j.end(); ++it) {
                const QString key = QString::fromStdString(it.key());
                const json& v = it.value();
                if (v.is_string()) _values[key] = QString::fromStdString(v.get<std::string>());
                else if (v.is_boolean()) _values[key] = v.get<bool>();
                else if (v.is_number_integer()) _values[key] = qint64(v.get<long long>());
                else if (v.is_array()) {
                    QStringList list;
                    for (const auto& s : v) {
                        // One bad element rejects the whole file, including values already read,
                        // which are cleared below.
                        if (!s.is_string()) throw std::runtime_error("list holds a non-text value");
                        list << QString::fromStdString(s.get<std::string>());
                    }
                    _values[key] = list;
                }
            }
            return;
        } catch (const std::exception&) {
            ok = false;
        }
    }
    // Keep the broken file for inspection instead of overwriting it on the next save.
    _values.clear();
    // QFile::rename does not replace an existing file, so the earlier copy has to go first; one
    // broken file is kept at most.
    QFile::remove(_path + ".bad");
    QFile::rename(_path, _path + ".bad");
}

// An absent key gives nullopt, while a key of another kind throws; the kind text serves the
// message alone.
template <class T>
std::optional<T> Preferences::get(const QString& key, const char* kind) const {
    auto it = _values.find(key);
    if (it == _values.end()) return std::nullopt;
    if (auto p = std::get_if<T>(&it->second)) return *p;
    throw PreferenceKindError(QStringLiteral("preference \"%1\" is not a %2").arg(key, QLatin1String(kind)).toStdString());
}

std::optional<QString> Preferences::getString(const QString& key) const { return get<QString>(key, "text"); }
std::optional<bool> Preferences::getBool(const QString& key) const { return get<bool>(key, "bool"); }
std::optional<qint64> Preferences::getInt(const QString& key) const { return get<qint64>(key, "integer"); }
std::optional<QStringList> Preferences::getStringList(const QString& key) const {
    return get<QStringList>(key, "list of text");
}

void Preferences::setString(const QString& key, const QString& v) { put(key, v); }
void Preferences::setBool(const QString& key, bool v) { put(key, v); }
void Preferences::setInt(const QString& key, qint64 v) { put(key, v); }
void Preferences::setStringList(const QString& key, const QStringList& v) { put(key, v); }

bool Preferences::containsKey(const QString& key) const { return _values.count(key) != 0; }

bool Preferences::remove(const QString& key) {
    // An unknown key changes nothing, so no save is queued.
    if (_values.erase(key) == 0) return false;
    scheduleSave();
    return true;
}

QStringList Preferences::keys() const {
    QStringList out;
    for (const auto& [k, v] : _values) out << k;
    return out;
}

// The new value may be of another kind than the old one; getters for the old kind then throw.
void Preferences::put(const QString& key, Value v) {
    _values[key] = std::move(v);
    scheduleSave();
}

void Preferences::scheduleSave() {
    _dirty = true;
    // Several changes in one turn of the event loop share a single file write.
    if (_saveScheduled) return;
    _saveScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before saving, so a change made after a failed save can queue another try.
        _saveScheduled = false;
        flush();
    });
}

bool Preferences::flush() {
    if (!_dirty) return true;
    json j = json::object();
    for (const auto& [k, v] : _values) {
        const std::string key = k.toStdString();
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, QString>) j[key] = x.toStdString();
                else if constexpr (std::is_same_v<T, bool>) j[key] = x;
                else if constexpr (std::is_same_v<T, qint64>) j[key] = (long long)x;
                else {
                    json arr = json::array();
                    for (const auto& s : x) arr.push_back(s.toStdString());
                    j[key] = arr;
                }
            },
            v);
    }
    // QSaveFile does not create missing folders.
    QDir().mkpath(QFileInfo(_path).absolutePath());
    // Writes go to a temporary file that replaces the real one at commit, so a failure leaves the
    // old contents in place.
    QSaveFile f(_path);
    const std::string text = j.dump(1);
    if (!f.open(QIODevice::WriteOnly) || f.write(text.data(), qint64(text.size())) != qint64(text.size())) {
        f.cancelWriting();
        emit saveFailed(f.errorString());
        return false;
    }
    // Set before the commit, so the file never appears under its final name with wider
    // permissions.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!f.commit()) {
        emit saveFailed(f.errorString());
        return false;
    }
    _dirty = false;
    return true;
}
