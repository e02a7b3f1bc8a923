#pragma once
// Values per layer id in insertion order: the records apply their entries in the order the
// creating operation put them in.
#include <QString>
#include <algorithm>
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
        auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.first == id; });
        if (it != _entries.end()) it->second = std::move(value);
        else _entries.emplace_back(id, std::move(value));
    }
    const V* find(const QString& id) const {
        auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.first == id; });
        return it == _entries.end() ? nullptr : &it->second;
    }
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
    bool contains(const QString& id) const { return find(id) != nullptr; }
    void clear() { _entries.clear(); }
    bool empty() const { return _entries.empty(); }
    std::size_t size() const { return _entries.size(); }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }
    bool operator==(const IdValueMap&) const = default;

private:
    std::vector<Entry> _entries;
};
