#pragma once
// Values per layer id in insertion order: the records apply their entries in the order the
// creating operation put them in. An index beside the entries finds an id in constant time, for
// the selections of tens of thousands of layers a record may hold.
#include <QHash>
#include <QSet>
#include <QString>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

template <class V>
class IdValueMap {
public:
    using Entry = std::pair<QString, V>;

    IdValueMap() = default;
    IdValueMap(std::initializer_list<Entry> entries) {
        for (const Entry& e : entries) insert(e.first, e.second);
    }

    // From (id, value) pairs in order; a repeated id keeps its first place and its last value.
    IdValueMap(const std::vector<Entry>& entries) {
        for (const Entry& e : entries) insert(e.first, e.second);
    }

    // Adds the entry at the end, or replaces the value of an id already held (keeping its place).
    void insert(const QString& id, V value) {
        if (V* held = find(id)) {
            *held = std::move(value);
            return;
        }
        _index.insert(id, _entries.size());
        _entries.emplace_back(id, std::move(value));
    }
    const V* find(const QString& id) const {
        const auto it = _index.constFind(id);
        return it == _index.constEnd() ? nullptr : &_entries[*it].second;
    }
    V* find(const QString& id) { return const_cast<V*>(std::as_const(*this).find(id)); }
    // Throws std::out_of_range when the id is not held.
    const V& at(const QString& id) const {
        if (const V* v = find(id)) return *v;
        throw std::out_of_range("IdValueMap::at");
    }
    // Calls f(id, value&) for each entry in order; the values may change, the ids not.
    template <class F>
    void forEach(F&& f) {
        for (Entry& e : _entries) f(std::as_const(e.first), e.second);
    }
    // The same for the entries of `ids` only (all when null), in no set order: it costs the
    // smaller of the two, `ids` or what is held.
    template <class F>
    void forEachOf(const QSet<QString>* ids, F&& f) {
        if (!ids) return forEach(f);
        if (std::size_t(ids->size()) < _entries.size()) {
            for (const QString& id : *ids) {
                if (const auto at = _index.constFind(id); at != _index.constEnd()) {
                    Entry& e = _entries[*at];
                    f(std::as_const(e.first), e.second);
                }
            }
            return;
        }
        for (Entry& e : _entries) {
            if (ids->contains(e.first)) f(std::as_const(e.first), e.second);
        }
    }
    bool contains(const QString& id) const { return find(id) != nullptr; }
    void clear() {
        _entries.clear();
        _index.clear();
    }
    bool empty() const { return _entries.empty(); }
    std::size_t size() const { return _entries.size(); }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }
    bool operator==(const IdValueMap& other) const { return _entries == other._entries; }

private:
    std::vector<Entry> _entries;
    // Each id's place in the entries.
    QHash<QString, std::size_t> _index;
};
