#pragma once
// Values per layer id in insertion order: the records apply their entries in the order the
// creating operation put them in. A map of a few entries is searched in order; a larger one keeps an
// index, which finds an id in constant time for the selections of tens of thousands of layers a
// record may hold. The index is a table of entry numbers, a few bytes an entry beside the entries
// themselves: the history keeps every record.
#include <QHash>
#include <QSet>
#include <QString>
#include <cstdint>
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
        _entries.emplace_back(id, std::move(value));
        if (_entries.size() <= kSearched) return;
        if (2 * _entries.size() > _slots.size()) buildIndex();
        else place(_entries.size() - 1);
    }
    const V* find(const QString& id) const {
        if (_entries.size() <= kSearched) {
            for (const Entry& e : _entries) {
                if (e.first == id) return &e.second;
            }
            return nullptr;
        }
        const std::size_t mask = _slots.size() - 1;
        for (std::size_t s = hashOf(id) & mask;; s = (s + 1) & mask) {
            const std::uint32_t at = _slots[s];
            if (at == 0) return nullptr;
            if (_entries[at - 1].first == id) return &_entries[at - 1].second;
        }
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
                if (V* v = find(id)) f(id, *v);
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
        _slots.clear();
    }
    bool empty() const { return _entries.empty(); }
    std::size_t size() const { return _entries.size(); }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }
    bool operator==(const IdValueMap& other) const { return _entries == other._entries; }

private:
    // Up to this many entries, a look-up goes through them in order.
    static constexpr std::size_t kSearched = 8;

    // With QHash's own seed: unseeded, Qt hashes a string by a function several times slower.
    static std::size_t hashOf(const QString& id) { return qHash(id, QHashSeed::globalSeed()); }
    // Open addressing over a power-of-two table at most half full: each slot holds an entry's
    // number plus one, 0 when empty.
    void buildIndex() {
        std::size_t n = 16;
        while (n < 2 * _entries.size()) n *= 2;
        _slots.assign(n, 0);
        for (std::size_t i = 0; i < _entries.size(); ++i) place(i);
    }
    void place(std::size_t i) {
        const std::size_t mask = _slots.size() - 1;
        std::size_t s = hashOf(_entries[i].first) & mask;
        while (_slots[s] != 0) s = (s + 1) & mask;
        _slots[s] = std::uint32_t(i + 1);
    }

    std::vector<Entry> _entries;
    std::vector<std::uint32_t> _slots;
};
