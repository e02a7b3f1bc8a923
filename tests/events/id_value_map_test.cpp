// The values per layer id the records hold: insertion order, one place per id, and lookups by id.
#include <gtest/gtest.h>

#include <QSet>
#include <QString>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/graphic/history/id_value_map.h"

namespace {

QString idOf(int i) { return QStringLiteral("id%1").arg(i); }

std::vector<QString> idsInOrder(const IdValueMap<int>& m) {
    std::vector<QString> out;
    for (const auto& [id, value] : m) out.push_back(id);
    return out;
}

}  // namespace

// Many ids, one given again: each keeps its first place, the repeated one its last value, and
// every id is found (also grown, after a copy, and anew after clearing).
TEST(IdValueMap, KeepsTheFirstPlaceAndLastValueOfEachIdAndFindsEveryOne) {
    constexpr int kIds = 3000;
    IdValueMap<int> m;
    std::vector<QString> order;
    for (int i = 0; i < kIds; ++i) {
        m.insert(idOf(i), i);
        order.push_back(idOf(i));
    }
    m.insert(idOf(7), -7);
    EXPECT_EQ(m.size(), std::size_t(kIds));
    EXPECT_EQ(idsInOrder(m), order);
    for (int i = 0; i < kIds; ++i) {
        ASSERT_NE(m.find(idOf(i)), nullptr) << i;
        EXPECT_EQ(*m.find(idOf(i)), i == 7 ? -7 : i);
    }
    EXPECT_EQ(m.find(QStringLiteral("absent")), nullptr);
    EXPECT_FALSE(m.contains(QString()));
    EXPECT_THROW((void)m.at(QStringLiteral("absent")), std::out_of_range);

    // Grown past its index's table: every id is found still.
    for (int i = kIds; i <= 3 * kIds; ++i) m.insert(idOf(i), i);
    for (int i = 0; i <= 3 * kIds; ++i) ASSERT_EQ(m.find(idOf(i)) ? *m.find(idOf(i)) : -1, i == 7 ? -7 : i) << i;
    for (int i = kIds; i <= 3 * kIds; ++i) order.push_back(idOf(i));
    EXPECT_EQ(idsInOrder(m), order);

    IdValueMap<int> copy = m;
    EXPECT_EQ(copy, m);
    copy.insert(idOf(kIds - 1), 0);
    EXPECT_NE(copy, m);
    EXPECT_EQ(*copy.find(idOf(kIds - 1)), 0);
    EXPECT_EQ(*m.find(idOf(kIds - 1)), kIds - 1);
    EXPECT_EQ(copy.size(), 3 * std::size_t(kIds) + 1);

    const IdValueMap<int> pairs(std::vector<IdValueMap<int>::Entry>{{"b", 1}, {"a", 2}, {"b", 3}});
    EXPECT_EQ(idsInOrder(pairs), (std::vector<QString>{"b", "a"}));
    EXPECT_EQ(pairs.at("b"), 3);

    m.clear();
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(m.find(idOf(1)), nullptr);
    m.insert(idOf(1), 11);
    EXPECT_EQ(idsInOrder(m), std::vector<QString>{idOf(1)});
    EXPECT_EQ(m.at(idOf(1)), 11);
}

// forEachOf changes the entries of the ids named, each once, whether fewer or more ids are named
// than are held; none named means all.
TEST(IdValueMap, ForEachOfChangesTheNamedEntriesOnlyEachOnce) {
    struct Case {
        const char* name;
        std::optional<QSet<QString>> ids;
        std::map<QString, int> expected;
    };
    const std::vector<Case> cases{
        {"all", std::nullopt, {{"a", 101}, {"b", 102}, {"c", 103}, {"d", 104}}},
        {"fewer named than held", QSet<QString>{"b", "absent"}, {{"a", 1}, {"b", 102}, {"c", 3}, {"d", 4}}},
        {"more named than held",
         QSet<QString>{"a", "c", "x", "y", "z", "w"},
         {{"a", 101}, {"b", 2}, {"c", 103}, {"d", 4}}},
        {"none held", QSet<QString>{"x"}, {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}},
    };
    for (const Case& c : cases) {
        IdValueMap<int> m{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}};
        m.forEachOf(c.ids ? &*c.ids : nullptr, [](const QString&, int& v) { v += 100; });
        std::map<QString, int> got;
        for (const auto& [id, v] : m) got[id] = v;
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_EQ(idsInOrder(m), (std::vector<QString>{"a", "b", "c", "d"})) << c.name;
    }
}
